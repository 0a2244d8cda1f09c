#pragma once

#include "handles.hpp"
#include "pause.hpp"

#include <array>
#include <cstddef>

// Writes all of size bytes through a call of the system's kind, going on
// after short writes; false when the call fails. In no-wait mode a pipe
// without room for the whole of a message takes none of it, and says so as
// a success: one too large for the pipe's whole buffer would never go. So a
// write that takes nothing is tried again with half as much, down to one
// byte, and only a single byte refused means the pipe is full: it is then
// waited out. The next write that takes something starts whole again.
// write(bytes, size, written) is WriteFile's shape.
template <typename WriteCall>
bool writeInPieces(WriteCall write, const char* bytes, std::size_t size, Pause pause = Pause()) {
    const Pause firstPause = pause;
    DWORD piece = sizeOfOneCall(size);
    while (size > 0) {
        DWORD written = 0;
        if (!write(bytes, piece, written)) {
            return false;
        }
        if (written > 0) {
            bytes += written;
            size -= written;
            piece = sizeOfOneCall(size);
            pause = firstPause;
        } else if (piece > 1) {
            piece /= 2;
        } else {
            pause();
        }
    }
    return true;
}

// Writes all of size bytes as they are; false, with the error for
// lastSystemError, when the handle fails.
inline bool writeBytes(Channel handle, const char* bytes, std::size_t size) {
    return writeInPieces(
        [handle](const char* piece, DWORD pieceSize, DWORD& written) {
            return ::WriteFile(handle, piece, pieceSize, &written, nullptr) != FALSE;
        },
        bytes, size);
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
