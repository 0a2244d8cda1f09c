// Runs the built program as a user would, on golden cases: each row holds the
// input beside the exact stdout, stderr and exit status it must give. Any
// arguments left after GoogleTest's own are a command that the program is run
// under, such as valgrind.

#include "row_name.hpp"
#include "temporary_file.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

// POSIX's own, declared in no header.
extern char**
    environ; // NOLINT(readability-redundant-declaration,cppcoreguidelines-avoid-non-const-global-variables)

namespace {

// Set once from the command line before any test runs.
std::vector<std::string> wrapperCommand; // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

enum class Setting {
    plain,
    stdoutFull,          // stdout is /dev/full, so every write fails with ENOSPC
    stdoutClosed,        // the program starts with no file descriptor 1
    stdoutReaderGone,    // stdout is a pipe whose reading end is already closed
    stdinDirectory,      // stdin is a directory, so every read fails with EISDIR
    addressSpaceLimited, // too little address space for a capacity of 1000000000
    memoryExhausted,     // every allocation after the stack's own array fails
};

constexpr rlim_t limitedAddressSpace = rlim_t{512} << 20U;
constexpr std::size_t largeReservation = std::size_t{8} << 30U; // a capacity of 2000000000
constexpr int statusAfterSignal = 128;   // added to the signal's number, as a shell does
constexpr int statusUnableToStart = 127; // as a shell gives for a command it cannot run
constexpr int statusOfToolReport = TOOL_REPORT_STATUS;
constexpr auto caseTimeout = std::chrono::seconds(60);
constexpr auto pollInterval = std::chrono::milliseconds(2);

struct Golden {
    const char* name;
    std::string_view input;
    std::string_view stdoutText;
    std::string_view stderrText;
    int status;
    Setting setting = Setting::plain;
    std::size_t reserves = 0; // bytes of address space the case needs at once
};

enum class Plumbing { files, pipes };

struct Case {
    Golden golden;
    Plumbing plumbing;
    std::string name;
};

// A failing row names itself instead of dumping its bytes.
void PrintTo(const Case& row, std::ostream* out) { *out << row.name; }

struct Outcome {
    std::string stdoutText;
    std::string stderrText;
    int status = -1;
};

// A descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) : fd(descriptor) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd(other.fd) { other.fd = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            reset();
            fd = other.fd;
            other.fd = -1;
        }
        return *this;
    }
    [[nodiscard]] int get() const { return fd; }
    void reset() {
        if (fd >= 0) {
            ::close(fd);
        }
        fd = -1;
    }

private:
    int fd;
};

struct Pipe {
    Descriptor reading;
    Descriptor writing;
};

// Both ends are close-on-exec, so that the program inherits only what it is given.
Pipe makePipe() {
    std::array<int, 2> ends{-1, -1};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot make a pipe: " << std::strerror(errno);
    }
    return {Descriptor(ends[0]), Descriptor(ends[1])};
}

std::string readAll(int descriptor) {
    std::string text;
    std::array<char, 4096> chunk{};
    for (;;) {
        const ssize_t count = ::read(descriptor, chunk.data(), chunk.size());
        if (count <= 0) {
            return text;
        }
        text.append(chunk.data(), static_cast<std::size_t>(count));
    }
}

std::string contentsOf(const File& file) {
    std::rewind(file.get());
    return readAll(::fileno(file.get()));
}

// What the program is started with: its three standard descriptors (-1 for
// one it must start without) and what else the case sets up.
struct Launch {
    int input = -1;
    int output = -1;
    int errors = -1;
    rlim_t addressSpace = RLIM_INFINITY; // the limit to start the program under
    bool exhaustMemory = false;
};

// Between fork and exec only async-signal-safe calls are made: those of
// POSIX's list, and close_range and setrlimit, each a single system call. A
// step that fails says which on the program's stderr.
[[noreturn]] void failToStart(int errors, std::string_view step) {
    [[maybe_unused]] const ssize_t written = ::write(errors, step.data(), step.size());
    ::_exit(statusUnableToStart);
}

