#pragma once

#include "handles.hpp"
#include "pause.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

// A byte source over a handle, ending at the first Ctrl-Z. Each call takes
// whatever the handle has ready, up to size bytes, so a pipe fed by hand is
// read as soon as anything arrives. Gives the count, 0 at the end, or -1 with
// the error for lastSystemError.
class ChannelSource {
public:
    // What one read of a console takes at most, as a pipe is read elsewhere:
    // a console's reads come from a heap of 64 KB that the whole console
    // shares, where a larger read can fail for want of room.
    static constexpr std::size_t consoleReadSize = std::size_t{16} << 10U;

    explicit ChannelSource(Channel channel, Pause::Sleeper sleeper = Pause::systemSleep)
        : handle(channel), sleep(sleeper), readsPipe(isPipe(channel)),
          largestRead(isConsole(channel) ? consoleReadSize : ~std::size_t{0}) {}

    std::ptrdiff_t operator()(char* buffer, std::size_t size) {
        if (sawControlZ()) {
            return 0;
        }
        const std::ptrdiff_t count = readSome(buffer, size);
        if (count <= 0) {
            return count;
        }
        const auto read = static_cast<std::size_t>(count);
        const char* const controlZ = static_cast<const char*>(std::memchr(buffer, endOfTextMark, read));
        if (controlZ == nullptr) {
            return count;
        }
        const auto kept = static_cast<std::size_t>(controlZ - buffer);
        withheld = read - kept;
        return static_cast<std::ptrdiff_t>(kept);
    }

    // Moves a file back over the bytes read but not used, those after a
    // Ctrl-Z among them, so that whoever reads it next starts just after the
    // last of those used. A pipe or console cannot take them back.
    void giveBack(std::size_t unused) const {
        const std::size_t total = unused + withheld;
        if (total > 0 && ::GetFileType(handle) == FILE_TYPE_DISK) {
            LARGE_INTEGER move{};
            move.QuadPart = -static_cast<LONGLONG>(total);
            static_cast<void>(::SetFilePointerEx(handle, move, nullptr, FILE_CURRENT));
        }
    }

private:
    static constexpr char endOfTextMark = '\x1a'; // Ctrl-Z

    // One read of the bytes the handle has, waiting for a pipe in no-wait
    // mode to have some. A pipe ends with ERROR_BROKEN_PIPE; a read of it
    // that gives nothing is an empty message its writer sent, and the input
    // goes on after it.
    std::ptrdiff_t readSome(char* buffer, std::size_t size) const {
        Pause pause(sleep);
        for (;;) {
            DWORD count = 0;
            if (::ReadFile(handle, buffer, sizeOfOneCall(std::min(size, largestRead)), &count, nullptr) !=
                FALSE) {
                if (count > 0 || !readsPipe) {
                    return count;
                }
                continue;
            }
            // A message longer than the buffer fails the read, yet gives what
            // fits: the rest comes with the next.
            if (::GetLastError() == ERROR_MORE_DATA) {
                return count;
            }
            if (::GetLastError() != ERROR_NO_DATA || !awaitBytes(pause)) {
                return endOrFailure();
            }
        }
    }

    // Pauses until an empty pipe in no-wait mode has bytes to read; false,
    // with the error, when it cannot be looked at.
    bool awaitBytes(Pause& pause) const {
        DWORD available = 0;
        while (::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) != FALSE) {
            if (available > 0) {
                return true;
            }
            pause();
        }
        return false;
    }

    // What the last failed call on the handle means: the end of the input
    // when the writer closed the pipe or its server disconnected it, 0, and
    // otherwise a failure, -1, with the error for lastSystemError.
    static std::ptrdiff_t endOrFailure() {
        const DWORD error = ::GetLastError();
        return error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ? 0 : -1;
    }

    // The Ctrl-Z itself is among the bytes withheld.
    [[nodiscard]] bool sawControlZ() const { return withheld > 0; }

    Channel handle;
    Pause::Sleeper sleep;
    bool readsPipe;
    std::size_t largestRead;
    std::size_t withheld = 0; // from the Ctrl-Z on, read and never handed out
};
