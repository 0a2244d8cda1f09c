// Runs the built program as a user would, on golden cases: each row holds the
// input beside the exact stdout, stderr and exit status it must give. Any
// arguments left after GoogleTest's own are a command that the program is run
// under, such as valgrind.

#include "row_name.hpp"
#include "temporary_file.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Set once from the command line before any test runs.
std::vector<std::string> wrapperCommand; // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

enum class Setting {
    plain,
    stdoutFull,          // stdout is /dev/full, so every write fails with ENOSPC
    stdoutClosed,        // the program starts with no file descriptor 1
    stdinDirectory,      // stdin is a directory, so every read fails with EISDIR
    addressSpaceLimited, // too little address space for a capacity of 1000000000
};

constexpr rlim_t limitedAddressSpace = rlim_t{512} << 20U;
constexpr int statusAfterSignal = 128;   // added to the signal's number, as a shell does
constexpr int statusUnableToStart = 127; // as a shell gives for a command it cannot run

struct Golden {
    const char* name;
    std::string_view input;
    std::string_view stdoutText;
    std::string_view stderrText;
    int status;
    Setting setting = Setting::plain;
};

struct Outcome {
    std::string stdoutText;
    std::string stderrText;
    int status;
};

std::string contentsOf(const File& file) {
    std::string text;
    std::rewind(file.get());
    for (int character = std::getc(file.get()); character != EOF; character = std::getc(file.get())) {
        text.push_back(static_cast<char>(character));
    }
    return text;
}

// Between fork and exec only async-signal-safe calls are made.
[[noreturn]] void becomeProgram(const Golden& row, int inputFd, int outputFd, int errorFd,
                                const std::vector<char*>& arguments) {
    if (::dup2(inputFd, STDIN_FILENO) < 0 || ::dup2(errorFd, STDERR_FILENO) < 0) {
        ::_exit(statusUnableToStart);
    }
    if (outputFd < 0) {
        ::close(STDOUT_FILENO);
    } else if (::dup2(outputFd, STDOUT_FILENO) < 0) {
        ::_exit(statusUnableToStart);
    }
    const rlimit limit{limitedAddressSpace, limitedAddressSpace};
    if (row.setting == Setting::addressSpaceLimited && ::setrlimit(RLIMIT_AS, &limit) != 0) {
        ::_exit(statusUnableToStart);
    }
    ::execvp(arguments.front(), arguments.data());
    ::_exit(statusUnableToStart);
}

Outcome run(const Golden& row) {
    const File input = temporaryFile(row.input);
    const File output = temporaryFile();
    const File errors = temporaryFile();

    int inputFd = ::fileno(input.get());
    int outputFd = ::fileno(output.get());
    int openedFd = -1;
    if (row.setting == Setting::stdinDirectory) {
        inputFd = openedFd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); // NOLINT(*-vararg): POSIX open
    } else if (row.setting == Setting::stdoutFull) {
        outputFd = openedFd = ::open("/dev/full", O_WRONLY | O_CLOEXEC); // NOLINT(*-vararg): POSIX open
    } else if (row.setting == Setting::stdoutClosed) {
        outputFd = -1;
    }

    std::vector<std::string> command = wrapperCommand;
    command.emplace_back(STACK_ARRAY_PROGRAM);
    std::vector<char*> arguments;
    arguments.reserve(command.size() + 1);
    for (std::string& word : command) {
        arguments.push_back(word.data());
    }
    arguments.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        becomeProgram(row, inputFd, outputFd, ::fileno(errors.get()), arguments);
    }
    int waitStatus = 0;
    const bool waited = child > 0 && ::waitpid(child, &waitStatus, 0) == child;
    if (openedFd >= 0) {
        ::close(openedFd);
    }
    if (!waited) {
        ADD_FAILURE() << "cannot run " << STACK_ARRAY_PROGRAM;
        return {};
    }
    const int status =
        WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : statusAfterSignal + WTERMSIG(waitStatus);
    return {contentsOf(output), contentsOf(errors), status};
}

