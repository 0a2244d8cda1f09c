// Runs the built program as a user would, on golden cases: each row holds the
// input beside the exact stdout, stderr and exit status it must give.

#include "harness.hpp"
#include "row_name.hpp"
#include "temporary_file.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

enum class Setting {
    plain,
    stdoutFull,                   // stdout is /dev/full, so every write fails with ENOSPC
    stdoutClosed,                 // the program starts with no file descriptor 1
    stdoutReaderGone,             // stdout is a pipe whose reading end is already closed
    stdinDirectory,               // stdin is a directory, so every read fails with EISDIR
    addressSpaceLimited,          // too little address space for a capacity of 1000000000
    stackLimited,                 // a stack of 160 KiB, less than the reader's buffer
    memoryExhaustedAfterTheStack, // every allocation after the stack's own array fails
    memoryExhaustedFromTheStart,  // every allocation fails, the runtime's own at start-up too
    stdoutTakingNothing,          // every write to stdout takes nothing and reports no error
    wineFailingToStart,           // wine fails to start the program, as it does about once in 5,000
};

// Where the cases of each setting cannot run, and why.
std::vector<Limit> limitsOf(Setting setting) {
    // The failing allocators and the write that takes nothing are libraries
    // preloaded in front of this machine's C library.
    constexpr const char* notThroughThisMachinesCLibrary =
        "the program does not allocate or write through this machine's C library, and the library "
        "preloaded into wine or node would starve or silence them instead";
    switch (setting) {
    case Setting::addressSpaceLimited:
        return {{run::sanitized | run::valgrind,
                 "ASan reserves terabytes of shadow memory, which no address-space limit leaves room for, "
                 "and the allocators of ASan and valgrind abort where a real one throws std::bad_alloc"},
                {run::emulated,
                 "qemu-user does not hold its guest to the address-space limit it is started under"},
                {run::windowsProgram,
                 "wine reserves more address space for itself at start-up than the limit "
                 "leaves the program"},
                {run::nodeProgram, "node reserves far more address space for itself, and for any WebAssembly "
                                   "memory, than the limit leaves it"}};
    case Setting::memoryExhaustedAfterTheStack:
    case Setting::memoryExhaustedFromTheStart:
        return {{run::sanitized | run::valgrind, "the failing allocator would be preloaded in front of the C "
                                                 "library, where ASan and valgrind put their own"},
                {run::fullyStatic, "a static program has no dynamic loader to preload the failing allocator"},
                {run::coverage, "the coverage data needs memory to be written"},
                {run::windowsProgram | run::nodeProgram, notThroughThisMachinesCLibrary}};
    case Setting::stdoutTakingNothing:
        return {{run::sanitized, "the write that takes nothing would be preloaded in front of the C library, "
                                 "where ASan's runtime must come first"},
                {run::fullyStatic, "a static program has no dynamic loader to preload the write"},
                {run::windowsProgram, notThroughThisMachinesCLibrary}};
    case Setting::stdoutClosed:
        return {{run::nodeProgram, "node opens /dev/null where a standard descriptor is missing, before the "
                                   "program can see that it is"}};
    case Setting::stackLimited:
        return {{run::valgrind, "valgrind cannot start under a stack limit that small"},
                {run::emulated, "qemu-user does not hold its guest to the stack limit it is started under"},
                {run::windowsProgram | run::nodeProgram,
                 "wine gives a Windows program a stack of its own size, and a WebAssembly program's stack "
                 "lies in its memory"}};
    default:
        return {};
    }
}

constexpr rlim_t limitedAddressSpace = rlim_t{512} << 20U;
constexpr rlim_t limitedStack = rlim_t{160} << 10U;
// Counted in 64 bits, which the reservation needs whatever the machine's size_t.
constexpr std::uint64_t largeReservation = std::uint64_t{8} << 30U; // a capacity of 2000000000
// Where size_t has 32 bits, the array of that capacity can never be made.
constexpr bool twoBillionCellsFit = largeReservation <= SIZE_MAX;

using Expected = RunResult;

// Each row's expectation holds for Linux, for Windows and for Node.js, but
// where it says what Windows gives instead: wine's text of a system error,
// and what comes of its ways with a pipe's reader gone and with Ctrl-Z; or
// what Node.js gives instead.
struct Golden {
    const char* name;
    std::string_view input;
    std::string_view stdoutText;
    std::string_view stderrText;
    int status;
    Setting setting = Setting::plain;
    std::uint64_t reserves = 0; // bytes of address space the case needs at once
    std::optional<Expected> onWindows = std::nullopt;
    std::optional<Expected> onNode = std::nullopt;
};

// Lines as the program under test writes them: a Windows program ends each
// with CR LF.
std::string asWritten(std::string_view lines) {
    std::string text;
    for (const char character : lines) {
        if (character == '\n' && programIsForWindows()) {
            text += '\r';
        }
        text += character;
    }
    return text;
}

// What the row expects of the program under test.
Expected expectedOf(const Golden& row) {
    Expected expected{std::string(row.stdoutText), std::string(row.stderrText), row.status};
    if (programIsForWindows() && row.onWindows) {
        expected = *row.onWindows;
    }
    if (programIsForNode() && row.onNode) {
        expected = *row.onNode;
    }
    return {asWritten(expected.stdoutText), asWritten(expected.stderrText), expected.status};
}

enum class Plumbing {
    files,      // stdin, stdout and stderr are regular files
    pipes,      // stdin and stdout are pipes, as in `echo ... | stack-array | ...`
    sharedPipe, // stdout and stderr are one pipe, as in `stack-array 2>&1 | ...`
};

struct Case {
    Golden golden;
    Plumbing plumbing;
    std::string name;
};

// A failing row names itself instead of dumping its bytes.
void PrintTo(const Case& row, std::ostream* out) { *out << row.name; }

