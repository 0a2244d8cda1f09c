#pragma once

#include "win32.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>

// The standard streams as handles, and what their failures mean.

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

// Whether a write failed because the pipe's reader closed it: the program
// then ends quietly, as SIGPIPE ends it elsewhere. Which of these comes
// depends on how the reader went; wine gives both ERROR_NO_DATA and
// ERROR_PIPE_NOT_CONNECTED, in different cases.
inline bool isReaderGone(SystemError error) {
    return error.code == ERROR_NO_DATA || error.code == ERROR_BROKEN_PIPE ||
           error.code == ERROR_PIPE_NOT_CONNECTED;
}

// Whether the handle is a pipe, named or anonymous. A socket is of the pipe
// file type too, but it is not a named pipe, whose information it lacks.
inline bool isPipe(Channel handle) {
    return ::GetNamedPipeInfo(handle, nullptr, nullptr, nullptr, nullptr) != FALSE;
}

// Whether the handle is a console's, which shows text rather than keeping bytes.
inline bool isConsole(Channel handle) {
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) != FALSE;
}

// As much of size bytes as one call of the system can take.
inline DWORD sizeOfOneCall(std::size_t size) {
    return static_cast<DWORD>(std::min<std::size_t>(size, std::numeric_limits<DWORD>::max()));
}
