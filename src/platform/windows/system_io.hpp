#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>

// The few calls in which systems differ, for Windows: the standard streams as
// handles, read and written with the system's own calls, in binary, and text
// made as a console program's standard streams make it there. Input ends at a
// Ctrl-Z, as a user types it in a console; each LF written goes out as CR LF.
// The C runtime's text mode would do both, but it turns CR LF into LF before
// the program sees it, so the count of bytes read ahead would no longer match
// the file, and it reports a reader that went away as an invalid argument.

using Channel = HANDLE;

inline Channel standardInput() { return ::GetStdHandle(STD_INPUT_HANDLE); }
inline Channel standardOutput() { return ::GetStdHandle(STD_OUTPUT_HANDLE); }
inline Channel standardErrors() { return ::GetStdHandle(STD_ERROR_HANDLE); }

// Why a call failed, kept from the moment it did.
struct SystemError {
    DWORD code;
};

// Must be called right after the failing call, before another can reset it.
inline SystemError lastSystemError() { return {::GetLastError()}; }

// The text in the code page, in the storage given. Characters with no match
// there come out as the code page's own stand-in.
inline std::string_view encodeIn(UINT codePage, std::wstring_view text, std::span<char> storage) {
    const int length =
        ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), storage.data(),
                              static_cast<int>(storage.size()), nullptr, nullptr);
    return {storage.data(), static_cast<std::size_t>(std::max(length, 0))};
}

// The code page in which whoever reads the handle shows its text: a console
// shows its output code page, and anything else is taken to read the
// system's ANSI one.
inline UINT codePageOfText(Channel handle) {
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) != FALSE ? ::GetConsoleOutputCP() : CP_ACP;
}

// The system's text for the error as one line, without the line end and full
// stop the system gives it. Kept in storage of its own, so that it can be
// told when memory is exhausted, until the next call.
inline std::string_view describe(SystemError error) {
    constexpr std::size_t longestText = 256;
    static std::array<wchar_t, longestText> wide{};
    // One character may take several bytes in a code page of many.
    static std::array<char, 4 * longestText> text{};
    constexpr DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    std::wstring_view message(wide.data(), ::FormatMessageW(flags, nullptr, error.code, 0, wide.data(),
                                                            static_cast<DWORD>(wide.size()), nullptr));
    while (!message.empty() &&
           std::wstring_view(L" \t\r\n.").find(message.back()) != std::wstring_view::npos) {
        message.remove_suffix(1);
    }
    if (!message.empty()) {
        return encodeIn(codePageOfText(standardErrors()), message, text);
    }
    constexpr std::string_view unknown = "system error ";
    unknown.copy(text.data(), unknown.size());
    const std::to_chars_result written =
        std::to_chars(text.data() + unknown.size(), text.data() + text.size(), error.code);
    return {text.data(), static_cast<std::size_t>(written.ptr - text.data())};
}

// Whether a write failed because the pipe's reader closed it: the program
// then ends quietly, as SIGPIPE ends it elsewhere. Which of these comes
// depends on how the reader went; wine gives both ERROR_NO_DATA and
// ERROR_PIPE_NOT_CONNECTED, in different cases.
inline bool isReaderGone(SystemError error) {
    return error.code == ERROR_NO_DATA || error.code == ERROR_BROKEN_PIPE ||
           error.code == ERROR_PIPE_NOT_CONNECTED;
}

// As much of size bytes as one call of the system can take.
inline DWORD sizeOfOneCall(std::size_t size) {
    return static_cast<DWORD>(std::min<std::size_t>(size, std::numeric_limits<DWORD>::max()));
}

// A pipe that its owner put in no-wait mode (PIPE_NOWAIT) answers at once:
// empty, a read fails with ERROR_NO_DATA; full, a write takes nothing. Such
// a pipe cannot be waited for, and its mode is shared with other processes,
// so it is never changed: the program pauses instead, a little longer each
// time up to a bound, as long as the pipe stays so.
class Pause {
public:
    // What sleeps: the system, but for tests that watch the pauses.
    using Sleeper = void (*)(DWORD milliseconds);
    static void systemSleep(DWORD milliseconds) { ::Sleep(milliseconds); }

    explicit Pause(Sleeper sleeper = systemSleep) : sleep(sleeper) {}

    void operator()() {
        sleep(milliseconds);
        milliseconds = std::min(2 * milliseconds, longestMilliseconds);
    }

private:
    static constexpr DWORD longestMilliseconds = 64;

    Sleeper sleep;
    DWORD milliseconds = 1;
};

// Writes all of size bytes as they are, going on after short writes; false,
// with the error for lastSystemError, when the handle fails.
inline bool writeBytes(Channel handle, const char* bytes, std::size_t size) {
    Pause pause;
    while (size > 0) {
        DWORD written = 0;
        const DWORD attempt = sizeOfOneCall(size);
        if (::WriteFile(handle, bytes, attempt, &written, nullptr) == FALSE) {
            return false;
        }
        if (written == 0) {
            pause(); // a full pipe in no-wait mode
        } else {
            pause = Pause();
        }
        bytes += written;
        size -= written;
    }
    return true;
}

// Writes text with each LF as CR LF, a piece at a time through storage of its
// own; false, with the error for lastSystemError, when the handle fails.
inline bool writeText(Channel handle, const char* text, std::size_t size) {
    constexpr std::size_t pieceSize = 4096;
    std::array<char, pieceSize> piece; // NOLINT(cppcoreguidelines-pro-type-member-init): filled before use
    while (size > 0) {
        std::size_t taken = 0;
        std::size_t length = 0;
        // Room is left for the two bytes an LF becomes. The piece is indexed,
        // not walked by a pointer, so that the library's assertions see an
        // index past its end.
        // NOLINTBEGIN(cppcoreguidelines-pro-bounds-constant-array-index)
        for (; taken < size && length + 2 <= piece.size(); ++taken) {
            if (text[taken] == '\n') {
                piece[length++] = '\r';
            }
            piece[length++] = text[taken];
        }
        // NOLINTEND(cppcoreguidelines-pro-bounds-constant-array-index)
        if (!writeBytes(handle, piece.data(), length)) {
            return false;
        }
        text += taken;
        size -= taken;
    }
    return true;
}

// A byte source over a handle, ending at the first Ctrl-Z. Each call takes
// whatever the handle has ready, up to size bytes, so a pipe fed by hand is
// read as soon as anything arrives. Gives the count, 0 at the end, or -1 with
// the error for lastSystemError.
class ChannelSource {
public:
    explicit ChannelSource(Channel channel, Pause::Sleeper sleeper = Pause::systemSleep)
        : handle(channel), sleep(sleeper) {}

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
    // mode to have some.
    std::ptrdiff_t readSome(char* buffer, std::size_t size) const {
        Pause pause(sleep);
        for (;;) {
            DWORD count = 0;
            const bool read = ::ReadFile(handle, buffer, sizeOfOneCall(size), &count, nullptr) != FALSE;
            // A message longer than the buffer fails the read, yet gives what
            // fits: the rest comes with the next.
            if (read || ::GetLastError() == ERROR_MORE_DATA) {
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
    std::size_t withheld = 0; // from the Ctrl-Z on, read and never handed out
};