[[noreturn]] void becomeProgram(const Launch& launch, char* const* arguments, char* const* environment) {
    // The harness ignores SIGPIPE for its own writes; the program must not inherit that.
    if (std::signal(SIGPIPE, SIG_DFL) == SIG_ERR) {
        failToStart(launch.errors, "harness: cannot restore SIGPIPE\n");
    }
    if (::dup2(launch.errors, STDERR_FILENO) < 0 || ::dup2(launch.input, STDIN_FILENO) < 0) {
        failToStart(launch.errors, "harness: cannot set up stdin and stderr\n");
    }
    if (launch.output < 0) {
        ::close(STDOUT_FILENO);
    } else if (::dup2(launch.output, STDOUT_FILENO) < 0) {
        failToStart(STDERR_FILENO, "harness: cannot set up stdout\n");
    }
    // Whatever the harness itself inherited stays with the harness.
    if (::close_range(STDERR_FILENO + 1, ~0U, 0) != 0) {
        failToStart(STDERR_FILENO, "harness: cannot close the descriptors above 2\n");
    }
    const rlimit limit{launch.addressSpace, launch.addressSpace};
    if (launch.addressSpace != RLIM_INFINITY && ::setrlimit(RLIMIT_AS, &limit) != 0) {
        failToStart(STDERR_FILENO, "harness: cannot set RLIMIT_AS\n");
    }
    ::execve(arguments[0], arguments, environment); // NOLINT(*-pointer-arithmetic): argv is an array
    failToStart(STDERR_FILENO, "harness: cannot execute the program\n");
}

// The program, under its wrapper when there is one.
std::vector<std::string> programCommand() {
    std::vector<std::string> command = wrapperCommand;
    command.emplace_back(STACK_ARRAY_PROGRAM);
    return command;
}

// Starts a command, by default the program, as the launch says.
pid_t start(const Launch& launch, std::vector<std::string> command = programCommand()) {
    std::vector<char*> arguments;
    arguments.reserve(command.size() + 1);
    for (std::string& word : command) {
        arguments.push_back(word.data());
    }
    arguments.push_back(nullptr);

    std::string preload = std::string("LD_PRELOAD=") + EXHAUSTED_MEMORY_SHIM;
    std::vector<char*> environment;
    // NOLINTNEXTLINE(*-inefficient-vector-operation): environ's length is found by walking it
    for (char** variable = environ; *variable != nullptr; ++variable) { // NOLINT(*-pointer-arithmetic)
        environment.push_back(*variable);
    }
    if (launch.exhaustMemory) {
        environment.push_back(preload.data());
    }
    environment.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        becomeProgram(launch, arguments.data(), environment.data());
    }
    if (child < 0) {
        ADD_FAILURE() << "cannot fork: " << std::strerror(errno);
    }
    return child;
}