std::string preloadFor(Setting setting) {
    switch (setting) {
    case Setting::memoryExhaustedAfterTheStack:
        return MEMORY_EXHAUSTED_AFTER_THE_STACK_SHIM;
    case Setting::memoryExhaustedFromTheStart:
        return MEMORY_EXHAUSTED_FROM_THE_START_SHIM;
    case Setting::stdoutTakingNothing:
        return STDOUT_TAKING_NOTHING_SHIM;
    case Setting::wineFailingToStart:
        return WINE_START_FAILURE_SHIM;
    default:
        return {};
    }
}

RunResult run(const Golden& row, Plumbing plumbing) {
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
    if (row.setting == Setting::stackLimited) {
        launch.stack = limitedStack;
    }
    launch.preload = preloadFor(row.setting);

    const File inputFile = temporaryFile(row.input);
    const File outputFile = temporaryFile();
    Pipe inputPipe;
    Pipe outputPipe;
    Descriptor opened;
    if (plumbing == Plumbing::files) {
        launch.input = ::fileno(inputFile.get());
        launch.output = ::fileno(outputFile.get());
    } else {
        inputPipe = makePipe();
        outputPipe = makePipe();
        launch.input = inputPipe.reading.get();
        launch.output = outputPipe.writing.get();
        if (plumbing == Plumbing::sharedPipe) {
            launch.errors = launch.output;
        }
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

    std::vector<std::string> command;
    if (row.setting == Setting::wineFailingToStart) {
        // Without address-space randomisation, the shim's heap lands where wine needs it.
        command = {SETARCH_PROGRAM, "-R"};
        const std::vector<std::string> program = programCommand();
        command.insert(command.end(), program.begin(), program.end());
    }
    const pid_t child = start(launch, command);
    if (child < 0) {
        return {};
    }
    RunResult outcome;
    if (plumbing != Plumbing::files) {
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

// What a run leaves as the case sees it: where stdout and stderr are one pipe,
// all of it comes on that one stream, which stands for stderr here, and
// everything written to stdout must come before the diagnostic.
RunResult asSeenThrough(Plumbing plumbing, RunResult result) {
    if (plumbing != Plumbing::sharedPipe) {
        return result;
    }
    return {"", result.stdoutText + result.stderrText, result.status};
}

// A run that a sanitizer or valgrind reported on, or that never started the
// program, fails whatever else it shows.
void expectTheProgramsOwn(const RunResult& outcome) {
    EXPECT_NE(outcome.status, statusOfToolReport) << "a sanitizer or valgrind reported:\n"
                                                  << outcome.stderrText << outcome.stdoutText;
    EXPECT_NE(outcome.status, statusUnableToStart) << "the program could not be started:\n"
                                                   << outcome.stderrText;
}

void expectAsExpected(const RunResult& outcome, const Expected& expected) {
    EXPECT_EQ(outcome.stdoutText, expected.stdoutText);
    EXPECT_EQ(outcome.stderrText, expected.stderrText);
    EXPECT_EQ(outcome.status, expected.status);
}

class EndToEnd : public testing::TestWithParam<Case> {};

// Where stdout and stderr are one pipe, everything written to stdout must
// come before the diagnostic that ends the run.
TEST_P(EndToEnd, MatchesGolden) {
    const Golden& row = GetParam().golden;
    const Plumbing plumbing = GetParam().plumbing;
    const Expected expected = asSeenThrough(plumbing, expectedOf(row));
    // Only rows whose reservation fits in size_t reserve anything, and only
    // where the program is expected to make its stack: a WebAssembly
    // program's memory, which holds 2 GiB at most, cannot.
    if (row.reserves > 0 && expected.status == EXIT_SUCCESS &&
        !canReserve(static_cast<std::size_t>(row.reserves))) {
        GTEST_SKIP() << "this machine refuses a reservation of " << (row.reserves >> 30U) << " GiB";
    }
    const RunResult outcome =
        runAgainWhileWineFails([&] { return asSeenThrough(plumbing, run(row, plumbing)); }, expected);
    expectTheProgramsOwn(outcome);
    expectAsExpected(outcome, expected);
}

constexpr std::string_view wineStartTest = "WineStart.*";
constexpr std::array<Limit, 1> wineStartLimits{
    {{run::linuxProgram | run::nodeProgram, "the program runs under no wine"}}};

// wine fails to start a program now and then, as forced here for the first
// run: such a case is run again, and says so.
TEST(WineStart, AFailedStartIsRunAgainAndSaidSo) {
    const Golden row{"value_5_not_an_integer", "3 1 2 3 4 x\n",
                     "Stack [ 0 ]= 1\nStack [ 1 ]= 2\nStack [ 2 ]= 3\n",
                     "stack-array: value 5: not an integer\n", 1};
    Golden failingToStart = row;
    failingToStart.setting = Setting::wineFailingToStart;
    const Expected expected = expectedOf(row);
    EXPECT_EQ(wineFailureIn(run(failingToStart, Plumbing::pipes), expected), WineFailure::couldNotStart)
        << "the shim no longer makes wine fail to start";
    int runs = 0;
    testing::internal::CaptureStdout();
    const RunResult outcome = runAgainWhileWineFails(
        [&] { return run(++runs == 1 ? failingToStart : row, Plumbing::pipes); }, expected);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(runs, 2);
    EXPECT_NE(said.find("wine could not start the program: running the case again, 1 of 3"),
              std::string::npos)
        << said;
    expectAsExpected(outcome, expected);
}

// A run that fails as the program itself can, with no output, one line on
// stderr and wine's own status, is the program's whatever the case expected
// of it: it is reported, and never run again.
TEST(WineStart, AProgramsOwnFailureIsRunOnce) {
    const Golden row{"capacity_not_an_integer", "x\n", "", "stack-array: capacity: not an integer\n", 1};
    Golden passing = row;
    passing.stderrText = "";
    passing.status = 0;
    int runs = 0;
    testing::internal::CaptureStdout();
    const RunResult outcome = runAgainWhileWineFails(
        [&] {
            ++runs;
            return run(row, Plumbing::pipes);
        },
        expectedOf(passing));
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(runs, 1) << said;
    EXPECT_EQ(outcome.status, 1);
}

struct WineFailureCase {
    const char* name;
    RunResult run;
    WineFailure failure;
};

void PrintTo(const WineFailureCase& row, std::ostream* out) { *out << row.name; }

class Wine : public testing::TestWithParam<WineFailureCase> {};

constexpr std::string_view wineStartLine =
    "err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018\n";
constexpr std::string_view loaderLine =
    "Inconsistency detected by ld.so: dl-fini.c: 87: _dl_fini: Assertion `i < nloaded' failed!\n";

// Only what wine alone leaves is wine's: a run that could be the program's
// own failure is reported, never run again.
TEST_P(Wine, TellsItsOwnFailuresFromTheProgramsOwn) {
    const RunResult expected{"Stack [ 0 ]= 1\n", "stack-array: value 3: end of input\n", 1};
    EXPECT_EQ(wineFailureIn(GetParam().run, expected), GetParam().failure);
}

INSTANTIATE_TEST_SUITE_P(
    Harness, Wine,
    testing::Values(
        WineFailureCase{"could_not_start", {"", std::string(wineStartLine), 1}, WineFailure::couldNotStart},
        WineFailureCase{"a_word_beside_the_start_line",
                        {"", "stack-array: value 3\n" + std::string(wineStartLine), 1},
                        WineFailure::none},
        WineFailureCase{"output_beside_the_start_line",
                        {"Stack [ 0 ]= 1\n", std::string(wineStartLine), 1},
                        WineFailure::none},
        WineFailureCase{"the_start_line_before_the_programs_own",
                        {"", std::string(wineStartLine) + "stack-array: value 3: end of input\n", 1},
                        WineFailure::none},
        WineFailureCase{"the_start_words_after_other_words",
                        {"", "stack-array: " + std::string(wineStartLine), 1},
                        WineFailure::none},
        WineFailureCase{
            "the_start_line_with_another_status", {"", std::string(wineStartLine), 2}, WineFailure::none},
        WineFailureCase{
            "the_start_line_with_success", {"", std::string(wineStartLine), 0}, WineFailure::none},
        WineFailureCase{
            "another_failure_of_wine", {"", "err:virtual:something else\n", 1}, WineFailure::none},
        WineFailureCase{
            "loader_crash_after_the_expected_run",
            {"Stack [ 0 ]= 1\n", "stack-array: value 3: end of input\n" + std::string(loaderLine), 127},
            WineFailure::crashedAtExit},
        WineFailureCase{
            "loader_crash_after_other_output",
            {"Stack [ 0 ]= 2\n", "stack-array: value 3: end of input\n" + std::string(loaderLine), 127},
            WineFailure::none},
        WineFailureCase{
            "loader_line_after_the_expected_run_with_another_status",
            {"Stack [ 0 ]= 1\n", "stack-array: value 3: end of input\n" + std::string(loaderLine), 1},
            WineFailure::none},
        WineFailureCase{"loader_crash_after_another_diagnostic",
                        {"Stack [ 0 ]= 1\n", std::string(loaderLine), 127},
                        WineFailure::none},
        WineFailureCase{"loader_line_that_is_not_last",
                        {"Stack [ 0 ]= 1\n",
                         "stack-array: value 3: end of input\n" + std::string(loaderLine) + "more\n", 127},
                        WineFailure::none},
        WineFailureCase{"plain_failure", {"", "", 1}, WineFailure::none}),
    RowName());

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
        twoBillionCellsFit
            ? Golden{"capacity_2000000000_succeeds_and_writes_nothing", "2000000000 1 2 3 4 5 6 7 8 9 10\n",
                     "", "", 0, Setting::plain, largeReservation, std::nullopt,
                     Expected{"", "stack-array: capacity 2000000000: cannot allocate memory\n", 1}}
            : Golden{"capacity_2000000000_overflows_the_size_of_memory", "2000000000 1 2 3 4 5 6 7 8 9 10\n",
                     "", "stack-array: capacity 2000000000: cannot allocate memory\n", 1},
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
        // Some editors start a file with a byte order mark. UTF-8's is passed
        // over; UTF-16, which PowerShell writes, is named for what it is.
        {"utf_8_mark_at_the_start_is_passed_over",
         "\xEF\xBB\xBF"
         "2 1 2 3 4 5 6 7 8 9 10\r\n",
         "Stack [ 0 ]= 1\nStack [ 1 ]= 2\nStack [ 0 ]= 3\nStack [ 1 ]= 4\n"
         "Stack [ 0 ]= 5\nStack [ 1 ]= 6\nStack [ 0 ]= 7\nStack [ 1 ]= 8\n",
         "", 0},
        {"utf_16_little_endian_text_is_named",
         std::string_view("\xFF\xFE"
                          "2\0 \0"
                          "1\0\r\0\n\0",
                          12),
         "", "stack-array: capacity: input is UTF-16 text; give it as ASCII or UTF-8\n", 1},
        {"utf_16_big_endian_text_is_named",
         std::string_view("\xFE\xFF\0"
                          "2\0 \0"
                          "1\0\n",
                          10),
         "", "stack-array: capacity: input is UTF-16 text; give it as ASCII or UTF-8\n", 1},
        {"utf_8_mark_after_white_space_is_not_an_integer",
         "\n\xEF\xBB\xBF"
         "2 1 2 3 4 5 6 7 8 9 10\n",
         "", "stack-array: capacity: not an integer\n", 1},
        {"utf_8_mark_inside_a_value_is_not_an_integer", "2 1 2 3\xEF\xBB\xBF 4 5 6 7 8 9 10\n", "",
         "stack-array: value 3: not an integer\n", 1},
        {"capacity_out_of_range", "2147483648 1 2 3 4 5 6 7 8 9 10\n", "",
         "stack-array: capacity: out of range\n", 1},
        {"negative_capacity", "-1 1 2 3 4 5 6 7 8 9 10\n", "", "stack-array: capacity: negative\n", 1},
        {"input_ending_early_stops_at_the_missing_value", "3 1 2\n", "",
         "stack-array: value 3: end of input\n", 1},
        {"value_1_is_named_a_value_not_the_capacity", "3 +\n", "", "stack-array: value 1: not an integer\n",
         1},
        {"value_10_ending_early_names_two_digits", "10 1 2 3 4 5 6 7 8 9", "",
         "stack-array: value 10: end of input\n", 1},
        {"value_4_not_an_integer_after_output_was_written", "1 1 2 3 3.5 5 6 7 8 9 10\n",
         "Stack [ 0 ]= 1\nStack [ 0 ]= 2\n", "stack-array: value 4: not an integer\n", 1},
        // A Windows user ends the input typed in a console with Ctrl-Z.
        {"ctrl_z_ends_the_input_on_windows_and_is_text_elsewhere", "3 1 2 3 4\x1a 5 6 7 8 9 10\n", "",
         "stack-array: value 4: not an integer\n", 1, Setting::plain, 0,
         Expected{"Stack [ 0 ]= 1\nStack [ 1 ]= 2\nStack [ 2 ]= 3\n", "stack-array: value 5: end of input\n",
                  1}},
        {"value_7_out_of_range_after_output_was_written", "3 1 2 3 4 5 6 -2147483649 8 9 10\n",
         "Stack [ 0 ]= 1\nStack [ 1 ]= 2\nStack [ 2 ]= 3\n", "stack-array: value 7: out of range\n", 1},
        {"unflushed_lines_still_reach_stdout_when_input_fails", "0 1 2 junk",
         "The Stack is empty\nThe Stack is empty\n", "stack-array: value 3: not an integer\n", 1},
        {"allocation_failure", "1000000000 1 2 3 4 5 6 7 8 9 10\n", "",
         "stack-array: capacity 1000000000: cannot allocate memory\n", 1, Setting::addressSpaceLimited},
        // The reader's buffer is larger than such a stack, and is kept elsewhere.
        {"stack_limited_to_160_kib_still_runs", "3 1 2 3 4 5 6 7 8 9 10\n",
         "Stack [ 0 ]= 1\nStack [ 1 ]= 2\nStack [ 2 ]= 3\nStack [ 0 ]= 4\nStack [ 1 ]= 5\nStack [ 2 ]= 6\n"
         "Stack [ 0 ]= 7\nStack [ 1 ]= 8\nStack [ 2 ]= 9\n",
         "", 0, Setting::stackLimited},
        {"memory_exhausted_after_the_stack_is_made_still_reports", "1048576 1 2", "",
         "stack-array: value 3: end of input\n", 1, Setting::memoryExhaustedAfterTheStack},
        {"memory_exhausted_from_the_start_still_reports_the_capacity", "3 1 2 3 4 5 6 7 8 9 10\n", "",
         "stack-array: capacity 3: cannot allocate memory\n", 1, Setting::memoryExhaustedFromTheStart},
        {"stdout_full_while_dumping", "1 1 2 3 4 5 6 7 8 9 10\n", "",
         "stack-array: write error: No space left on device\n", 1, Setting::stdoutFull, 0,
         Expected{"", "stack-array: write error: Disk full\n", 1}},
        {"stdout_full_ends_the_run_before_more_input_is_read", "1 1 2 junk", "",
         "stack-array: write error: No space left on device\n", 1, Setting::stdoutFull, 0,
         Expected{"", "stack-array: write error: Disk full\n", 1}},
        {"stdout_full_for_unflushed_lines", "0 1 2 3 4 5 6 7 8 9 10\n", "",
         "stack-array: write error: No space left on device\n", 1, Setting::stdoutFull, 0,
         Expected{"", "stack-array: write error: Disk full\n", 1}},
        // A write that takes nothing would take nothing again: the device is full.
        {"stdout_taking_nothing_is_full", "1 1 2 3 4 5 6 7 8 9 10\n", "",
         "stack-array: write error: No space left on device\n", 1, Setting::stdoutTakingNothing},
        {"stdout_full_but_nothing_to_write", "10 1 2 3 4 5 6 7 8 9 10\n", "", "", 0, Setting::stdoutFull},
        {"stdout_closed_while_dumping", "1 1 2 3 4 5 6 7 8 9 10\n", "",
         "stack-array: write error: Bad file descriptor\n", 1, Setting::stdoutClosed, 0,
         Expected{"", "stack-array: write error: Invalid handle\n", 1}},
        // Windows has no SIGPIPE, and Node.js ignores it: the program ends as
        // quietly, with a failure.
        {"stdout_reader_gone_ends_the_run_quietly", "1 1 2 3 4 5 6 7 8 9 10\n", "", "",
         statusAfterSignal + SIGPIPE, Setting::stdoutReaderGone, 0, Expected{"", "", 1}, Expected{"", "", 1}},
        {"stdin_unreadable", "", "", "stack-array: read error: Is a directory\n", 1, Setting::stdinDirectory,
         0, Expected{"", "stack-array: read error: Invalid function\n", 1}},
    };
}

// Every row with regular files, and every plain row again through pipes and
// with stdout and stderr sharing one pipe.
std::vector<Case> cases() {
    const std::vector<Golden> rows = goldens();
    std::vector<Case> all;
    all.reserve(3 * rows.size());
    for (const Golden& row : rows) {
        all.push_back({row, Plumbing::files, row.name});
    }
    for (const Golden& row : rows) {
        if (row.setting == Setting::plain) {
            all.push_back({row, Plumbing::pipes, std::string(row.name) + "_through_pipes"});
            all.push_back({row, Plumbing::sharedPipe, std::string(row.name) + "_with_stderr_on_stdout"});
        }
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Golden, EndToEnd, testing::ValuesIn(cases()), RowName());
constexpr std::string_view goldenTests = "Golden/EndToEnd.MatchesGolden/";

} // namespace

void printPlainRows(std::ostream& out) {
    for (const Golden& row : goldens()) {
        if (row.setting != Setting::plain) {
            continue;
        }
        out << R"({"name": ")" << row.name << R"(", "input": ")";
        for (const char character : row.input) {
            const auto byte = static_cast<unsigned char>(character);
            if (byte == '"' || byte == '\\') {
                out << '\\' << character;
            } else if (byte < ' ' || byte >= 0x7f) {
                constexpr std::array<char, 17> hexDigits{"0123456789abcdef"};
                out << "\\u00" << hexDigits.at(byte >> 4U) << hexDigits.at(byte & 0xfU);
            } else {
                out << character;
            }
        }
        out << "\"}\n";
    }
}

