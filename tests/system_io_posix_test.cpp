#include "channel_stream_buffer.hpp"
#include "system_io.hpp"

#include "fill_pipe.hpp"
#include "many_lines.hpp"
#include "temporary_file.hpp"

#include <gtest/gtest.h>

#include "row_name.hpp"
#include "system_calls.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

std::string drain(int descriptor) {
    std::string text;
    std::array<char, 1000> chunk{};
    ssize_t count = 0;
    while ((count = ::read(descriptor, chunk.data(), chunk.size())) > 0) {
        text.append(chunk.data(), static_cast<std::size_t>(count));
    }
    return text;
}

// The tests that start a thread are left out of the WebAssembly build, which
// without shared memory cannot start one.
#ifndef __EMSCRIPTEN__
// A non-blocking pipe fills at once, and takes part of a large write when it
// has some room: every byte must still arrive, in order, whenever the reader
// gets to it.
TEST(WriteBytes, WaitsOutAFullNonBlockingPipeAndGoesOnAfterShortWrites) {
    std::array<int, 2> ends{-1, -1};
    ASSERT_EQ(::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK), 0);
    ASSERT_EQ(::fcntl(ends[0], F_SETFL, 0), 0); // NOLINT(*-vararg): POSIX fcntl; the reader blocks
    const std::string text = manyLines();
    std::string received;
    std::thread reader([&] { received = drain(ends[0]); });
    EXPECT_TRUE(writeBytes(ends[1], text.data(), text.size())) << std::strerror(errno);
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    EXPECT_EQ(received.size(), text.size());
    EXPECT_TRUE(received == text);
}
#endif

TEST(WriteBytes, FailsWithTheSystemsReason) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC); // NOLINT(*-vararg): POSIX open
    ASSERT_GE(full, 0);
    EXPECT_FALSE(writeBytes(full, "x\n", 2));
    EXPECT_EQ(lastSystemError().code, ENOSPC);
    ::close(full);
}

// What goes through the stream reaches the descriptor only when the buffer is
// full or the stream is flushed, and all of it then, in order.
TEST(ChannelStreamBuffer, WritesWhenFullAndWhenFlushed) {
    const File file = temporaryFile();
    const int descriptor = ::fileno(file.get());
    ChannelStreamBuffer buffer(descriptor);
    std::ostream out(&buffer);
    out << "held\n";
    EXPECT_EQ(::lseek(descriptor, 0, SEEK_CUR), 0) << "written before a flush";
    const std::string text = manyLines();
    out << text;
    EXPECT_GT(::lseek(descriptor, 0, SEEK_CUR), 0) << "a full buffer was not written";
    out.flush();
    EXPECT_TRUE(out.good());
    ASSERT_EQ(::lseek(descriptor, 0, SEEK_SET), 0);
    EXPECT_TRUE(drain(descriptor) == "held\n" + text);
}

TEST(ChannelStreamBuffer, FailsTheStreamWithTheSystemsReason) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC); // NOLINT(*-vararg): POSIX open
    ASSERT_GE(full, 0);
    ChannelStreamBuffer buffer(full);
    std::ostream out(&buffer);
    EXPECT_FALSE(buffer.failure());
    out << "Stack [ 0 ]= 1" << std::endl;
    EXPECT_TRUE(out.bad());
    ASSERT_TRUE(buffer.failure());
    EXPECT_EQ(buffer.failure()->code, ENOSPC);
    ::close(full);
}

// More than the buffer holds is written without a flush as soon as the
// buffer is full, and a failure then fails the stream at once.
TEST(ChannelStreamBuffer, FailsTheStreamWhenAFullBufferCannotBeWritten) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC); // NOLINT(*-vararg): POSIX open
    ASSERT_GE(full, 0);
    ChannelStreamBuffer buffer(full);
    std::ostream out(&buffer);
    out << std::string(5000, 'x');
    EXPECT_TRUE(out.bad());
    ASSERT_TRUE(buffer.failure());
    EXPECT_EQ(buffer.failure()->code, ENOSPC);
    ::close(full);
}

// A pipe or a socket is read as it fills, a little at a time, at most the
// 16 KiB that the manual gives as all that such input loses after the tenth
// value, where a file is read as far as the buffer holds. The pipes of
// Emscripten's own file system are not FIFOs to fstat, and the WebAssembly
// program reads whatever Node.js gives.
TEST(ChannelSource, ReadsAPipeOrASocketAtMostSixteenKiBAtATimeAndAFileWhole) {
    constexpr std::ptrdiff_t manualsLargestRead = 16384;
    constexpr std::size_t written = 4 * manualsLargestRead;
    const std::string text(written, ' ');
    std::vector<char> buffer(4 * written);
#ifndef __EMSCRIPTEN__
    std::array<int, 2> pipeEnds{-1, -1};
    ASSERT_EQ(::pipe2(pipeEnds.data(), O_CLOEXEC), 0);
    std::array<int, 2> socketEnds{-1, -1};
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, socketEnds.data()), 0);
    for (const auto& [name, ends] : {std::pair{"a pipe", pipeEnds}, std::pair{"a socket", socketEnds}}) {
        ASSERT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(written)) << name;
        ChannelSource source(ends[0]);
        EXPECT_EQ(source(buffer.data(), buffer.size()), manualsLargestRead) << name;
        ::close(ends[0]);
        ::close(ends[1]);
    }
