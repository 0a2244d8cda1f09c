#include "harness.hpp"
#include "system_calls.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <span>
#include <sstream>
#include <string_view>
#include <thread>

// The names of the traits of the harness's runs, given by its build, in this_run.cpp.
extern const char* const harnessTraits;

namespace {

constexpr auto pollInterval = std::chrono::milliseconds(2);
constexpr int patienceMilliseconds = 20000;

// Set once from the command line before any test runs.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
std::string_view program = STACK_ARRAY_PROGRAM; // points into argv once set
std::vector<std::string> wrapper;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// The traits of the harness's runs, from their names in this_run.cpp.
unsigned traitsOfTheseRuns() {
    constexpr std::array<std::pair<std::string_view, unsigned>, 8> named{{
        {"linux", run::linuxProgram},
        {"windows", run::windowsProgram},
        {"node", run::nodeProgram},
        {"emulated", run::emulated},
        {"valgrind", run::valgrind},
        {"sanitized", run::sanitized},
        {"fully-static", run::fullyStatic},
        {"coverage", run::coverage},
    }};
    unsigned traits = 0;
    std::istringstream words{std::string(harnessTraits)};
    for (std::string word; words >> word;) {
        const auto* const trait =
            std::find_if(named.begin(), named.end(), [&](const auto& entry) { return entry.first == word; });
        if (trait == named.end()) {
            std::cerr << "harness: no trait " << word << " of its runs\n";
            std::exit(EXIT_FAILURE); // NOLINT(concurrency-mt-unsafe): one thread, before any test
        }
        traits |= trait->second;
    }
    return traits;
}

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
    const rlimit addressSpace{launch.addressSpace, launch.addressSpace};
    if (launch.addressSpace != RLIM_INFINITY && ::setrlimit(RLIMIT_AS, &addressSpace) != 0) {
        failToStart(STDERR_FILENO, "harness: cannot set RLIMIT_AS\n");
    }
    const rlimit stack{launch.stack, launch.stack};
    if (launch.stack != RLIM_INFINITY && ::setrlimit(RLIMIT_STACK, &stack) != 0) {
        failToStart(STDERR_FILENO, "harness: cannot set RLIMIT_STACK\n");
    }
    ::execve(arguments[0], arguments, environment); // NOLINT(*-pointer-arithmetic): argv is an array
    failToStart(STDERR_FILENO, "harness: cannot execute the program\n");
}

bool hasEnded(pid_t process) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(process), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
           info.si_pid == process;
}

// What /proc says of the system call a process is in: its number and its
// arguments, or "running"; nothing where the file cannot be read.
std::optional<std::string> systemCallOf(pid_t process) {
    std::ifstream file("/proc/" + std::to_string(process) + "/syscall");
    std::string line;
    if (!file || !std::getline(file, line)) {
        return std::nullopt;
    }
    return line;
}

// Whether the process's descriptor is open on what its stdin is open on: an
// emulator such as wine may read the input through a copy of descriptor 0.
// The descriptors are those in /proc/PID/fd/.
bool readsStdinThrough(const std::string& descriptors, std::uint64_t descriptor) {
    struct stat stdinFile {};
    struct stat readFile {};
    return descriptor == 0 || (::stat((descriptors + "0").c_str(), &stdinFile) == 0 &&
                               ::stat((descriptors + std::to_string(descriptor)).c_str(), &readFile) == 0 &&
                               stdinFile.st_dev == readFile.st_dev && stdinFile.st_ino == readFile.st_ino);
}

// Whether a line of /proc/PID/syscall shows the process blocked in one of the calls.
bool isBlockedInOneOf(pid_t process, const std::string& systemCall, std::initializer_list<Call> calls) {
    long number = -1;
    // The emulator's, which may be wider than this program's long.
    std::uint64_t firstArgument = 0;
    std::array<std::uint64_t, 3> nextArguments{};
    std::istringstream line(systemCall);
    if (!(line >> number >> std::hex >> firstArgument)) {
        return false; // running
    }
    for (std::uint64_t& argument : nextArguments) {
        line >> argument;
    }
    return std::any_of(calls.begin(), calls.end(), [&](Call wanted) {
        switch (wanted) {
        case Call::readOfStdin:
            return number == readCall &&
                   readsStdinThrough("/proc/" + std::to_string(process) + "/fd/", firstArgument);
        case Call::poll:
            // Under Node.js, the program pauses in a futex instead, since it
            // cannot poll: a wait with a timeout, its fourth argument, where
            // node's main thread waits in futexes without one as it starts.
            return std::find(pollCalls.begin(), pollCalls.end(), number) != pollCalls.end() ||
                   (programIsForNode() && number == futexCall && nextArguments.back() != 0);
        }
        return false;
    });
}