namespace {

struct Leftover {
    const char* name;
    std::string input;
    std::string unread;      // what a later reader of the same open file finds
    std::uint64_t start = 0; // where the input starts in its file, a hole before it
};

constexpr std::string_view handoverTests = "EndToEnd/Handover.LeavesASeekableInputJustPastTheTenthValue/*";
constexpr std::array<Limit, 1> handoverLimits{
    {{run::nodeProgram, "Emscripten seeks a standard stream only in a position of its own, and Node.js has "
                        "no call that moves the open file's, so the program cannot give back what it read "
                        "past the tenth value"}}};

class Handover : public testing::TestWithParam<Leftover> {};

// As with `{ stack-array; cat; } < file`: however far the program read ahead,
// it leaves a seekable input just past the tenth value.
TEST_P(Handover, LeavesASeekableInputJustPastTheTenthValue) {
    const Leftover& row = GetParam();
    const File input = temporaryFile();
    const auto offset = static_cast<off_t>(row.start);
    ASSERT_EQ(::pwrite(::fileno(input.get()), row.input.data(), row.input.size(), offset),
              static_cast<ssize_t>(row.input.size()));
    ASSERT_EQ(::lseek(::fileno(input.get()), offset, SEEK_SET), offset);
    const RunResult outcome = runAgainWhileWineFails(
        [&] {
            const File output = temporaryFile();
            const File errors = temporaryFile();
            const pid_t child =
                start({::fileno(input.get()), ::fileno(output.get()), ::fileno(errors.get())});
            const std::optional<int> status = child > 0 ? finish(child) : std::nullopt;
            return RunResult{"", contentsOf(errors), status.value_or(-1)};
        },
        {"", "", 0});
    EXPECT_EQ(outcome.status, 0) << outcome.stderrText;
    EXPECT_EQ(readAll(::fileno(input.get())), row.unread);
}

// A line of more bytes than the program reads at once after the tenth value.
Leftover moreThanOneRead() {
    std::string rest(300000, 'x');
    rest.front() = '\n';
    return {"more_than_the_program_reads_at_once", "10 1 2 3 4 5 6 7 8 9 10" + rest, rest};
}

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, Handover,
    testing::Values(Leftover{"nothing_after_the_tenth_value", "10 1 2 3 4 5 6 7 8 9 10", ""},
                    Leftover{"the_rest_of_the_line", "10 1 2 3 4 5 6 7 8 9 10 11 rest\nnext line\n",
                             " 11 rest\nnext line\n"},
                    Leftover{"one_byte", "10 1 2 3 4 5 6 7 8 9 10\n", "\n"},
                    Leftover{"after_a_utf_8_mark",
                             "\xEF\xBB\xBF"
                             "10 1 2 3 4 5 6 7 8 9 10 rest\n",
                             " rest\n"},
                    // Past what a 32-bit offset holds: the give-back must count in 64 bits.
                    Leftover{"an_input_that_starts_past_2_gib", "10 1 2 3 4 5 6 7 8 9 10 rest\n", " rest\n",
                             std::uint64_t{3} << 30U},
                    // Bytes are counted as they stand in the file, CR LF as two.
                    Leftover{"lines_ending_in_cr_lf", "10 1 2 3 4 5 6 7 8 9 10\r\nA\r\nB\r\nC\r\n",
                             "\r\nA\r\nB\r\nC\r\n"},
                    // On Windows the bytes from a Ctrl-Z on are read but never used.
                    Leftover{"a_ctrl_z_and_what_follows_it", "10 1 2 3 4 5 6 7 8 9 10\r\n\x1a\r\nrest\r\n",
                             "\r\n\x1a\r\nrest\r\n"},
                    moreThanOneRead()),
    RowName());

