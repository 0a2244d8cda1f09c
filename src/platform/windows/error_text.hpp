#pragma once

#include "handles.hpp"
#include "text_output.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <span>
#include <string_view>

// The text of errors: the system's own, in the language it speaks, made one
// line and written so that whoever reads it sees every character.

// The text in the code page, in the storage given; empty when it cannot be
// converted. Characters with no match there come out as the code page's own
// stand-in.
inline std::string_view encodeIn(UINT codePage, std::wstring_view text, std::span<char> storage) {
    const int length =
        ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), storage.data(),
                              static_cast<int>(storage.size()), nullptr, nullptr);
    return {storage.data(), static_cast<std::size_t>(std::max(length, 0))};
}

// The code page in which the program gives text for the handle: UTF-8 for a
// console, to which writeDiagnostic writes UTF-16 made from it, and for
// anything else the system's ANSI one, which is what is taken to read it.
inline UINT codePageOfText(Channel handle) { return isConsole(handle) ? CP_UTF8 : CP_ACP; }

// The system's message as the reason a diagnostic gives, in the code page:
// one line, its breaks and runs of white space each one space, without the
// line end and full stop the system gives it. The error's number stands in
// when there is no text, or none that the code page can hold. The message's
// own storage is used as it is folded.
inline std::string_view reasonFrom(std::span<wchar_t> message, SystemError error, UINT codePage,
                                   std::span<char> storage) {
    std::size_t length = 0;
    for (const wchar_t character : message) {
        const bool blank = std::wstring_view(L" \t\r\n").find(character) != std::wstring_view::npos;
        if (!blank) {
            message[length++] = character;
        } else if (length > 0 && message[length - 1] != L' ') {
            message[length++] = L' ';
        }
    }
    std::wstring_view line(message.data(), length);
    while (!line.empty() && (line.back() == L' ' || line.back() == L'.')) {
        line.remove_suffix(1);
    }
    if (const std::string_view text = encodeIn(codePage, line, storage); !text.empty()) {
        return text;
    }
    constexpr std::string_view unknown = "system error ";
    unknown.copy(storage.data(), unknown.size());
    const std::to_chars_result written =
        std::to_chars(storage.data() + unknown.size(), storage.data() + storage.size(), error.code);
    return {storage.data(), static_cast<std::size_t>(written.ptr - storage.data())};
}

// How many UTF-16 units of the text fit in room units, cut between two
// characters: never between the two halves of a surrogate pair.
inline std::size_t unitsThatFit(std::wstring_view text, std::size_t room) {
    if (text.size() <= room) {
        return text.size();
    }
    return room > 0 && IS_HIGH_SURROGATE(text[room - 1]) ? room - 1 : room;
}

// The system's message for the error, in the storage given, cut to fit it
// between two characters; empty when the system has none.
inline std::wstring_view systemMessage(DWORD code, std::span<wchar_t> storage) {
    constexpr DWORD flags =
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK;
    const DWORD length = ::FormatMessageW(flags, nullptr, code, 0, storage.data(),
                                          static_cast<DWORD>(storage.size()), nullptr);
    if (length > 0 || ::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        return {storage.data(), length};
    }
    // Longer than the storage: the system lends a buffer, when it has memory
    // for one, and the message's start is kept.
    wchar_t* whole = nullptr;
    const DWORD wholeLength =
        ::FormatMessageW(flags | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, code, 0,
                         reinterpret_cast<wchar_t*>(&whole), // NOLINT(*-reinterpret-cast): the call's own way
                         0, nullptr);
    const std::size_t kept = unitsThatFit({whole, wholeLength}, storage.size());
    std::copy_n(whole, kept, storage.data());
    ::LocalFree(whole);
    return {storage.data(), kept};
}

// The system's text for the error as one line, in the code page of the
// standard error. Kept in storage of its own, so that it can be told when
// memory is exhausted, until the next call.
inline std::string_view describe(SystemError error) {
    constexpr std::size_t longestMessage = 256;
    static std::array<wchar_t, longestMessage> message{};
    // One character may take several bytes in a code page of many.
    static std::array<char, 4 * longestMessage> text{};
    const std::wstring_view found = systemMessage(error.code, message);
    return reasonFrom({message.data(), found.size()}, error, codePageOfText(standardErrors()), text);
}

// Text in UTF-8 in UTF-16, as a console is given it, in storage at least as
// long as the text. A console shows an LF as a line's end.
inline std::wstring_view consoleTextOf(std::string_view text, std::span<wchar_t> storage) {
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                             storage.data(), static_cast<int>(storage.size()));
    return {storage.data(), static_cast<std::size_t>(std::max(length, 0))};
}

// Writes a line of text given in the handle's codePageOfText; false, with
// the error for lastSystemError, when the handle fails. A console is written
// in UTF-16, in which it shows any character; anything else gets the bytes.
inline bool writeDiagnostic(Channel handle, const char* text, std::size_t size) {
    if (!isConsole(handle)) {
        return writeText(handle, text, size);
    }
    // UTF-8 takes at least a byte for each UTF-16 unit, so no longer storage
    // is needed than the longest line a diagnostic makes.
    constexpr std::size_t longestLine = 256;
    static std::array<wchar_t, longestLine> storage{};
    std::wstring_view wide = consoleTextOf({text, std::min(size, longestLine)}, storage);
    while (!wide.empty()) {
        DWORD written = 0;
        // A console that takes nothing would take nothing the next time either.
        if (::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) ==
                FALSE ||
            written == 0) {
            return false;
        }
        wide.remove_prefix(written);
    }
    return true;
}
