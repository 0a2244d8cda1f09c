// Differential fuzzing of the reader: arbitrary bytes go to the reader in
// chunks, as short reads would cut them, and every item it gives, up to the
// first that fails, is compared with a model built on std::from_chars over the
// whitespace-separated token. Any difference aborts with both results.
//
// The first byte sets whether the source fails where its bytes end (its high
// bit) instead of reporting the end of the input, which scan of blocks the
// reader uses (the next two bits: 16-byte lanes for 0 and 3, 32-byte lanes
// for 1 and 64-byte lanes for 2, each where this processor runs them), and
// the chunk size. Its low five bits give chunks of 1 to 16 bytes, to cut
// tokens anywhere, or of 64 to 1024 bytes in steps of 64, past the largest
// block that the reader tests at once.

#include "integer_reader.hpp"

#include "chunked_source.hpp"

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <span>
#include <string_view>
#include <system_error>

namespace {

constexpr std::uint8_t failAtEndBit = 0x80U;
constexpr unsigned scanShift = 5;
constexpr std::uint8_t scanBits = 0x3U;
constexpr std::uint8_t chunkBits = 0x1fU;
constexpr std::size_t smallChunks = 16;
constexpr std::size_t largeChunkStep = 64;

std::size_t chunkSize(std::uint8_t first) {
    const std::size_t bits = first & chunkBits;
    return bits < smallChunks ? bits + 1 : (bits - smallChunks + 1) * largeChunkStep;
}

const BlockScan& scanFor(std::uint8_t first) {
#ifdef STACK_ARRAY_WIDE_SCAN
    const unsigned scan = (first >> scanShift) & scanBits;
    if (scan == 1 && runsWideScan()) {
        return wideScan;
    }
    if (scan == 2 && runsWidestScan()) {
        return widestScan;
    }
#else
    static_cast<void>(first);
#endif
    return narrowScan;
}

// The model's own view of the C locale's white space.
constexpr std::string_view whitespace = " \t\n\v\f\r";

// What a mark at the very start of the input gives: a UTF-16 one ends the
// reading, and a UTF-8 one is passed over; the marks after it are bytes
// like any others.
bool startsAsUtf16(std::string_view& input) {
    if (input.starts_with("\xFF\xFE") || input.starts_with("\xFE\xFF")) {
        return true;
    }
    if (input.starts_with("\xEF\xBB\xBF")) {
        input.remove_prefix(3);
    }
    return false;
}

bool isSignAndDigits(std::string_view token) {
    if (!token.empty() && (token.front() == '+' || token.front() == '-')) {
        token.remove_prefix(1);
    }
    return token.find_first_not_of("0123456789") == std::string_view::npos;
}

// What reading one token should give. A token that runs to the end of the
// input while it is still a sign and digits must be read on, and so meets a
// failing source.
ReadResult model(std::string_view token, bool atEnd, bool failAtEnd) {
    if (atEnd && failAtEnd && isSignAndDigits(token)) {
        return {ReadStatus::readError, 0};
    }
    std::string_view digits = token;
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
        if (digits.starts_with('-')) { // from_chars would take the second sign
            return {ReadStatus::notAnInteger, 0};
        }
    }
    std::int32_t value = 0;
    const std::from_chars_result parsed =
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (parsed.ec == std::errc::invalid_argument || parsed.ptr != digits.data() + digits.size()) {
        return {ReadStatus::notAnInteger, 0};
    }
    if (parsed.ec == std::errc::result_out_of_range) {
        return {ReadStatus::outOfRange, 0};
    }
    return {ReadStatus::ok, value};
}

[[noreturn]] void differ(std::size_t item, ReadResult read, ReadResult expected) {
    std::cerr << "item " << item << ": the reader gives status " << static_cast<int>(read.status) << " value "
              << read.value << ", the model status " << static_cast<int>(expected.status) << " value "
              << expected.value << std::endl;
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::span<const std::uint8_t> bytes(data, size);
    const bool failAtEnd = (bytes[0] & failAtEndBit) != 0;
    const std::size_t chunk = chunkSize(bytes[0]);
    std::string_view rest(
        reinterpret_cast<const char*>(bytes.subspan(1).data()), // NOLINT(*-reinterpret-cast)
        size - 1);

    IntegerReader reader(ChunkedSource(rest, chunk, failAtEnd ? EIO : 0), scanFor(bytes[0]));
    if (startsAsUtf16(rest)) {
        const ReadResult read = reader.next();
        if (read.status != ReadStatus::utf16Text) {
            differ(1, read, {ReadStatus::utf16Text, 0});
        }
        return 0;
    }
    for (std::size_t item = 1;; ++item) {
        const ReadResult read = reader.next();
        const std::size_t start = rest.find_first_not_of(whitespace);
        ReadResult expected{failAtEnd ? ReadStatus::readError : ReadStatus::endOfInput, 0};
        if (start != std::string_view::npos) {
            rest.remove_prefix(start);
            const std::size_t length = rest.find_first_of(whitespace);
            const std::string_view token = rest.substr(0, length);
            rest.remove_prefix(token.size());
            expected = model(token, rest.empty(), failAtEnd);
        }
        if (read.status != expected.status ||
            (read.status == ReadStatus::ok && read.value != expected.value)) {
            differ(item, read, expected);
        }
        if (read.status != ReadStatus::ok) {
            return 0;
        }
    }
}