// Starts the program on a pipe and, once it is seen waiting for its first
// item, has look() see its folder in /proc; then ends the input, which ends
// the program with status 1.
Seen whileWaitingForTheFirstItem(const std::function<void(const std::string& processFolder)>& look) {
    Pipe input = makePipe();
    const File output = temporaryFile();
    const File errors = temporaryFile();
    const pid_t child = start({input.reading.get(), ::fileno(output.get()), ::fileno(errors.get())});
    if (child <= 0) {
        return Seen::ended; // start has said why
    }
    input.reading.reset();
    const Seen seen = awaitBlockedIn(child, {Call::readOfStdin});
    look("/proc/" + std::to_string(child) + "/");
    input.writing.reset();
    EXPECT_EQ(finish(child), 1) << contentsOf(errors);
    return seen;
}

constexpr std::string_view descriptorsTest = "Harness.StartsTheProgramWithOnlyTheStandardDescriptors";
constexpr std::array<Limit, 1> descriptorsLimits{
    {{run::windowsProgram | run::nodeProgram, "the descriptors seen would be those of wine or node, which "
                                              "hold many more"}}};
// Under a wrapper the test skips, as it says.
constexpr std::array<Limit, 2> descriptorsSkips{
    {{run::emulated, "always under an emulator: the descriptors seen would be the emulator's"},
     {run::valgrind, "always under valgrind: the descriptors seen would be valgrind's"}}};