// A variable of the harness's own environment that a kind of run needs, as
// the build sets it there.
struct HandedOn {
    unsigned where;
    const char* name;
};
constexpr std::array<HandedOn, 3> handedOn{{
    {run::sanitized, "ASAN_OPTIONS"},
    {run::sanitized, "UBSAN_OPTIONS"},
    {run::emulated, "QEMU_CPU"}, // the processor that qemu-user emulates
}};

std::vector<std::string> environmentOfTheRun(const Launch& launch) {
    std::vector<std::string> environment{"LC_ALL=C.UTF-8"};
    // NOLINTBEGIN(concurrency-mt-unsafe): the harness sets no variable while it starts a program
    if (const char* const path = std::getenv("PATH"); path != nullptr) {
        environment.push_back(std::string("PATH=") + path);
    }
    for (const HandedOn& variable : handedOn) {
        const char* const value = std::getenv(variable.name);
        if (runsAre(variable.where) && value != nullptr) {
            environment.push_back(std::string(variable.name) + "=" + value);
        }
    }
    // NOLINTEND(concurrency-mt-unsafe)
    if (!launch.preload.empty()) {
        environment.push_back(PRELOAD_SETTING + launch.preload);
    }
    return environment;
}

} // namespace

bool runsAre(unsigned traits) {
    static const unsigned these = traitsOfTheseRuns();
    return (these & traits) != 0;
}

bool runsHere(std::span<const Limit> limits) {
    return std::none_of(limits.begin(), limits.end(),
                        [](const Limit& limit) { return runsAre(limit.where); });
}

const std::vector<std::string>& wrapperCommand() { return wrapper; }

std::vector<std::string> programCommand() {
    std::vector<std::string> command = wrapper;
    command.emplace_back(program);
    return command;
}

bool programIsForWindows() { return runsAre(run::windowsProgram); }

bool programIsForNode() { return runsAre(run::nodeProgram); }

Descriptor::Descriptor(Descriptor&& other) noexcept : fd(other.fd) { other.fd = -1; }

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        reset();
        fd = other.fd;
        other.fd = -1;
    }
    return *this;
}

void Descriptor::reset() {
    if (fd >= 0) {
        ::close(fd);
    }
    fd = -1;
}

Pipe makePipe() {
    std::array<int, 2> ends{-1, -1};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot make a pipe: " << std::strerror(errno);
    }
    return {Descriptor(ends[0]), Descriptor(ends[1])};
}

void makeNonBlocking(int descriptor) {
    const int flags = ::fcntl(descriptor, F_GETFL);                           // NOLINT(*-vararg): POSIX fcntl
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) != 0) { // NOLINT(*-vararg)
        ADD_FAILURE() << "cannot set O_NONBLOCK: " << std::strerror(errno);
    }
}