// The shell's view of how the program ended, or nothing when it had to be
// killed for running past the timeout.
std::optional<int> finish(pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() + caseTimeout;
    int waitStatus = 0;
    pid_t waited = 0;
    while ((waited = ::waitpid(child, &waitStatus, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(pollInterval);
    }
    if (waited == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &waitStatus, 0);
        ADD_FAILURE() << "the program ran past " << caseTimeout.count() << " s and was killed";
        return std::nullopt;
    }
    if (waited != child) {
        ADD_FAILURE() << "cannot wait for the program: " << std::strerror(errno);
        return std::nullopt;
    }
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : statusAfterSignal + WTERMSIG(waitStatus);
}

Outcome run(const Golden& row, Plumbing plumbing) {
    const File errors = temporaryFile();
    Launch launch{-1, -1, ::fileno(errors.get())};
    if (row.setting == Setting::addressSpaceLimited) {
        launch.addressSpace = limitedAddressSpace;
        // Lowering the limit needs no privilege, raising it does: where the
        // hard limit is lower already, that lower one is used.
        rlimit current{};
        if (::getrlimit(RLIMIT_AS, &current) == 0 && current.rlim_max < limitedAddressSpace) {
            launch.addressSpace = current.rlim_max;
        }
    }
    launch.exhaustMemory = row.setting == Setting::memoryExhausted;

    const File inputFile = temporaryFile(row.input);
    const File outputFile = temporaryFile();
    Pipe inputPipe;
    Pipe outputPipe;
    Descriptor opened;
    if (plumbing == Plumbing::pipes) {
        inputPipe = makePipe();
        outputPipe = makePipe();
        launch.input = inputPipe.reading.get();
        launch.output = outputPipe.writing.get();
    } else {
        launch.input = ::fileno(inputFile.get());
        launch.output = ::fileno(outputFile.get());
    }
    switch (row.setting) {
    case Setting::stdinDirectory:
        opened = Descriptor(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)); // NOLINT(*-vararg): POSIX open
        launch.input = opened.get();
        break;
    case Setting::stdoutFull:
        opened = Descriptor(::open("/dev/full", O_WRONLY | O_CLOEXEC)); // NOLINT(*-vararg): POSIX open
        launch.output = opened.get();
        break;
    case Setting::stdoutClosed:
        launch.output = -1;
        break;
    case Setting::stdoutReaderGone:
        outputPipe = makePipe();
        outputPipe.reading.reset();
        launch.output = outputPipe.writing.get();
        break;
    default:
        break;
    }

    const pid_t child = start(launch);
    if (child < 0) {
        return {};
    }
    Outcome outcome;
    if (plumbing == Plumbing::pipes) {
        // The inputs are far smaller than a pipe holds, so this write cannot
        // wait on the program; a program that stops reading early makes it
        // fail with EPIPE, which is no concern here.
        inputPipe.reading.reset();
        outputPipe.writing.reset();
        [[maybe_unused]] const ssize_t written =
            ::write(inputPipe.writing.get(), row.input.data(), row.input.size());
        inputPipe.writing.reset();
        outcome.stdoutText = readAll(outputPipe.reading.get());
    }
    const std::optional<int> status = finish(child);
    if (plumbing == Plumbing::files) {
        outcome.stdoutText = contentsOf(outputFile);
    }
    outcome.stderrText = contentsOf(errors);
    outcome.status = status.value_or(-1);
    return outcome;
}

// Whether this machine lets a process reserve so much address space at once,
// as the allocator does for a large array. Linux's default overcommit
// heuristic refuses 8 GiB on a machine with less memory than that.
bool canReserve(std::size_t bytes) {
    void* reservation = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (reservation == MAP_FAILED) { // NOLINT(*-pro-type-cstyle-cast,*-int-to-ptr): the macro is POSIX's
        return false;
    }
    ::munmap(reservation, bytes);
    return true;
}

class EndToEnd : public testing::TestWithParam<Case> {};

TEST_P(EndToEnd, MatchesGolden) {
    const Golden& row = GetParam().golden;
    if (row.reserves > 0 && !canReserve(row.reserves)) {
        GTEST_SKIP() << "this machine refuses a reservation of " << (row.reserves >> 30U) << " GiB";
    }
    const Outcome outcome = run(row, GetParam().plumbing);
    EXPECT_NE(outcome.status, statusOfToolReport) << "a sanitizer or valgrind reported:\n"
                                                  << outcome.stderrText;
    EXPECT_NE(outcome.status, statusUnableToStart) << "the program could not be started:\n"
                                                   << outcome.stderrText;
    EXPECT_EQ(outcome.stdoutText, row.stdoutText);
    EXPECT_EQ(outcome.stderrText, row.stderrText);
    EXPECT_EQ(outcome.status, row.status);
}