// The program starts with its three standard descriptors and nothing else:
// looked at once it waits for its first item, so that whatever the loader or
// a sanitizer's runtime opens while starting is closed again, it holds no
// descriptor above 2.
TEST(Harness, StartsTheProgramWithOnlyTheStandardDescriptors) {
    if (!wrapperCommand().empty()) {
        GTEST_SKIP() << "the descriptors seen would be the wrapper's";
    }
    std::vector<std::string> descriptors;
    const Seen seen = whileWaitingForTheFirstItem([&](const std::string& processFolder) {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(processFolder + "fd", ignored)) {
            descriptors.push_back(entry.path().filename().string());
        }
    });
    std::sort(descriptors.begin(), descriptors.end());
    if (seen == Seen::unknowable) {
        GTEST_SKIP() << "/proc/PID/syscall cannot be read here, so the end of start-up cannot be seen";
    }
    EXPECT_EQ(seen, Seen::blocked);
    EXPECT_EQ(descriptors, (std::vector<std::string>{"0", "1", "2"}));
}

struct NameCase {
    const char* name;
    std::string test;
    bool registered;
};

void PrintTo(const NameCase& row, std::ostream* out) { *out << row.name; }

class TestNames : public testing::TestWithParam<NameCase> {};

// A case left out or named as one that may skip must name a test that the
// harness holds, or a group of them: renamed, it would run where it cannot.
TEST_P(TestNames, AreKnownWholeOrAsAGroup) {
    EXPECT_EQ(isRegistered(GetParam().test), GetParam().registered);
}

