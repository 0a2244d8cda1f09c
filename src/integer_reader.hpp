#pragma once

#include <cstdint>
#include <cstdio>
#include <limits>

enum class ReadStatus { ok, endOfInput, notAnInteger, outOfRange, readError };

struct ReadResult {
    ReadStatus status;
    std::int32_t value; // meaningful only when status is ok
};

// The separators of the C locale, named here so that a locale set by anyone
// else cannot change what a token is.
constexpr bool isSeparator(int character) {
    return character == ' ' || character == '\t' || character == '\n' || character == '\v' ||
           character == '\f' || character == '\r';
}

constexpr bool isDigit(int character) { return character >= '0' && character <= '9'; }

// Reads the next whitespace-separated token and accepts it only when the whole
// of it is an optional sign and decimal digits within the range of a 32-bit
// integer. Digits are folded in as they arrive, so a token of any length costs
// constant memory. On readError, errno tells why the stream failed.
inline ReadResult readInteger(std::FILE* input) {
    constexpr int decimalBase = 10;
    constexpr std::int64_t largestMagnitude = std::numeric_limits<std::int32_t>::max();

    int character = std::getc(input);
    while (isSeparator(character)) {
        character = std::getc(input);
    }
    if (character == EOF) {
        return {std::ferror(input) != 0 ? ReadStatus::readError : ReadStatus::endOfInput, 0};
    }

    const bool negative = character == '-';
    if (negative || character == '+') {
        character = std::getc(input);
    }
    // The negative side reaches one further than the positive one.
    const std::int64_t limit = negative ? largestMagnitude + 1 : largestMagnitude;
    std::int64_t magnitude = 0;
    bool sawDigit = false;
    bool tooLarge = false;
    for (; isDigit(character); character = std::getc(input)) {
        sawDigit = true;
        if (!tooLarge) {
            magnitude = magnitude * decimalBase + (character - '0');
            tooLarge = magnitude > limit;
        }
    }

    if (character == EOF && std::ferror(input) != 0) {
        return {ReadStatus::readError, 0};
    }
    if (!sawDigit || (character != EOF && !isSeparator(character))) {
        return {ReadStatus::notAnInteger, 0};
    }
    if (tooLarge) {
        return {ReadStatus::outOfRange, 0};
    }
    return {ReadStatus::ok, static_cast<std::int32_t>(negative ? -magnitude : magnitude)};
}
