#pragma once

// Starts the built program as a process with exactly the descriptors a test
// hands it, watches it, and collects what it leaves behind. The harness is
// built knowing what the program it tests is and what runs it (the traits of
// its runs), and leaves out, by itself, every case that says it cannot run
// there. After GoogleTest's own arguments, the harness's main takes these:
//   --program=PATH  the program to run, instead of the one built beside it
//   --print-plain-rows  print the plain golden rows instead of testing, for
//                   other tests to run the program on the same inputs
//   --expected-skips=FILE  write to FILE, instead of testing, the tests that
//                   may skip in its runs, a line each: a pattern of the whole
//                   name, with the prefix given as --test-prefix=PREFIX, a
//                   tab and the condition under which it skips
// and any arguments left are a command that the program is run under, such
// as valgrind, qemu, wine or node.

#include "fill_pipe.hpp"
#include "temporary_file.hpp"
#include "wine_failure.hpp"

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

constexpr int statusAfterSignal = 128;   // added to the signal's number, as a shell does
constexpr int statusUnableToStart = 127; // as a shell gives for a command it cannot run
constexpr int statusOfToolReport = TOOL_REPORT_STATUS;
constexpr auto caseTimeout = std::chrono::seconds(60);

// What the program is, what runs it, and how it was built: the traits of the
// harness's runs, as its build gives them.
namespace run {
constexpr unsigned linuxProgram = 1U << 0U;   // a Linux program, of this machine or another
constexpr unsigned windowsProgram = 1U << 1U; // a Windows program, run under wine
constexpr unsigned nodeProgram = 1U << 2U;    // a WebAssembly program, run by Node.js
constexpr unsigned emulated = 1U << 3U;       // another machine's Linux program, under qemu-user
constexpr unsigned valgrind = 1U << 4U;       // run under valgrind's memcheck
constexpr unsigned sanitized = 1U << 5U;      // built with ASan and UBSan
constexpr unsigned fullyStatic = 1U << 6U;    // linked fully statically
constexpr unsigned coverage = 1U << 7U;       // instrumented for coverage
} // namespace run

// Whether any of the traits holds for the harness's runs.
bool runsAre(unsigned traits);

// Where a case cannot run: under any of the traits, for the reason given.
struct Limit {
    unsigned where;
    const char* why;
};

// Whether a case with these limits runs here.
bool runsHere(std::span<const Limit> limits);

// The command the program is run under; empty when it runs alone.
const std::vector<std::string>& wrapperCommand();

// The program under test as it is run: under its wrapper, if any.
std::vector<std::string> programCommand();

// Whether the program is a Windows one.
bool programIsForWindows();

// Whether the program is a WebAssembly one, run by Node.js.
bool programIsForNode();

// Defined beside the cases, for main:
// Prints the golden rows that need no setting of their own, one JSON object
// a line with the row's name and input, each byte of the input a character
// of the same code.
void printPlainRows(std::ostream& out);

// A test that cannot run here, or that may skip, by its whole name or, ending
// in *, the start of the names of a group of tests; and why.
struct TestNamed {
    std::string name;
    std::string why;
};

// The tests that cannot run here, each one or each group once.
std::vector<TestNamed> testsLeftOutHere();

// The tests that may skip here, each one once.
std::vector<TestNamed> testsThatMaySkipHere();

// Whether a test of that whole name, or whose name starts as a group's
// before its *, is among those GoogleTest holds.
bool isRegistered(const std::string& name);

// A descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) : fd(descriptor) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept;
    Descriptor& operator=(Descriptor&& other) noexcept;
    [[nodiscard]] int get() const { return fd; }
    void reset();

private:
    int fd;
};

struct Pipe {
    Descriptor reading;
    Descriptor writing;
};

// Both ends are close-on-exec, so that the program inherits only what it is given.
Pipe makePipe();

// Sets O_NONBLOCK on the open file description, for every process sharing it.
void makeNonBlocking(int descriptor);
[[nodiscard]] bool isNonBlocking(int descriptor);

std::string readAll(int descriptor);
std::string contentsOf(const File& file);

// Reads until as many bytes as expected have come, the writer has closed its
// end, or nothing has come for a long while.
std::string receive(int descriptor, std::size_t size);

// What the program is started with: its three standard descriptors (-1 for
// stdout when it must start without one) and what else the case sets up.
struct Launch {
    int input = -1;
    int output = -1;
    int errors = -1;
    rlim_t addressSpace = RLIM_INFINITY; // the limits to start the program under
    rlim_t stack = RLIM_INFINITY;
    std::string preload{}; // a library to load before the C library, if any
};

// Starts a command, by default the program under its wrapper, as the launch
// says; gives its process id, or -1 once the failure has been reported. The
// command gets nothing of the caller's environment but the search path, which
// a wrapper that is a script needs, so that no library the caller preloads and
// no locale of the caller's reaches the program: it gets the one locale every
// system has, what its kind of run needs of the harness's own environment,
// where the build sets it, and the library the launch preloads.
pid_t start(const Launch& launch, std::vector<std::string> command = {});

// The shell's view of how the program ended, or nothing when it had to be
// killed for running past the timeout.
std::optional<int> finish(pid_t child);

// How many times a run that wine failed is made again, at most.
constexpr int wineReruns = 3;

// Says on the test's output that wine failed a run, which is made again for
// the rerun-th time.
void sayWineFailed(WineFailure failure, int rerun);

// Runs a case of the Windows program, and again, at most wineReruns times,
// while wine fails it in a way of its own, saying so on the test's output.
// Anything else is never run again.
RunResult runAgainWhileWineFails(const std::function<RunResult()>& run, const RunResult& expected);

// The system calls in which a process can be seen waiting for its input or
// its output: a read of stdin, or a wait for a descriptor to be ready.
enum class Call { readOfStdin, poll };
enum class Seen { blocked, ended, unknowable };

// Waits until the process is blocked in one of the calls, or has ended. Gives
// unknowable where the system does not show what a process is waiting in.
Seen awaitBlockedIn(pid_t process, std::initializer_list<Call> calls);