INSTANTIATE_TEST_SUITE_P(
    Harness, TestNames,
    testing::Values(NameCase{"a_test", std::string(descriptorsTest), true},
                    NameCase{"a_group", std::string(handoverTests), true},
                    NameCase{"a_group_by_its_start", "EndToEnd/Handover.*", true},
                    NameCase{"part_of_a_name", "Harness.StartsTheProgram", false},
                    NameCase{"a_name_with_more", std::string(descriptorsTest) + "Again", false},
                    NameCase{"a_group_of_none", "NoSuchSuite.*", false},
                    NameCase{"a_name_missing_its_start",
                             "arness.StartsTheProgramWithOnlyTheStandardDescriptors", false}),
    RowName());

constexpr std::string_view limitsTest = "Harness.StartsTheProgramUnderTheLimitsItIsGiven";
constexpr std::array<Limit, 1> limitsTestLimits{
    {{run::emulated, "qemu-user keeps the limits its guest sets from the processes the guest starts"}}};

// Starts a command as the harness starts the program, as the launch says but
// with stdin on /dev/null, and gives what it wrote on stdout, once it has
// ended with status 0.
std::string outputOf(std::vector<std::string> command, Launch launch = {}) {
    const File output = temporaryFile();
    const File errors = temporaryFile();
    const Descriptor input(::open("/dev/null", O_RDONLY | O_CLOEXEC)); // NOLINT(*-vararg): POSIX open
    launch.input = input.get();
    launch.output = ::fileno(output.get());
    launch.errors = ::fileno(errors.get());
    const pid_t child = start(launch, std::move(command));
    if (child <= 0) {
        return {}; // start has said why
    }
    EXPECT_EQ(finish(child), 0) << contentsOf(errors);
    return contentsOf(output);
}

// The harness starts the program under the limits a case gives it.
TEST(Harness, StartsTheProgramUnderTheLimitsItIsGiven) {
    EXPECT_EQ(outputOf({"/bin/sh", "-c", "ulimit -s; ulimit -v"},
                       {.addressSpace = limitedAddressSpace, .stack = limitedStack}),
              std::to_string(limitedStack >> 10U) + "\n" + std::to_string(limitedAddressSpace >> 10U) + "\n");
}

struct CallersVariable {
    const char* name;
    std::string variable;  // NAME=VALUE, as the caller of the harness sets it
    std::string seen;      // what the command is started with of NAME, if anything
    std::string preload{}; // the library the launch preloads, if any
};

void PrintTo(const CallersVariable& row, std::ostream* out) { *out << row.name; }

class Environment : public testing::TestWithParam<CallersVariable> {};

// Sets a variable of the harness's own environment for as long as it lives,
// giving back the one it replaced.
class CallerSets {
public:
    explicit CallerSets(const std::string& variable) : name(variable.substr(0, variable.find('='))) {
        // NOLINTBEGIN(concurrency-mt-unsafe): one thread, while no program is started
        if (const char* const value = std::getenv(name.c_str()); value != nullptr) {
            replaced = value;
        }
        ::setenv(name.c_str(), variable.substr(name.size() + 1).c_str(), 1);
    }
    ~CallerSets() {
        if (replaced) {
            ::setenv(name.c_str(), replaced->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
        // NOLINTEND(concurrency-mt-unsafe)
    }
    CallerSets(const CallerSets&) = delete;
    CallerSets& operator=(const CallerSets&) = delete;
    CallerSets(CallerSets&&) = delete;
    CallerSets& operator=(CallerSets&&) = delete;

private:
    std::string name;
    std::optional<std::string> replaced;
};

// What the harness was started with stays the harness's: a library its caller
// preloads, such as libfaketime, would open descriptors of its own in the
// program, and a locale not installed would make every wrapper that is a
// script warn.
TEST_P(Environment, IsTheRunsNotTheCallers) {
    const CallersVariable& row = GetParam();
    const CallerSets set(row.variable);
    const std::string environment = outputOf({"/usr/bin/env"}, {.preload = row.preload});
    const std::string name = row.variable.substr(0, row.variable.find('=') + 1);
    std::string seen;
    std::istringstream lines(environment);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(name)) {
            seen = line;
        }
    }
    EXPECT_EQ(seen, row.seen) << "the whole environment:\n" << environment;
}