std::vector<Golden> goldens() {
    return {
        {"capacity_3_dumps_at_the_fourth_seventh_and_tenth_values", "3 1 2 3 4 5 6 7 8 9 10\n",
         "Stack [ 0 ]= 1\nStack [ 1 ]= 2\nStack [ 2 ]= 3\n"
         "Stack [ 0 ]= 4\nStack [ 1 ]= 5\nStack [ 2 ]= 6\n"
         "Stack [ 0 ]= 7\nStack [ 1 ]= 8\nStack [ 2 ]= 9\n",
         "", 0},
        {"capacity_4_dumps_at_the_fifth_and_ninth_values", "4 1 2 3 4 5 6 7 8 9 10\n",
         "Stack [ 0 ]= 1\nStack [ 1 ]= 2\nStack [ 2 ]= 3\nStack [ 3 ]= 4\n"
         "Stack [ 0 ]= 5\nStack [ 1 ]= 6\nStack [ 2 ]= 7\nStack [ 3 ]= 8\n",
         "", 0},
        {"capacity_1_dumps_every_value_but_the_last", "1 1 2 3 4 5 6 7 8 9 10\n",
         "Stack [ 0 ]= 1\nStack [ 0 ]= 2\nStack [ 0 ]= 3\nStack [ 0 ]= 4\nStack [ 0 ]= 5\n"
         "Stack [ 0 ]= 6\nStack [ 0 ]= 7\nStack [ 0 ]= 8\nStack [ 0 ]= 9\n",
         "", 0},
        {"capacity_9_dumps_once_at_the_tenth_value", "9 1 2 3 4 5 6 7 8 9 10\n",
         "Stack [ 0 ]= 1\nStack [ 1 ]= 2\nStack [ 2 ]= 3\nStack [ 3 ]= 4\nStack [ 4 ]= 5\n"
         "Stack [ 5 ]= 6\nStack [ 6 ]= 7\nStack [ 7 ]= 8\nStack [ 8 ]= 9\n",
         "", 0},
        {"capacity_10_writes_nothing", "10 1 2 3 4 5 6 7 8 9 10\n", "", "", 0},
        {"capacity_2000000000_succeeds_and_writes_nothing", "2000000000 1 2 3 4 5 6 7 8 9 10\n", "", "", 0,
         Setting::plain, largeReservation},
        {"capacity_0_finds_the_stack_empty_ten_times", "0 1 2 3 4 5 6 7 8 9 10\n",
         "The Stack is empty\nThe Stack is empty\nThe Stack is empty\nThe Stack is empty\n"
         "The Stack is empty\nThe Stack is empty\nThe Stack is empty\nThe Stack is empty\n"
         "The Stack is empty\nThe Stack is empty\n",
         "", 0},
        {"only_the_first_eleven_integers_are_read", "1 1 2 3 4 5 6 7 8 9 10 11 12 not-read\n",
         "Stack [ 0 ]= 1\nStack [ 0 ]= 2\nStack [ 0 ]= 3\nStack [ 0 ]= 4\nStack [ 0 ]= 5\n"
         "Stack [ 0 ]= 6\nStack [ 0 ]= 7\nStack [ 0 ]= 8\nStack [ 0 ]= 9\n",
         "", 0},
        {"signs_leading_zeros_and_the_32_bit_limits", "+4 -2147483648 2147483647 -0 +007 5 6 7 8 9 10",
         "Stack [ 0 ]= -2147483648\nStack [ 1 ]= 2147483647\nStack [ 2 ]= 0\nStack [ 3 ]= 7\n"
         "Stack [ 0 ]= 5\nStack [ 1 ]= 6\nStack [ 2 ]= 7\nStack [ 3 ]= 8\n",
         "", 0},
        {"any_whitespace_separates_items", "\r\n 2\t1\v2\f3\r\n4\n\n5 6 7 8 9 10",
         "Stack [ 0 ]= 1\nStack [ 1 ]= 2\nStack [ 0 ]= 3\nStack [ 1 ]= 4\n"
         "Stack [ 0 ]= 5\nStack [ 1 ]= 6\nStack [ 0 ]= 7\nStack [ 1 ]= 8\n",
         "", 0},
        {"empty_input", "", "", "stack-array: capacity: end of input\n", 1},
        {"capacity_that_is_text", "abc 1 2 3 4 5 6 7 8 9 10\n", "", "stack-array: capacity: not an integer\n",
         1},
        {"capacity_out_of_range", "2147483648 1 2 3 4 5 6 7 8 9 10\n", "",
         "stack-array: capacity: out of range\n", 1},
        {"negative_capacity", "-1 1 2 3 4 5 6 7 8 9 10\n", "", "stack-array: capacity: negative\n", 1},
        {"input_ending_early_stops_at_the_missing_value", "3 1 2\n", "",
         "stack-array: value 3: end of input\n", 1},
        {"value_10_ending_early_names_two_digits", "10 1 2 3 4 5 6 7 8 9", "",
         "stack-array: value 10: end of input\n", 1},
        {"value_4_not_an_integer_after_output_was_written", "1 1 2 3 3.5 5 6 7 8 9 10\n",
         "Stack [ 0 ]= 1\nStack [ 0 ]= 2\n", "stack-array: value 4: not an integer\n", 1},
        {"value_7_out_of_range_after_output_was_written", "3 1 2 3 4 5 6 -2147483649 8 9 10\n",
         "Stack [ 0 ]= 1\nStack [ 1 ]= 2\nStack [ 2 ]= 3\n", "stack-array: value 7: out of range\n", 1},
        {"unflushed_lines_still_reach_stdout_when_input_fails", "0 1 2 junk",
         "The Stack is empty\nThe Stack is empty\n", "stack-array: value 3: not an integer\n", 1},
        {"allocation_failure", "1000000000 1 2 3 4 5 6 7 8 9 10\n", "",
         "stack-array: capacity 1000000000: cannot allocate memory\n", 1, Setting::addressSpaceLimited},
        {"memory_exhausted_after_the_stack_is_made_still_reports", "1048576 1 2", "",
         "stack-array: value 3: end of input\n", 1, Setting::memoryExhausted},
        {"stdout_full_while_dumping", "1 1 2 3 4 5 6 7 8 9 10\n", "",
         "stack-array: write error: No space left on device\n", 1, Setting::stdoutFull},
        {"stdout_full_ends_the_run_before_more_input_is_read", "1 1 2 junk", "",
         "stack-array: write error: No space left on device\n", 1, Setting::stdoutFull},
        {"stdout_full_for_unflushed_lines", "0 1 2 3 4 5 6 7 8 9 10\n", "",
         "stack-array: write error: No space left on device\n", 1, Setting::stdoutFull},
        {"stdout_full_but_nothing_to_write", "10 1 2 3 4 5 6 7 8 9 10\n", "", "", 0, Setting::stdoutFull},
        {"stdout_closed_while_dumping", "1 1 2 3 4 5 6 7 8 9 10\n", "",
         "stack-array: write error: Bad file descriptor\n", 1, Setting::stdoutClosed},
        {"stdout_reader_gone_ends_the_run_by_SIGPIPE", "1 1 2 3 4 5 6 7 8 9 10\n", "", "",
         statusAfterSignal + SIGPIPE, Setting::stdoutReaderGone},
        {"stdin_unreadable", "", "", "stack-array: read error: Is a directory\n", 1, Setting::stdinDirectory},
    };
}