// A report from a sanitizer or valgrind fails the case even when the program
// exits as expected, and says plainly what went wrong.
bool holdsToolReport(const std::string& text) {
    return text.find("Sanitizer") != std::string::npos || text.find("runtime error:") != std::string::npos ||
           text.find("==") != std::string::npos;
}

class EndToEnd : public testing::TestWithParam<Golden> {};

TEST_P(EndToEnd, MatchesGolden) {
    const Golden& row = GetParam();
    const Outcome outcome = run(row);
    EXPECT_FALSE(holdsToolReport(outcome.stderrText)) << outcome.stderrText;
    EXPECT_EQ(outcome.stdoutText, row.stdoutText);
    EXPECT_EQ(outcome.stderrText, row.stderrText);
    EXPECT_EQ(outcome.status, row.status);
}

INSTANTIATE_TEST_SUITE_P(
    Golden, EndToEnd,
    testing::Values(
        Golden{"capacity_3_dumps_at_the_fourth_seventh_and_tenth_values", "3 1 2 3 4 5 6 7 8 9 10\n",
               "Stack [ 0 ]= 1\nStack [ 1 ]= 2\nStack [ 2 ]= 3\n"
               "Stack [ 0 ]= 4\nStack [ 1 ]= 5\nStack [ 2 ]= 6\n"
               "Stack [ 0 ]= 7\nStack [ 1 ]= 8\nStack [ 2 ]= 9\n",
               "", 0},
        Golden{"capacity_4_dumps_at_the_fifth_and_ninth_values", "4 1 2 3 4 5 6 7 8 9 10\n",
               "Stack [ 0 ]= 1\nStack [ 1 ]= 2\nStack [ 2 ]= 3\nStack [ 3 ]= 4\n"
               "Stack [ 0 ]= 5\nStack [ 1 ]= 6\nStack [ 2 ]= 7\nStack [ 3 ]= 8\n",
               "", 0},
        Golden{"capacity_1_dumps_every_value_but_the_last", "1 1 2 3 4 5 6 7 8 9 10\n",
               "Stack [ 0 ]= 1\nStack [ 0 ]= 2\nStack [ 0 ]= 3\nStack [ 0 ]= 4\nStack [ 0 ]= 5\n"
               "Stack [ 0 ]= 6\nStack [ 0 ]= 7\nStack [ 0 ]= 8\nStack [ 0 ]= 9\n",
               "", 0},
        Golden{"capacity_9_dumps_once_at_the_tenth_value", "9 1 2 3 4 5 6 7 8 9 10\n",
               "Stack [ 0 ]= 1\nStack [ 1 ]= 2\nStack [ 2 ]= 3\nStack [ 3 ]= 4\nStack [ 4 ]= 5\n"
               "Stack [ 5 ]= 6\nStack [ 6 ]= 7\nStack [ 7 ]= 8\nStack [ 8 ]= 9\n",
               "", 0},
        Golden{"capacity_10_writes_nothing", "10 1 2 3 4 5 6 7 8 9 10\n", "", "", 0},
        Golden{"capacity_2000000000_succeeds_and_writes_nothing", "2000000000 1 2 3 4 5 6 7 8 9 10\n", "", "",
               0},
        Golden{"capacity_0_finds_the_stack_empty_ten_times", "0 1 2 3 4 5 6 7 8 9 10\n",
               "The Stack is empty\nThe Stack is empty\nThe Stack is empty\nThe Stack is empty\n"
               "The Stack is empty\nThe Stack is empty\nThe Stack is empty\nThe Stack is empty\n"
               "The Stack is empty\nThe Stack is empty\n",
               "", 0},
        Golden{"only_the_first_eleven_integers_are_read", "1 1 2 3 4 5 6 7 8 9 10 11 12 not-read\n",
               "Stack [ 0 ]= 1\nStack [ 0 ]= 2\nStack [ 0 ]= 3\nStack [ 0 ]= 4\nStack [ 0 ]= 5\n"
               "Stack [ 0 ]= 6\nStack [ 0 ]= 7\nStack [ 0 ]= 8\nStack [ 0 ]= 9\n",
               "", 0},
        Golden{"signs_leading_zeros_and_the_32_bit_limits", "+4 -2147483648 2147483647 -0 +007 5 6 7 8 9 10",
               "Stack [ 0 ]= -2147483648\nStack [ 1 ]= 2147483647\nStack [ 2 ]= 0\nStack [ 3 ]= 7\n"
               "Stack [ 0 ]= 5\nStack [ 1 ]= 6\nStack [ 2 ]= 7\nStack [ 3 ]= 8\n",
               "", 0},
        Golden{"any_whitespace_separates_items", "\r\n 2\t1\v2\f3\r\n4\n\n5 6 7 8 9 10",
               "Stack [ 0 ]= 1\nStack [ 1 ]= 2\nStack [ 0 ]= 3\nStack [ 1 ]= 4\n"
               "Stack [ 0 ]= 5\nStack [ 1 ]= 6\nStack [ 0 ]= 7\nStack [ 1 ]= 8\n",
               "", 0},
        Golden{"empty_input", "", "", "stack-array: capacity: end of input\n", 1},
        Golden{"capacity_that_is_text", "abc 1 2 3 4 5 6 7 8 9 10\n", "",
               "stack-array: capacity: not an integer\n", 1},
        Golden{"capacity_out_of_range", "2147483648 1 2 3 4 5 6 7 8 9 10\n", "",
               "stack-array: capacity: out of range\n", 1},
        Golden{"negative_capacity", "-1 1 2 3 4 5 6 7 8 9 10\n", "", "stack-array: capacity: negative\n", 1},
        Golden{"input_ending_early_stops_at_the_missing_value", "3 1 2\n", "",
               "stack-array: value 3: end of input\n", 1},
        Golden{"value_4_not_an_integer_after_output_was_written", "1 1 2 3 3.5 5 6 7 8 9 10\n",
               "Stack [ 0 ]= 1\nStack [ 0 ]= 2\n", "stack-array: value 4: not an integer\n", 1},
        Golden{"value_7_out_of_range_after_output_was_written", "3 1 2 3 4 5 6 -2147483649 8 9 10\n",
               "Stack [ 0 ]= 1\nStack [ 1 ]= 2\nStack [ 2 ]= 3\n", "stack-array: value 7: out of range\n", 1},
        Golden{"unflushed_lines_still_reach_stdout_when_input_fails", "0 1 2 junk",
               "The Stack is empty\nThe Stack is empty\n", "stack-array: value 3: not an integer\n", 1},
        Golden{"allocation_failure", "1000000000 1 2 3 4 5 6 7 8 9 10\n", "",
               "stack-array: capacity 1000000000: cannot allocate memory\n", 1, Setting::addressSpaceLimited},
        Golden{"stdout_full_while_dumping", "1 1 2 3 4 5 6 7 8 9 10\n", "",
               "stack-array: write error: No space left on device\n", 1, Setting::stdoutFull},
        Golden{"stdout_full_ends_the_run_before_more_input_is_read", "1 1 2 junk", "",
               "stack-array: write error: No space left on device\n", 1, Setting::stdoutFull},
        Golden{"stdout_full_for_unflushed_lines", "0 1 2 3 4 5 6 7 8 9 10\n", "",
               "stack-array: write error: No space left on device\n", 1, Setting::stdoutFull},
        Golden{"stdout_full_but_nothing_to_write", "10 1 2 3 4 5 6 7 8 9 10\n", "", "", 0,
               Setting::stdoutFull},
        Golden{"stdout_closed_while_dumping", "1 1 2 3 4 5 6 7 8 9 10\n", "",
               "stack-array: write error: Bad file descriptor\n", 1, Setting::stdoutClosed},
        Golden{"stdin_unreadable", "", "", "stack-array: read error: Is a directory\n", 1,
               Setting::stdinDirectory}),
    RowName());

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const std::span<char*> arguments(argv, static_cast<std::size_t>(argc));
    wrapperCommand.assign(arguments.begin() + 1, arguments.end());
    return RUN_ALL_TESTS();
}