// The search path the harness was started with, with a folder more.
std::string longerPath() {
    const char* const path = std::getenv("PATH"); // NOLINT(concurrency-mt-unsafe): one thread
    return "PATH=" + std::string(path == nullptr ? "" : path) + ":/nonexistent";
}

// The setting that preloads a library for the program: under qemu-user, the
// emulator's for its guest.
constexpr std::string_view preloadSetting = PRELOAD_SETTING;
constexpr std::string_view preloadVariable = preloadSetting.substr(0, preloadSetting.find('='));

INSTANTIATE_TEST_SUITE_P(
    Harness, Environment,
    testing::Values(CallersVariable{"a_library_the_caller_preloads", "LD_PRELOAD=/nonexistent/caller.so", ""},
                    CallersVariable{"a_locale_not_installed", "LC_ALL=xx_XX.UTF-8", "LC_ALL=C.UTF-8"},
                    CallersVariable{"a_language_of_the_callers", "LANG=xx_XX.UTF-8", ""},
                    CallersVariable{"a_variable_of_the_callers", "STACK_ARRAY_CALLERS_OWN=1", ""},
                    // Handed on in a sanitized run alone, where the build sets it.
                    CallersVariable{"a_sanitizers_options", "ASAN_OPTIONS=verbosity=0",
                                    runsAre(run::sanitized) ? "ASAN_OPTIONS=verbosity=0" : ""},
                    CallersVariable{"the_search_path", longerPath(), longerPath()},
                    CallersVariable{"the_library_a_case_preloads_for_the_callers",
                                    std::string(preloadVariable) + "=/nonexistent/caller.so",
                                    std::string(preloadSetting) + "/nonexistent/case.so",
                                    "/nonexistent/case.so"}),
    RowName());

#ifdef PROGRAM_EMULATOR
// This machine runs some other machines' programs itself, i686 among them:
// the program seen running must be the emulator, or a lost emulator setting
// would go unseen.
TEST(Harness, RunsTheProgramUnderTheEmulator) {
    ASSERT_FALSE(wrapperCommand().empty()) << "no emulator was given";
    std::filesystem::path running;
    std::error_code unreadable;
    const Seen seen = whileWaitingForTheFirstItem([&](const std::string& processFolder) {
        running = std::filesystem::read_symlink(processFolder + "exe", unreadable);
    });
    ASSERT_EQ(seen, Seen::blocked);
    ASSERT_FALSE(unreadable) << unreadable.message();
    EXPECT_EQ(running, std::filesystem::canonical(PROGRAM_EMULATOR));
    EXPECT_EQ(std::filesystem::canonical(wrapperCommand().front()),
              std::filesystem::canonical(PROGRAM_EMULATOR));
}
#endif

struct Exchange {
    std::string_view sent;
    std::string_view expected; // on stdout, before anything more is sent
};

enum class Flags {
    blocking,
    nonBlockingStdin,  // a parent left O_NONBLOCK on the pipe the program reads
    nonBlockingStdout, // ... on the pipe it writes, which is full when the program first writes to it
};

struct Conversation {
    const char* name;
    Flags flags;
    std::vector<Exchange> steps; // the input is closed after the last
};

void PrintTo(const Conversation& row, std::ostream* out) { *out << row.name; }

class Interactive : public testing::TestWithParam<Conversation> {};

// The program's pipes and stderr, with the ends the test keeps.
struct Conversing {
    pid_t child = -1;
    Pipe input = makePipe();
    Pipe output = makePipe();
    File errors = temporaryFile();
    std::string filler{}; // what stood in stdout before the program wrote
    Descriptor flagged{}; // a copy of the end whose flags were set, to see them after the run
};

// Starts the program on pipes with the flags set, stdout full where it is
// non-blocking.
Conversing startConversing(Flags flags) {
    Conversing talk;
    const int flaggedEnd =
        flags == Flags::nonBlockingStdin ? talk.input.reading.get() : talk.output.writing.get();
    if (flags != Flags::blocking) {
        makeNonBlocking(flaggedEnd);
    }
    if (flags == Flags::nonBlockingStdout) {
        talk.filler = fillPipe(flaggedEnd);
    }
    talk.child = start({talk.input.reading.get(), talk.output.writing.get(), ::fileno(talk.errors.get())});
    talk.flagged = Descriptor(::fcntl(flaggedEnd, F_DUPFD_CLOEXEC, 0)); // NOLINT(*-vararg): POSIX fcntl
    talk.input.reading.reset();
    talk.output.writing.reset();
    return talk;
}

// Starts the conversation, and gives what is seen of the program until it
// waits for its first item. Under wine, a start that wine could not make is
// made again, at most wineReruns times; a program that ended before it read
// anything for any other reason has failed, and is not seen again.
Seen startWaitingForTheFirstItem(Conversing& talk, Flags flags) {
    for (int rerun = 1;; ++rerun) {
        talk = startConversing(flags);
        const Seen seen = awaitBlockedIn(talk.child, {Call::readOfStdin, Call::poll});
        if (seen != Seen::ended || !programIsForWindows() || rerun > wineReruns) {
            return seen;
        }
        talk.input.writing.reset();
        const RunResult ended{readAll(talk.output.reading.get()), contentsOf(talk.errors),
                              finish(talk.child).value_or(-1)};
        talk.child = -1;
        if (wineFailureIn(ended, {}) != WineFailure::couldNotStart) {
            ADD_FAILURE() << "the program ended before it read anything, with status " << ended.status
                          << ":\n"
                          << ended.stderrText;
            return seen;
        }
        sayWineFailed(WineFailure::couldNotStart, rerun);
    }
}