// Every row with regular files, and every plain row again with stdin and
// stdout as pipes, as in `echo ... | stack-array | ...`.
std::vector<Case> cases() {
    const std::vector<Golden> rows = goldens();
    std::vector<Case> all;
    all.reserve(2 * rows.size());
    for (const Golden& row : rows) {
        all.push_back({row, Plumbing::files, row.name});
    }
    for (const Golden& row : rows) {
        if (row.setting == Setting::plain) {
            all.push_back({row, Plumbing::pipes, std::string(row.name) + "_through_pipes"});
        }
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Golden, EndToEnd, testing::ValuesIn(cases()), RowName());

struct Leftover {
    const char* name;
    std::string input;
    std::string unread; // what a later reader of the same open file finds
};

class Handover : public testing::TestWithParam<Leftover> {};

// As with `{ stack-array; cat; } < file`: however far the program read ahead,
// it leaves a seekable input just past the tenth value.
TEST_P(Handover, LeavesASeekableInputJustPastTheTenthValue) {
    const Leftover& row = GetParam();
    const File input = temporaryFile(row.input);
    const File output = temporaryFile();
    const File errors = temporaryFile();
    const pid_t child = start({::fileno(input.get()), ::fileno(output.get()), ::fileno(errors.get())});
    ASSERT_GT(child, 0);
    EXPECT_EQ(finish(child), 0) << contentsOf(errors);
    EXPECT_EQ(readAll(::fileno(input.get())), row.unread);
}

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, Handover,
    testing::Values(Leftover{"nothing_after_the_tenth_value", "10 1 2 3 4 5 6 7 8 9 10", ""},
                    Leftover{"the_rest_of_the_line", "10 1 2 3 4 5 6 7 8 9 10 11 rest\nnext line\n",
                             " 11 rest\nnext line\n"},
                    Leftover{"more_than_the_program_reads_at_once",
                             "10 1 2 3 4 5 6 7 8 9 10\n" + std::string(300000, 'x'),
                             "\n" + std::string(300000, 'x')}),
    RowName());