#endif

    const File file = temporaryFile(text);
    ChannelSource fileSource(::fileno(file.get()));
    EXPECT_EQ(fileSource(buffer.data(), buffer.size()), static_cast<std::ptrdiff_t>(written));
}

#ifndef __EMSCRIPTEN__ // as above: these tests start threads
// The system call a thread of this process is blocked in, -1 while it runs,
// or nothing where the system does not show it.
std::optional<long> systemCallOf(pid_t thread) {
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    std::string word;
    if (!(file >> word)) {
        return std::nullopt;
    }
    return word == "running" ? -1 : std::stol(word);
}

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the handler's count
std::atomic<int> interruptions{0};

// A handler installed without SA_RESTART, as a parent or a program that uses
// the stack may install one: a blocking call that the signal meets then fails
// with EINTR instead of going on.
class InterruptingHandler {
public:
    static constexpr int signal = SIGALRM;

    InterruptingHandler() {
        struct sigaction handler {};
        handler.sa_handler = [](int /*signal*/) { interruptions.fetch_add(1); };
        ::sigemptyset(&handler.sa_mask);
        EXPECT_EQ(::sigaction(signal, &handler, &previous), 0) << std::strerror(errno);
    }
    ~InterruptingHandler() { ::sigaction(signal, &previous, nullptr); }
    InterruptingHandler(const InterruptingHandler&) = delete;
    InterruptingHandler& operator=(const InterruptingHandler&) = delete;
    InterruptingHandler(InterruptingHandler&&) = delete;
    InterruptingHandler& operator=(InterruptingHandler&&) = delete;

private:
    struct sigaction previous {};
};

// A call made on a thread of its own, which can be watched and interrupted.
class CallOnAThread {
public:
    explicit CallOnAThread(std::function<bool()> call)
        : thread([this, call = std::move(call)] {
              id = ::gettid();
              result = call();
              returned = true;
          }) {}
    ~CallOnAThread() {
        if (thread.joinable()) {
            thread.join();
        }
    }
    CallOnAThread(const CallOnAThread&) = delete;
    CallOnAThread& operator=(const CallOnAThread&) = delete;
    CallOnAThread(CallOnAThread&&) = delete;
    CallOnAThread& operator=(CallOnAThread&&) = delete;

    enum class Seen { blocked, returned, unknowable };

    // Waits until the call is blocked in one of the system calls, or has returned.
    [[nodiscard]] Seen awaitBlockedIn(const std::vector<long>& calls) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (returned) {
                return Seen::returned;
            }
            if (const pid_t watched = id; watched != 0) {
                const std::optional<long> call = systemCallOf(watched);
                if (!call) {
                    return Seen::unknowable;
                }
                if (std::find(calls.begin(), calls.end(), *call) != calls.end()) {
                    return Seen::blocked;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "the call was not seen blocked within 60 s";
        return Seen::returned;
    }

    // Sends the signal to the call's thread, waits until its handler has
    // run, and then until the call is blocked again or has returned.
    [[nodiscard]] Seen interruptAndAwaitBlockedIn(int interruptionsBefore, const std::vector<long>& calls) {
        ::pthread_kill(thread.native_handle(), InterruptingHandler::signal);
        while (interruptions == interruptionsBefore) {
            std::this_thread::yield();
        }
        return awaitBlockedIn(calls);
    }

    // What the call gave, once it has returned.
    bool join() {
        thread.join();
        return result;
    }

private:
    std::atomic<pid_t> id{0};
    std::atomic<bool> returned{false};
    bool result = false;
    std::thread thread; // last, so that all the above is there when it starts
};

// Reads from a blocking descriptor until size bytes have come or the writer has closed it.
std::string readExactly(int descriptor, std::size_t size) {
    std::string text(size, '\0');
    std::size_t received = 0;
    while (received < size) {
        const ssize_t count = ::read(descriptor, text.data() + received, size - received);
        if (count <= 0) {
            break;
        }
        received += static_cast<std::size_t>(count);
    }
    text.resize(received);
    return text;
}

struct InterruptionCase {
    const char* name;
    bool reads;       // reads an empty pipe, or else writes to a full one
    bool nonBlocking; // the pipe is non-blocking, so the call waits in poll
};

void PrintTo(const InterruptionCase& row, std::ostream* out) { *out << row.name; }

// A pipe on whose one end a call blocks: empty for a read, full for a write.
// The test keeps the other end, which blocks.
class BlockingPipe {
public:
    explicit BlockingPipe(const InterruptionCase& row) : reads(row.reads) {
        std::array<int, 2> ends{-1, -1};
        EXPECT_EQ(::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK), 0) << std::strerror(errno);
        callsEnd = reads ? ends[0] : ends[1];
        testsEnd = reads ? ends[1] : ends[0];
        if (!reads) {
            filler = fillPipe(callsEnd);
        }
        EXPECT_EQ(::fcntl(testsEnd, F_SETFL, 0), 0); // NOLINT(*-vararg): POSIX fcntl
        if (!row.nonBlocking) {
            EXPECT_EQ(::fcntl(callsEnd, F_SETFL, 0), 0); // NOLINT(*-vararg)
        }
    }
    ~BlockingPipe() {
        ::close(callsEnd);
        ::close(testsEnd);
    }
    BlockingPipe(const BlockingPipe&) = delete;
    BlockingPipe& operator=(const BlockingPipe&) = delete;
    BlockingPipe(BlockingPipe&&) = delete;
    BlockingPipe& operator=(BlockingPipe&&) = delete;