// Sends a step once the program waits for more input, so that a program
// that gives up on a non-blocking pipe instead of waiting cannot pass by
// luck, and gives what then comes back on stdout.
std::string converse(Conversing& talk, const Exchange& step) {
    EXPECT_EQ(awaitBlockedIn(talk.child, {Call::readOfStdin, Call::poll}), Seen::blocked)
        << "the program ended before '" << step.sent << "' was sent";
    EXPECT_EQ(::write(talk.input.writing.get(), step.sent.data(), step.sent.size()),
              static_cast<ssize_t>(step.sent.size()));
    if (!talk.filler.empty()) {
        // The program must be seen waiting for room before any is made.
        EXPECT_EQ(awaitBlockedIn(talk.child, {Call::poll}), Seen::blocked) << "while stdout is full";
        EXPECT_EQ(receive(talk.output.reading.get(), talk.filler.size()), talk.filler);
        talk.filler.clear();
    }
    return receive(talk.output.reading.get(), asWritten(step.expected).size());
}

// A person typing values, or a producer writing a few at a time: each dump
// must reach the pipe's reader as soon as the value that triggers it has been
// read, while the input is still open; flags set on a pipe must stay set.
TEST_P(Interactive, EachDumpArrivesBeforeMoreValuesAreSent) {
    const Conversation& row = GetParam();
    Conversing talk;
    const Seen first = startWaitingForTheFirstItem(talk, row.flags);
    ASSERT_GT(talk.child, 0);
    if (first == Seen::unknowable) {
        talk.input.writing.reset();
        finish(talk.child);
        GTEST_SKIP() << "/proc/PID/syscall cannot be read here, so the program cannot be seen waiting";
    }
    for (const Exchange& step : row.steps) {
        EXPECT_EQ(converse(talk, step), asWritten(step.expected)) << "after sending '" << step.sent << "'";
    }
    talk.input.writing.reset();
    EXPECT_EQ(finish(talk.child), 0) << contentsOf(talk.errors);
    EXPECT_EQ(contentsOf(talk.errors), "");
    EXPECT_EQ(isNonBlocking(talk.flagged.get()), row.flags != Flags::blocking);
}

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, Interactive,
    testing::Values(
        Conversation{"capacity_3_through_blocking_pipes",
                     Flags::blocking,
                     {{"3 1 2 3 4\n", "Stack [ 0 ]= 1\nStack [ 1 ]= 2\nStack [ 2 ]= 3\n"},
                      {"5 6 7\n", "Stack [ 0 ]= 4\nStack [ 1 ]= 5\nStack [ 2 ]= 6\n"},
                      {"8 9 10\n", "Stack [ 0 ]= 7\nStack [ 1 ]= 8\nStack [ 2 ]= 9\n"}}},
        Conversation{"capacity_0_writes_each_line_as_its_value_comes",
                     Flags::blocking,
                     {{"0 1\n", "The Stack is empty\n"},
                      {"2\n", "The Stack is empty\n"},
                      {"3 4 5 6 7 8 9 10\n", "The Stack is empty\nThe Stack is empty\nThe Stack is empty\n"
                                             "The Stack is empty\nThe Stack is empty\nThe Stack is empty\n"
                                             "The Stack is empty\nThe Stack is empty\n"}}},
        Conversation{"non_blocking_stdin_is_waited_for",
                     Flags::nonBlockingStdin,
                     {{"2 1", ""},
                      {" 2 3 ", "Stack [ 0 ]= 1\nStack [ 1 ]= 2\n"},
                      {" 4 5 6 7 8 9 10\n", "Stack [ 0 ]= 3\nStack [ 1 ]= 4\nStack [ 0 ]= 5\nStack [ 1 ]= 6\n"
                                            "Stack [ 0 ]= 7\nStack [ 1 ]= 8\n"}}},
        Conversation{"full_non_blocking_stdout_is_waited_for",
                     Flags::nonBlockingStdout,
                     {{"1 1 2 3\n", "Stack [ 0 ]= 1\nStack [ 0 ]= 2\n"},
                      {"4 5 6 7 8 9 10\n", "Stack [ 0 ]= 3\nStack [ 0 ]= 4\nStack [ 0 ]= 5\nStack [ 0 ]= 6\n"
                                           "Stack [ 0 ]= 7\nStack [ 0 ]= 8\nStack [ 0 ]= 9\n"}}}),
    RowName());

} // namespace

std::vector<TestNamed> testsLeftOutHere() {
    std::vector<TestNamed> leftOut;
    // Names the test, or the group, for the first of its limits that holds here.
    const auto leaveOutWhere = [&](std::string name, std::span<const Limit> limits) {
        const auto holding = std::find_if(limits.begin(), limits.end(),
                                          [](const Limit& limit) { return runsAre(limit.where); });
        if (holding != limits.end()) {
            leftOut.push_back({std::move(name), holding->why});
        }
    };
    for (const Case& row : cases()) {
        leaveOutWhere(std::string(goldenTests) + row.name, limitsOf(row.golden.setting));
    }
    leaveOutWhere(std::string(handoverTests), handoverLimits);
    leaveOutWhere(std::string(descriptorsTest), descriptorsLimits);
    leaveOutWhere(std::string(wineStartTest), wineStartLimits);
    leaveOutWhere(std::string(limitsTest), limitsTestLimits);
    return leftOut;
}

std::vector<TestNamed> testsThatMaySkipHere() {
    std::vector<TestNamed> maySkip;
    for (const Case& row : cases()) {
        // As the case itself tells, where it expects to make its stack.
        if (row.golden.reserves > 0 && expectedOf(row.golden).status == EXIT_SUCCESS &&
            runsHere(limitsOf(row.golden.setting))) {
            maySkip.push_back({std::string(goldenTests) + row.name,
                               "on a machine that refuses a process a reservation of " +
                                   std::to_string(row.golden.reserves >> 30U) + " GiB"});
        }
    }
    if (runsHere(descriptorsLimits)) {
        for (const Limit& skip : descriptorsSkips) {
            if (runsAre(skip.where)) {
                maySkip.push_back({std::string(descriptorsTest), skip.why});
            }
        }
    }
    return maySkip;
}
