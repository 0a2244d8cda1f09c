#pragma once

#include "byte_blocks.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

enum class ReadStatus { ok, endOfInput, notAnInteger, outOfRange, utf16Text, readError };

struct ReadResult {
    ReadStatus status;
    std::int32_t value; // meaningful only when status is ok
};

// The separators of the C locale, named here so that a locale set by anyone
// else cannot change what a token is. One test of a bit mask rather than six
// comparisons: mixed whitespace would make a chain of branches mispredict.
constexpr bool isSeparator(unsigned char character) {
    constexpr std::uint64_t separators = (std::uint64_t{1} << ' ') | (std::uint64_t{1} << '\t') |
                                         (std::uint64_t{1} << '\n') | (std::uint64_t{1} << '\v') |
                                         (std::uint64_t{1} << '\f') | (std::uint64_t{1} << '\r');
    return character <= ' ' && ((separators >> character) & 1U) != 0;
}

constexpr bool isDigit(unsigned char character) { return character >= '0' && character <= '9'; }

// Reads whitespace-separated items from a byte source through a buffer of its
// own, accepting an item only when the whole of it is an optional sign and
// decimal digits within the range of a 32-bit integer. Digits are folded in as
// they arrive, so a token of any length costs no more than the buffer. The
// source is any callable that fills a buffer as read(2) does, giving the count,
// 0 at the end or -1 on failure, such as ChannelSource. On readError, the
// source's failing call is the last that the reader made. Long runs of white
// space and of leading zeros go a block at a time, by the scan it is given.
// The UTF-8 byte order mark that some editors put at the start of a file is
// passed over there; UTF-16 text, which others write, is told apart at its
// mark, utf16Text, since its digits would only be not an integer.
template <typename Source> class IntegerReader {
public:
    static constexpr std::size_t bufferSize = std::size_t{256} << 10U;

    // The buffer is left uninitialised: only bytes the source has written
    // into it are ever read.
    explicit IntegerReader(Source byteSource, // NOLINT(cppcoreguidelines-pro-type-member-init)
                           const BlockScan& blockScan = fastestScan())
        : source(std::move(byteSource)), scan(&blockScan) {}

    // The read position points into the reader's own buffer.
    IntegerReader(const IntegerReader&) = delete;
    IntegerReader& operator=(const IntegerReader&) = delete;
    IntegerReader(IntegerReader&&) = delete;
    IntegerReader& operator=(IntegerReader&&) = delete;
    ~IntegerReader() = default;

    ReadResult next() {
        if (std::exchange(atStart, false) && !passOverByteOrderMark()) {
            return {ReadStatus::utf16Text, 0};
        }
        return nextToken();
    }

    // The bytes taken from the source but not consumed, all of them after the
    // last item read; at most one buffer's worth.
    [[nodiscard]] std::size_t unconsumed() const { return static_cast<std::size_t>(end - position); }

private:
    static constexpr int decimalBase = 10;
    static constexpr std::int64_t largestMagnitude = std::numeric_limits<std::int32_t>::max();
    static constexpr std::string_view utf8Mark = "\xEF\xBB\xBF";
    static constexpr std::string_view utf16LittleEndianMark = "\xFF\xFE";
    static constexpr std::string_view utf16BigEndianMark = "\xFE\xFF";

    // The next item, wherever it starts after separators.
    ReadResult nextToken() {
        if (!skipSeparators()) {
            return {failed ? ReadStatus::readError : ReadStatus::endOfInput, 0};
        }

        const bool negative = *position == '-';
        if (negative || *position == '+') {
            ++position;
        }
        // The negative side reaches one further than the positive one.
        const std::int64_t limit = negative ? largestMagnitude + 1 : largestMagnitude;
        std::int64_t magnitude = 0;
        bool sawDigit = false;
        bool tooLarge = false;
        while (available() || refill()) {
            const char* digit = position;
            if (magnitude == 0) {
                digit = skipZeroBlocks(digit);
            }
            for (; digit != end && isDigit(static_cast<unsigned char>(*digit)); ++digit) {
                if (!tooLarge) {
                    magnitude = magnitude * decimalBase + (*digit - '0');
                    tooLarge = magnitude > limit;
                }
            }
            sawDigit = sawDigit || digit != position;
            position = digit;
            if (available()) {
                break;
            }
        }

        if (ranOutOnAFailure()) {
            return {ReadStatus::readError, 0};
        }
        // The token ends at a separator or at the end of the input, which is
        // left unread: a seekable input can be handed on from just there.
        if (!sawDigit || (available() && !isSeparator(static_cast<unsigned char>(*position)))) {
            return {ReadStatus::notAnInteger, 0};
        }
        if (tooLarge) {
            return {ReadStatus::outOfRange, 0};
        }
        return {ReadStatus::ok, static_cast<std::int32_t>(negative ? -magnitude : magnitude)};
    }

    [[nodiscard]] bool available() const { return position != end; }

    // Whether a failure, rather than the end of the input, left the reader
    // without bytes. One met while looking at the input's first bytes for a
    // mark, with bytes still at hand, comes after bytes that decide the token.
    [[nodiscard]] bool ranOutOnAFailure() const { return failed && !available(); }

    // Passes over a UTF-8 byte order mark at the very start of the input;
    // false when the input starts with a UTF-16 one instead. Reads on only
    // while the bytes so far begin a mark, so a pipe fed by hand is read
    // item by item as before.
    bool passOverByteOrderMark() {
        while (beginsAMark({position, unconsumed()}) && readMore()) {
        }
        const std::string_view start(position, unconsumed());
        if (start.starts_with(utf8Mark)) {
            position += utf8Mark.size();
            return true;
        }
        return !start.starts_with(utf16LittleEndianMark) && !start.starts_with(utf16BigEndianMark);
    }

    // Whether the bytes are the start of a mark but not yet all of it.
    static constexpr bool beginsAMark(std::string_view bytes) {
        const auto begins = [bytes](std::string_view mark) {
            return bytes.size() < mark.size() && mark.starts_with(bytes);
        };
        return begins(utf8Mark) || begins(utf16LittleEndianMark) || begins(utf16BigEndianMark);
    }

    // Moves to the first byte that is not a separator; false when there is none.
    bool skipSeparators() {
        do {
            position = skipSeparatorBlocks(position);
            while (available() && isSeparator(static_cast<unsigned char>(*position))) {
                ++position;
            }
            if (available()) {
                return true;
            }
        } while (refill());
        return false;
    }

    // White space comes in long runs, so it goes a block at a time.
    const char* skipSeparatorBlocks(const char* byte) const { return scan->skipSeparators(byte, end); }

    // Leading zeros add nothing to the value, so they go a block at a time.
    const char* skipZeroBlocks(const char* digit) const { return scan->skipZeros(digit, end); }

    // Takes the next bytes from the source, once the buffer has been used up.
    // The end of the input and a failure both stick, as a stream's would.
    bool refill() {
        position = buffer.data();
        end = position;
        return readMore();
    }

    // Adds the source's next bytes after those in the buffer, which has room.
    bool readMore() {
        if (finished) {
            return false;
        }
        const auto held = static_cast<std::size_t>(end - buffer.data());
        const std::ptrdiff_t count = source(buffer.data() + held, buffer.size() - held);
        if (count <= 0) {
            finished = true;
            failed = count < 0;
            return false;
        }
        end += count;
        return true;
    }

    // Aligned to the largest block: a refill fills the buffer from its start,
    // so the first block the scan tests after it covers whole cache lines;
    // blocks after a token start wherever the token ended. First, so that the
    // alignment costs the least padding.
    alignas(largestBlockSize) std::array<char, bufferSize> buffer;
    Source source;
    const BlockScan* scan;
    const char* position = buffer.data();
    const char* end = buffer.data();
    bool atStart = true;
    bool finished = false;
    bool failed = false;
};
