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

// The system's text for the error as one line, without the line end and full
// stop the system gives it. Kept in storage of its own, so that it can be
// told when memory is exhausted, until the next call.
inline std::string_view describe(SystemError error) {
    static std::array<char, 256> text{};
    constexpr DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    std::size_t length = ::FormatMessageA(flags, nullptr, error.code, 0, text.data(),
                                          static_cast<DWORD>(text.size()), nullptr);
    while (length > 0 && std::strchr(" \t\r\n.", text[length - 1]) != nullptr) {
        --length;
    }
    if (length == 0) {
        constexpr std::string_view unknown = "system error ";
        unknown.copy(text.data(), unknown.size());
        const std::to_chars_result written =
            std::to_chars(text.data() + unknown.size(), text.data() + text.size(), error.code);
        length = static_cast<std::size_t>(written.ptr - text.data());
    }
    return {text.data(), length};
}

// Whether a write failed because the pipe's reader closed it: the program
// then ends quietly, as SIGPIPE ends it elsewhere. Wine gives a pipe with no
// reader left the last of these.
inline bool isReaderGone(SystemError error) {
    return error.code == ERROR_NO_DATA || error.code == ERROR_BROKEN_PIPE ||
           error.code == ERROR_PIPE_NOT_CONNECTED;
}

// As much of size bytes as one call of the system can take.
inline DWORD sizeOfOneCall(std::size_t size) {
    return static_cast<DWORD>(std::min<std::size_t>(size, std::numeric_limits<DWORD>::max()));
}

// Writes all of size bytes to the handle, going on after short writes; false,
// with the error for lastSystemError, when the handle fails.
inline bool writeWhole(Channel handle, const char* bytes, std::size_t size) {
    while (size > 0) {
        DWORD written = 0;
        const DWORD attempt = sizeOfOneCall(size);
        if (::WriteFile(handle, bytes, attempt, &written, nullptr) == FALSE) {
            return false;
        }
        bytes += written;
        size -= written;
    }
    return true;
}

// Writes the text with each LF as CR LF, a piece at a time through storage of
// its own; false, with the error for lastSystemError, when the handle fails.
inline bool writeAll(Channel handle, const char* text, std::size_t size) {
    constexpr std::size_t pieceSize = 4096;
    std::array<char, pieceSize> piece; // NOLINT(cppcoreguidelines-pro-type-member-init): filled before use
    while (size > 0) {
        std::size_t taken = 0;
        std::size_t length = 0;
        // Room is left for the two bytes an LF becomes.
        for (; taken < size && length + 2 <= piece.size(); ++taken) {
            if (text[taken] == '\n') {
                piece[length++] = '\r';
            }
            piece[length++] = text[taken];
        }
        if (!writeWhole(handle, piece.data(), length)) {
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
    explicit ChannelSource(Channel channel) : handle(channel) {}

    std::ptrdiff_t operator()(char* buffer, std::size_t size) {
        if (sawControlZ()) {
            return 0;
        }
        DWORD count = 0;
        const DWORD attempt = sizeOfOneCall(size);
        if (::ReadFile(handle, buffer, attempt, &count, nullptr) == FALSE) {
            // A pipe whose writer has closed it has come to its end.
            return ::GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
        }
        const char* const controlZ = static_cast<const char*>(std::memchr(buffer, endOfTextMark, count));
        if (controlZ == nullptr) {
            return count;
        }
        const auto kept = static_cast<std::size_t>(controlZ - buffer);
        withheld = count - kept;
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

    // The Ctrl-Z itself is among the bytes withheld.
    [[nodiscard]] bool sawControlZ() const { return withheld > 0; }

    Channel handle;
    std::size_t withheld = 0; // from the Ctrl-Z on, read and never handed out
};