bool isNonBlocking(int descriptor) {
    const int flags = ::fcntl(descriptor, F_GETFL); // NOLINT(*-vararg): POSIX fcntl
    return flags >= 0 && (flags & O_NONBLOCK) != 0;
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

std::string receive(int descriptor, std::size_t size) {
    std::string received;
    std::array<char, 256> chunk{};
    pollfd ready{descriptor, POLLIN, 0};
    while (received.size() < size && ::poll(&ready, 1, patienceMilliseconds) > 0) {
        const ssize_t count =
            ::read(descriptor, chunk.data(), std::min(chunk.size(), size - received.size()));
        if (count <= 0) {
            break;
        }
        received.append(chunk.data(), static_cast<std::size_t>(count));
    }
    return received;
}

pid_t start(const Launch& launch, std::vector<std::string> command) {
    if (command.empty()) {
        command = programCommand();
    }
    std::vector<char*> arguments;
    arguments.reserve(command.size() + 1);
    for (std::string& word : command) {
        arguments.push_back(word.data());
    }
    arguments.push_back(nullptr);

    std::vector<std::string> settings = environmentOfTheRun(launch);
    std::vector<char*> environment;
    environment.reserve(settings.size() + 1);
    for (std::string& setting : settings) {
        environment.push_back(setting.data());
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

Seen awaitBlockedIn(pid_t process, std::initializer_list<Call> calls) {
    const auto deadline = std::chrono::steady_clock::now() + caseTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (hasEnded(process)) {
            return Seen::ended;
        }
        const std::optional<std::string> systemCall = systemCallOf(process);
        if (!systemCall) {
            return Seen::unknowable;
        }
        if (isBlockedInOneOf(process, *systemCall, calls)) {
            return Seen::blocked;
        }
        std::this_thread::sleep_for(pollInterval);
    }
    ADD_FAILURE() << "the program was not seen waiting within " << caseTimeout.count() << " s";
    return Seen::ended;
}

void sayWineFailed(WineFailure failure, int rerun) {
    std::cout << "[ WINE     ] "
              << (failure == WineFailure::couldNotStart ? "wine could not start the program"
                                                        : "wine's loader crashed at exit")
              << ": running the case again, " << rerun << " of " << wineReruns << std::endl;
}

RunResult runAgainWhileWineFails(const std::function<RunResult()>& run, const RunResult& expected) {
    RunResult result = run();
    for (int rerun = 1; programIsForWindows() && rerun <= wineReruns; ++rerun) {
        const WineFailure failure = wineFailureIn(result, expected);
        if (failure == WineFailure::none) {
            break;
        }
        sayWineFailed(failure, rerun);
        result = run();
    }
    return result;
}

bool isRegistered(const std::string& name) {
    const testing::UnitTest& tests = *testing::UnitTest::GetInstance();
    const bool group = name.ends_with('*');
    const std::string_view wanted = group ? std::string_view(name).substr(0, name.size() - 1) : name;
    for (int suite = 0; suite < tests.total_test_suite_count(); ++suite) {
        const testing::TestSuite& cases = *tests.GetTestSuite(suite);
        for (int test = 0; test < cases.total_test_count(); ++test) {
            const std::string full = std::string(cases.name()) + "." + cases.GetTestInfo(test)->name();
            if (group ? full.starts_with(wanted) : full == wanted) {
                return true;
            }
        }
    }
    return false;
}

namespace {

// Fails, saying which, where a test named as left out or as one that may skip
// is none that GoogleTest holds: renamed, it would run where it cannot, or
// skip unnamed.
bool everyNameIsRegistered(const std::vector<TestNamed>& named) {
    bool all = true;
    for (const TestNamed& test : named) {
        if (!isRegistered(test.name)) {
            std::cerr << "harness: no test is named " << test.name << '\n';
            all = false;
        }
    }
    return all;
}

// Leaves the tests out of the run, whatever else the filter given selects.
void leaveOut(const std::vector<TestNamed>& tests) {
    std::string filter = GTEST_FLAG_GET(filter);
    char separator = filter.find('-') == std::string::npos ? '-' : ':';
    for (const TestNamed& test : tests) {
        filter += separator + test.name;
        separator = ':';
    }
    GTEST_FLAG_SET(filter, filter);
}

// A regular expression for the whole name alone.
std::string patternOf(std::string_view name) {
    std::string pattern;
    for (const char character : name) {
        if (std::string_view(R"(\.^$|()[]{}*+?)").find(character) != std::string_view::npos) {
            pattern += '\\';
        }
        pattern += character;
    }
    return pattern;
}

bool writeExpectedSkips(const std::vector<TestNamed>& maySkip, const std::string& path,
                        std::string_view prefix) {
    std::ofstream file(path);
    for (const TestNamed& test : maySkip) {
        file << patternOf(std::string(prefix) + test.name) << '\t' << test.why << '\n';
    }
    file.close();
    return !file.fail();
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::span<char*> arguments(argv, static_cast<std::size_t>(argc));
    arguments = arguments.subspan(1);
    constexpr std::string_view programOption = "--program=";
    constexpr std::string_view expectedSkipsOption = "--expected-skips=";
    constexpr std::string_view testPrefixOption = "--test-prefix=";
    std::string expectedSkips;
    std::string testPrefix;
    for (; !arguments.empty() && std::string_view(arguments.front()).starts_with("--");
         arguments = arguments.subspan(1)) {
        const std::string_view option = arguments.front();
        if (option.starts_with(programOption)) {
            program = option.substr(programOption.size());
        } else if (option.starts_with(expectedSkipsOption)) {
            expectedSkips = option.substr(expectedSkipsOption.size());
        } else if (option.starts_with(testPrefixOption)) {
            testPrefix = option.substr(testPrefixOption.size());
        } else if (option == "--print-plain-rows") {
            printPlainRows(std::cout);
            return std::cout.flush() ? 0 : 1;
        } else {
            std::cerr << "harness: unknown option " << option << '\n';
            return 1;
        }
    }
    wrapper.assign(arguments.begin(), arguments.end());
    const std::vector<TestNamed> leftOut = testsLeftOutHere();
    const std::vector<TestNamed> maySkip = testsThatMaySkipHere();
    if (!everyNameIsRegistered(leftOut) || !everyNameIsRegistered(maySkip)) {
        return 1;
    }
    if (!expectedSkips.empty()) {
        if (!writeExpectedSkips(maySkip, expectedSkips, testPrefix)) {
            std::cerr << "harness: cannot write " << expectedSkips << '\n';
            return 1;
        }
        return 0;
    }
    leaveOut(leftOut);
    // A program that stops reading must not kill the harness that feeds it.
    if (std::signal(SIGPIPE, SIG_IGN) == SIG_ERR) {
        std::perror("cannot ignore SIGPIPE");
        return 1;
    }
    return RUN_ALL_TESTS();
}
