#pragma once

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>

// The few calls in which systems differ, for POSIX: the standard streams as
// descriptors, read and written as they are handed over. A parent may have
// left O_NONBLOCK set on a pipe it shares with the program; the flag belongs
// to the open file description, which other processes share, so it is never
// changed here. A call that would block waits for the descriptor with poll
// instead.

using Channel = int;

inline Channel standardInput() { return STDIN_FILENO; }
inline Channel standardOutput() { return STDOUT_FILENO; }
inline Channel standardErrors() { return STDERR_FILENO; }

// Why a call failed, kept from the moment it did.
struct SystemError {
    int code;
};

// Must be called right after the failing call, before anything can reset errno.
inline SystemError lastSystemError() { return {errno}; }

inline std::string_view describe(SystemError error) {
    return std::strerror(error.code); // NOLINT(concurrency-mt-unsafe): one thread
}

// A reader that went away ends the program by SIGPIPE before write returns;
// one that ignores SIGPIPE has asked to hear of EPIPE like any other failure.
// Under Node.js, which ignores SIGPIPE for every program it runs, EPIPE is
// that reader gone, and the program ends as quietly as SIGPIPE would end it.
#ifdef __EMSCRIPTEN__
inline bool isReaderGone(SystemError error) { return error.code == EPIPE; }
#else
inline bool isReaderGone(SystemError /*error*/) { return false; }
#endif

#ifdef __EMSCRIPTEN__
// Under Node.js a program cannot wait for a descriptor: Emscripten's poll
// knows nothing of the process's real ones. A call that would block is made
// again after a pause too short for a person typing to notice; Atomics.wait
// sleeps, for 10 ms, without spinning, as Node.js allows on its main thread.
inline bool awaitDescriptor(Channel /*descriptor*/, short /*events*/) {
    EM_ASM({ Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 10); });
    return true;
}
#else
// Waits until the descriptor is ready for events; false, with errno, when it
// cannot be waited for.
inline bool awaitDescriptor(Channel descriptor, short events) {
    pollfd ready{descriptor, events, 0};
    for (;;) {
        if (::poll(&ready, 1, -1) >= 0) {
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}
#endif

// Whether a call on the descriptor that just failed, with errno, is to be
// made again: it was interrupted, or it would have blocked and the
// descriptor is now ready for events.
inline bool mayRetry(Channel descriptor, short events) {
    const bool wouldBlock = errno == EAGAIN || errno == EWOULDBLOCK;
    return errno == EINTR || (wouldBlock && awaitDescriptor(descriptor, events));
}

// Writes all of size bytes as they are, going on after short writes; false,
// with the error for lastSystemError, when the descriptor fails. A write that
// takes nothing of a request for something will take nothing the next time
// either: it fails as a full device does, rather than trying forever.
inline bool writeBytes(Channel descriptor, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t count = ::write(descriptor, bytes, size);
        if (count > 0) {
            bytes += count;
            size -= static_cast<std::size_t>(count);
        } else if (count == 0) {
            errno = ENOSPC;
            return false;
        } else if (!mayRetry(descriptor, POLLOUT)) {
            return false;
        }
    }
    return true;
}

// Writes text: on POSIX its bytes as they are.
inline bool writeText(Channel descriptor, const char* text, std::size_t size) {
    return writeBytes(descriptor, text, size);
}

// Writes a line of text that describe's reasons are part of: on POSIX, text.
inline bool writeDiagnostic(Channel descriptor, const char* text, std::size_t size) {
    return writeText(descriptor, text, size);
}

// A byte source over a descriptor. Each call takes whatever the descriptor
// has ready, up to size bytes, so a pipe fed by hand is read as soon as
// anything arrives. Gives the count, 0 at the end, or -1 with the error for
// lastSystemError.
class ChannelSource {
public:
    // What one read of a pipe or a socket takes at most. Through them the
    // hand-over from the writer sets the speed, and small reads keep the two
    // at work together; a file is read as far as the buffer holds.
    static constexpr std::size_t pipeReadSize = std::size_t{16} << 10U;

    explicit ChannelSource(Channel descriptor)
        : fd(descriptor), largestRead(isPipeOrSocket(descriptor) ? pipeReadSize : ~std::size_t{0}) {}

    // Not const, as on every system: another system's source keeps state.
    // NOLINTNEXTLINE(readability-make-member-function-const)
    std::ptrdiff_t operator()(char* buffer, std::size_t size) {
        size = std::min(size, largestRead);
        for (;;) {
            const ssize_t count = ::read(fd, buffer, size);
            if (count >= 0) {
                return count;
            }
            if (!mayRetry(fd, POLLIN)) {
                return -1;
            }
        }
    }

    // Moves a seekable input back over the bytes read but not used, so that
    // whoever reads it next starts just after the last of those used. A pipe
    // cannot take them back, and is left as it is.
    void giveBack(std::size_t unused) const {
        if (unused > 0) {
            static_cast<void>(::lseek(fd, -static_cast<off_t>(unused), SEEK_CUR));
        }
    }

private:
    // The pipe itself is never changed: its size is shared with whoever else
    // holds it. A descriptor that cannot be looked at is read as a file.
    static bool isPipeOrSocket(Channel descriptor) {
        struct stat status {};
        return ::fstat(descriptor, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
    }

    Channel fd;
    std::size_t largestRead;
};
