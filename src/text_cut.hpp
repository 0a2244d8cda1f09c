#pragma once

#include <cstddef>
#include <string_view>

// The longest start of the text that fits in room bytes and ends between two
// characters of UTF-8, so that a line cut short never ends in half a
// character: a byte 10xxxxxx only ever continues one.
constexpr std::string_view startThatFits(std::string_view text, std::size_t room) {
    if (text.size() <= room) {
        return text;
    }
    constexpr unsigned continuationMask = 0xC0U;
    constexpr unsigned continuation = 0x80U;
    std::size_t length = room;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & continuationMask) == continuation) {
        --length;
    }
    return text.substr(0, length);
}