    [[nodiscard]] int endOfTheCall() const { return callsEnd; }

    // Gives the call what it waits for: the bytes it reads, or room to write.
    [[nodiscard]] bool letTheCallGoOn(std::string_view bytes) const {
        if (reads) {
            return ::write(testsEnd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        }
        return readExactly(testsEnd, filler.size()) == filler;
    }

    // What the call wrote after the filler, once it is done writing.
    std::string writtenByTheCall() {
        ::close(callsEnd);
        callsEnd = -1;
        return drain(testsEnd);
    }

private:
    bool reads;
    int callsEnd = -1;
    int testsEnd = -1;
    std::string filler; // what stood in the pipe before the call wrote
};

// The system calls that the call under test blocks in.
std::vector<long> callsBlockingIn(const InterruptionCase& row) {
    if (row.nonBlocking) {
        return {pollCalls.begin(), pollCalls.end()};
    }
    return {row.reads ? readCall : writeCall};
}

// Reads once from the source into text; false when nothing was read.
bool readOnce(ChannelSource& source, std::string& text) {
    std::array<char, 64> buffer{};
    const std::ptrdiff_t count = source(buffer.data(), buffer.size());
    text.assign(buffer.data(), static_cast<std::size_t>(std::max<std::ptrdiff_t>(count, 0)));
    return count > 0;
}

void expectInterruptedOnceAndMadeAgain(CallOnAThread::Seen seen, CallOnAThread::Seen seenOnceInterrupted,
                                       int interruptionCount) {
    EXPECT_EQ(seen, CallOnAThread::Seen::blocked);
    EXPECT_EQ(seenOnceInterrupted, CallOnAThread::Seen::blocked) << "the interrupted call gave up";
    EXPECT_EQ(interruptionCount, 1);
}

class Interrupted : public testing::TestWithParam<InterruptionCase> {};

// Interrupted while blocked, the call is made again, and gives the bytes
// that came after the signal as if nothing had happened.
TEST_P(Interrupted, CallIsMadeAgainAndGoesOn) {
    const InterruptionCase& row = GetParam();
    BlockingPipe pipe(row);
    const InterruptingHandler handler;
    const int before = interruptions;
    const std::string_view message = "Stack [ 0 ]= 1\n";
    std::string read;
    ChannelSource source(pipe.endOfTheCall());
    CallOnAThread call([&] {
        return row.reads ? readOnce(source, read)
                         : writeBytes(pipe.endOfTheCall(), message.data(), message.size());
    });
    const std::vector<long> calls = callsBlockingIn(row);
    const CallOnAThread::Seen seen = call.awaitBlockedIn(calls);
    const CallOnAThread::Seen seenOnceInterrupted =
        seen == CallOnAThread::Seen::blocked ? call.interruptAndAwaitBlockedIn(before, calls) : seen;
    // Whatever was seen, the call is let go.
    EXPECT_TRUE(pipe.letTheCallGoOn(message));
    EXPECT_TRUE(call.join()) << std::strerror(errno);
    EXPECT_EQ(row.reads ? read : pipe.writtenByTheCall(), message);
    if (seen == CallOnAThread::Seen::unknowable) {
        GTEST_SKIP() << "/proc/self/task/TID/syscall cannot be read here, so the call cannot be seen blocked";
    }
    expectInterruptedOnceAndMadeAgain(seen, seenOnceInterrupted, interruptions - before);
}

INSTANTIATE_TEST_SUITE_P(SystemCalls, Interrupted,
                         testing::Values(InterruptionCase{"read_of_an_empty_pipe", true, false},
                                         InterruptionCase{"wait_for_an_empty_non_blocking_pipe", true, true},
                                         InterruptionCase{"write_to_a_full_pipe", false, false},
                                         InterruptionCase{"wait_for_a_full_non_blocking_pipe", false, true}),
                         RowName());
#endif

// Where an emulator runs the tests, the tests must see the target's machine:
// this machine runs i686 code itself, so an emulator setting that was lost
// would go unseen.
TEST(TargetMachine, IsTheMachineTheTestsRunOn) {
    utsname system{};
    ASSERT_EQ(::uname(&system), 0) << std::strerror(errno);
    EXPECT_EQ(std::string_view(static_cast<const char*>(system.machine)), STACK_ARRAY_TARGET_MACHINE);
}

} // namespace