// The program starts with its three standard descriptors and nothing else:
// looked at while it waits for its first item, it holds no descriptor above 2.
TEST(Harness, StartsTheProgramWithOnlyTheStandardDescriptors) {
    if (!wrapperCommand.empty()) {
        GTEST_SKIP() << "the descriptors seen would be the wrapper's";
    }
    Pipe input = makePipe();
    const File output = temporaryFile();
    const File errors = temporaryFile();
    const pid_t child = start({input.reading.get(), ::fileno(output.get()), ::fileno(errors.get())});
    ASSERT_GT(child, 0);
    input.reading.reset();

    const std::filesystem::path process = "/proc/" + std::to_string(child);
    const std::filesystem::path program = std::filesystem::canonical(STACK_ARRAY_PROGRAM);
    const auto deadline = std::chrono::steady_clock::now() + caseTimeout;
    std::error_code ignored;
    while (std::filesystem::read_symlink(process / "exe", ignored) != program &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(pollInterval);
    }
    std::vector<std::string> descriptors;
    for (const auto& entry : std::filesystem::directory_iterator(process / "fd", ignored)) {
        descriptors.push_back(entry.path().filename().string());
    }
    std::sort(descriptors.begin(), descriptors.end());
    input.writing.reset();
    EXPECT_EQ(finish(child), 1);
    EXPECT_EQ(descriptors, (std::vector<std::string>{"0", "1", "2"}));
}

struct Exchange {
    std::string_view sent;
    std::string_view expected;
};

// Reads until as many bytes as expected have come, the writer has closed its
// end, or nothing has come for a while.
std::string receive(int descriptor, std::string_view expected) {
    const std::size_t size = expected.size();
    constexpr int patienceMilliseconds = 20000;
    std::string received;
    std::array<char, 256> chunk{};
    pollfd ready{descriptor, POLLIN, 0};
    while (received.size() < size && ::poll(&ready, 1, patienceMilliseconds) > 0) {
        const ssize_t count = ::read(descriptor, chunk.data(), chunk.size());
        if (count <= 0) {
            break;
        }
        received.append(chunk.data(), static_cast<std::size_t>(count));
    }
    return received;
}

// A person typing values, or a producer writing a few at a time: each dump
// must reach the pipe's reader as soon as the value that triggers it has been
// read, while the input is still open.
TEST(Interactive, EachDumpArrivesBeforeMoreValuesAreSent) {
    Pipe input = makePipe();
    Pipe output = makePipe();
    const File errors = temporaryFile();
    const pid_t child = start({input.reading.get(), output.writing.get(), ::fileno(errors.get())});
    ASSERT_GT(child, 0);
    input.reading.reset();
    output.writing.reset();

    for (const Exchange& step : {Exchange{"3 1 2 3 4\n", "Stack [ 0 ]= 1\nStack [ 1 ]= 2\nStack [ 2 ]= 3\n"},
                                 Exchange{"5 6 7\n", "Stack [ 0 ]= 4\nStack [ 1 ]= 5\nStack [ 2 ]= 6\n"},
                                 Exchange{"8 9 10\n", "Stack [ 0 ]= 7\nStack [ 1 ]= 8\nStack [ 2 ]= 9\n"}}) {
        ASSERT_EQ(::write(input.writing.get(), step.sent.data(), step.sent.size()),
                  static_cast<ssize_t>(step.sent.size()));
        EXPECT_EQ(receive(output.reading.get(), step.expected), step.expected)
            << "after sending '" << step.sent << "' with the input still open";
    }
    input.writing.reset();
    EXPECT_EQ(finish(child), 0) << contentsOf(errors);
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const std::span<char*> arguments(argv, static_cast<std::size_t>(argc));
    wrapperCommand.assign(arguments.begin() + 1, arguments.end());
    // A program that stops reading must not kill the harness that feeds it.
    if (std::signal(SIGPIPE, SIG_IGN) == SIG_ERR) {
        std::perror("cannot ignore SIGPIPE");
        return 1;
    }
    return RUN_ALL_TESTS();
}
