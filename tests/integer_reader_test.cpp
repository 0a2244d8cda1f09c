#include "integer_reader.hpp"

#include "allocation_counter.hpp"
#include "chunked_source.hpp"
#include "row_name.hpp"

#include <gtest/gtest.h>

#if defined(__x86_64__) && defined(__linux__)
#include <cpuid.h>
#endif

#include <array>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Reader = IntegerReader<ChunkedSource>;

struct TokenCase {
    const char* name;
    std::string_view input;
    ReadStatus status;
    std::int32_t value;
};

class ReadInteger : public testing::TestWithParam<TokenCase> {};

// Every row is read whole and in chunks of one to three bytes, so that every
// token is also cut at every place a short read can cut it.
TEST_P(ReadInteger, AcceptsOnlyAWholeDecimalTokenInRange) {
    const TokenCase& row = GetParam();
    for (const std::size_t chunk : {row.input.size() + 1, std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        Reader reader(ChunkedSource(row.input, chunk));
        const ReadResult result = reader.next();
        EXPECT_EQ(result.status, row.status) << "chunks of " << chunk;
        if (row.status == ReadStatus::ok) {
            EXPECT_EQ(result.value, row.value) << "chunks of " << chunk;
        }
    }
}

using enum ReadStatus;

INSTANTIATE_TEST_SUITE_P(
    Tokens, ReadInteger,
    testing::Values(
        TokenCase{"zero", "0", ok, 0}, TokenCase{"plain", "42", ok, 42}, TokenCase{"plus_sign", "+7", ok, 7},
        TokenCase{"minus_zero", "-0", ok, 0}, TokenCase{"leading_zeros", "007", ok, 7},
        TokenCase{"leading_zeros_past_ten_digits", "-000000000000000000042", ok, -42},
        TokenCase{"largest", "2147483647", ok, 2147483647},
        TokenCase{"smallest", "-2147483648", ok, -2147483647 - 1},
        TokenCase{"every_separator_before", " \t\n\v\f\r5", ok, 5},
        TokenCase{"long_run_of_separators", "  \t\t\n\n\v\v\f\f\r\r  \t\t\n\n\v\v\f\f\r\r  9", ok, 9},
        TokenCase{"high_byte_among_separators", "        \xA0        9", notAnInteger, 0},
        TokenCase{"many_leading_zeros", "000000000000000000000000000000001", ok, 1},
        TokenCase{"many_leading_zeros_then_too_large", "00000000000000000000000002147483648", outOfRange, 0},
        TokenCase{"many_leading_zeros_then_junk", "0000000000000000000x", notAnInteger, 0},
        TokenCase{"ends_at_a_separator", "12 abc", ok, 12}, TokenCase{"ends_at_crlf", "12\r\n", ok, 12},
        TokenCase{"one_past_largest", "2147483648", outOfRange, 0},
        TokenCase{"one_past_smallest", "-2147483649", outOfRange, 0},
        TokenCase{"far_too_many_digits", "99999999999999999999999999", outOfRange, 0},
        TokenCase{"nothing", "", endOfInput, 0}, TokenCase{"separators_only", " \t\n\v\f\r", endOfInput, 0},
        TokenCase{"word", "abc", notAnInteger, 0}, TokenCase{"sign_alone", "-", notAnInteger, 0},
        TokenCase{"plus_alone", "+ 5", notAnInteger, 0}, TokenCase{"two_signs", "+-1", notAnInteger, 0},
        TokenCase{"trailing_letters", "12abc", notAnInteger, 0},
        TokenCase{"trailing_sign", "1-", notAnInteger, 0}, TokenCase{"decimal_point", "3.5", notAnInteger, 0},
        TokenCase{"hexadecimal", "0x10", notAnInteger, 0}, TokenCase{"exponent", "1e3", notAnInteger, 0},
        TokenCase{"nul_byte_inside",
                  std::string_view("1\0"
                                   "2",
                                   3),
                  notAnInteger, 0},
        TokenCase{"byte_above_ascii_is_no_separator", "7\xA0", notAnInteger, 0},
        TokenCase{"junk_outranks_range", "99999999999x", notAnInteger, 0},
        TokenCase{"utf_8_mark_at_the_start",
                  "\xEF\xBB\xBF"
                  "7",
                  ok, 7},
        TokenCase{"utf_8_mark_then_a_sign", "\xEF\xBB\xBF+7", ok, 7},
        TokenCase{"utf_8_mark_then_separators", "\xEF\xBB\xBF \n-7", ok, -7},
        TokenCase{"utf_8_mark_alone", "\xEF\xBB\xBF", endOfInput, 0},
        TokenCase{"utf_8_mark_after_separators", " \xEF\xBB\xBF-7", notAnInteger, 0},
        TokenCase{"utf_8_mark_cut_short", "\xEF\xBB-7", notAnInteger, 0},
        TokenCase{"utf_8_mark_twice", "\xEF\xBB\xBF\xEF\xBB\xBF-7", notAnInteger, 0},
        TokenCase{"utf_16_little_endian_mark", std::string_view("\xFF\xFE-\0", 4), utf16Text, 0},
        TokenCase{"utf_16_big_endian_mark", std::string_view("\xFE\xFF\0-", 4), utf16Text, 0},
        TokenCase{"utf_16_mark_alone", "\xFE\xFF", utf16Text, 0},
        TokenCase{"half_a_utf_16_mark", "\xFF", notAnInteger, 0},
        TokenCase{"utf_16_mark_after_separators", "\n\xFF\xFE-7", notAnInteger, 0},
        TokenCase{"utf_16_mark_after_a_utf_8_mark", "\xEF\xBB\xBF\xFF\xFE-7", notAnInteger, 0}),
    RowName());

// Every scan this build has, narrowest first. Only an x86-64 Linux build has
// the wide ones, and only a processor with AVX2, or AVX-512BW, runs each.
std::vector<const BlockScan*> everyScan() {
#ifdef STACK_ARRAY_WIDE_SCAN
    return {&narrowScan, &wideScan, &widestScan};
#else
    return {&narrowScan};
#endif
}

// Why the processor does not run the scan; nothing when it does.
std::optional<std::string_view> whyNotRun(const BlockScan& scan) {
#ifdef STACK_ARRAY_WIDE_SCAN
    if (&scan == &wideScan && !runsWideScan()) {
        return "this processor has no AVX2, which the 32-byte lanes need";
    }
    if (&scan == &widestScan && !runsWidestScan()) {
        return "this processor has no AVX-512BW, which the 64-byte lanes need";
    }
#endif
    static_cast<void>(scan);
    return std::nullopt;
}

#if defined(__x86_64__) && defined(__linux__)
// Whether the processor itself says that it runs AVX2, and AVX-512BW, and
// that the system has enabled the registers that each needs.
struct Processor {
    bool runsAvx2;
    bool runsAvx512bw;
};

Processor processorAsItSays() {
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    constexpr unsigned avx = 1U << 28U;
    constexpr unsigned osxsave = 1U << 27U; // the system saves the registers that it enabled, below
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & avx) == 0 || (ecx & osxsave) == 0) {
        return {false, false};
    }
    unsigned enabledLow = 0;
    unsigned enabledHigh = 0;
    asm("xgetbv" : "=a"(enabledLow), "=d"(enabledHigh) : "c"(0));
    constexpr unsigned sixteenAndThirtyTwoByteRegisters = 0x6;
    constexpr unsigned masksAndSixtyFourByteRegisters = 0xe0;
    constexpr unsigned avx2 = 1U << 5U;
    constexpr unsigned avx512bw = 1U << 30U;
    if ((enabledLow & sixteenAndThirtyTwoByteRegisters) != sixteenAndThirtyTwoByteRegisters ||
        __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) {
        return {false, false};
    }
    return {(ebx & avx2) != 0, (ebx & avx512bw) != 0 && (enabledLow & masksAndSixtyFourByteRegisters) ==
                                                            masksAndSixtyFourByteRegisters};
}
#endif

// The reader takes the widest scan the processor runs, as the processor
// itself tells of its instructions: the wide lanes only on x86-64 Linux,
// and never on Windows, whose stack mingw-w64 cannot align for them. Where
// the run names the scan it must take, in STACK_ARRAY_EXPECTED_SCAN, as the
// runs under an emulated processor do, it is that one.
TEST(Scan, FastestIsTheWidestThisProcessorRuns) {
#if defined(__x86_64__) && defined(__linux__)
    const Processor processor = processorAsItSays();
    const std::string_view widest = processor.runsAvx512bw ? std::string_view("64_byte_lanes")
                                    : processor.runsAvx2   ? std::string_view("32_byte_lanes")
                                                           : std::string_view("16_byte_lanes");
#else
    const std::string_view widest = "16_byte_lanes";
#endif
    EXPECT_EQ(fastestScan().name, widest);
    if (const char* expected = std::getenv("STACK_ARRAY_EXPECTED_SCAN"); expected != nullptr) {
        EXPECT_EQ(fastestScan().name, std::string_view(expected));
    }
}

class ByteBlocks : public testing::TestWithParam<const BlockScan*> {};

// Whether the 16-byte scan of any machine takes the byte for a separator,
// and for a zero: it skips a block of them holding the byte.
struct NarrowVerdict {
    bool separator;
    bool zero;
};
NarrowVerdict narrowVerdictOn(char byte) {
    constexpr auto block = static_cast<std::size_t>(blockSizeOf<narrowWidth>);
    std::string separators(block, '\r');
    std::string zeros(block, '0');
    separators[block / 2] = byte;
    zeros[block / 2] = byte;
    return {narrowScan.skipSeparators(separators.data(), separators.data() + block) ==
                separators.data() + block,
            narrowScan.skipZeros(zeros.data(), zeros.data() + block) == zeros.data() + block};
}

// Three blocks and a half, read from a byte past an aligned address, as the
// reader's scan may start: the six separators in turn, or zeros, with one
// byte set in a lane of the second block.
class BlocksWithOneByte {
public:
    BlocksWithOneByte(std::size_t blockSize, std::string_view fill)
        : block(blockSize), bytes(1 + 3 * blockSize + blockSize / 2, 'x') {
        for (std::size_t index = 1; index < bytes.size(); ++index) {
            bytes[index] = fill[(index - 1) % fill.size()];
        }
    }
    [[nodiscard]] const char* start() const { return bytes.data() + 1; }
    [[nodiscard]] std::size_t size() const { return bytes.size() - 1; }
    // Sets the byte in the lane of the second block, and gives back the one it replaced.
    char set(std::size_t lane, char byte) { return std::exchange(bytes[1 + block + lane], byte); }

private:
    std::size_t block;
    std::string bytes;
};

// The scan must skip the whole blocks before the block holding a byte it
// refuses, and never a block cut by the end: ends a byte short of the third
// block's end, at it, and half a block past it.
void expectStops(const BlockScan& scan, BlocksWithOneByte& blocks,
                 const char* (*const skip)(const char*, const char*), char byte, bool passes) {
    const auto block = static_cast<std::size_t>(scan.blockSize);
    for (std::size_t lane = 0; lane < block; ++lane) {
        const char kept = blocks.set(lane, byte);
        for (const std::size_t size : {3 * block - 1, 3 * block, blocks.size()}) {
            EXPECT_EQ(skip(blocks.start(), blocks.start() + size),
                      blocks.start() + (passes ? size / block * block : block))
                << "byte " << static_cast<int>(static_cast<unsigned char>(byte)) << " in lane " << lane
                << ", " << size << " bytes";
        }
        blocks.set(lane, kept);
    }
}

// Each scan must take a byte for a separator exactly when the C locale does,
// and for a zero exactly when it is '0', as the 16-byte scan does, for every
// byte value in every lane of a block.
TEST_P(ByteBlocks, TakeABlockExactlyWhenTheCLocaleTakesEveryByteInEveryLane) {
    const BlockScan& scan = *GetParam();
    if (const std::optional<std::string_view> why = whyNotRun(scan)) {
        GTEST_SKIP() << *why;
    }
    const auto block = static_cast<std::size_t>(scan.blockSize);
    BlocksWithOneByte separators(block, " \t\n\v\f\r");
    BlocksWithOneByte zeros(block, "0");
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<char>(value);
        const bool separator = std::isspace(value) != 0;
        const bool zero = byte == '0';
        const NarrowVerdict narrow = narrowVerdictOn(byte);
        ASSERT_EQ(narrow.separator, separator) << "the 16-byte scan on byte " << value;
        ASSERT_EQ(narrow.zero, zero) << "the 16-byte scan on byte " << value;
        expectStops(scan, separators, scan.skipSeparators, byte, separator);
        expectStops(scan, zeros, scan.skipZeros, byte, zero);
    }
}

INSTANTIATE_TEST_SUITE_P(Scan, ByteBlocks, testing::ValuesIn(everyScan()),
                         [](const testing::TestParamInfo<const BlockScan*>& scan) {
                             return std::string(scan.param->name);
                         });

struct RefillCase {
    std::string name;
    const BlockScan* scan;
    std::string input;
    std::size_t chunk; // the bytes each read gives
    ReadStatus status;
    std::int32_t value;
};

void PrintTo(const RefillCase& row, std::ostream* out) { *out << row.name; }

class ReadAcrossRefills : public testing::TestWithParam<RefillCase> {};

// Where a refill cuts a token, the bytes that come next continue it: zeros
// after a digit are digits of the value, whatever the block tests skip.
TEST_P(ReadAcrossRefills, ContinuesTheTokenWhereTheLastReadCutIt) {
    const RefillCase& row = GetParam();
    if (const std::optional<std::string_view> why = whyNotRun(*row.scan)) {
        GTEST_SKIP() << *why;
    }
    Reader reader(ChunkedSource(row.input, row.chunk), *row.scan);
    const ReadResult result = reader.next();
    EXPECT_EQ(result.status, row.status);
    if (row.status == ok) {
        EXPECT_EQ(result.value, row.value);
    }
}

// The rows at each scan's own block size.
std::vector<RefillCase> refillCases() {
    std::vector<RefillCase> rows;
    for (const BlockScan* scan : everyScan()) {
        const auto block = static_cast<std::size_t>(scan->blockSize);
        const std::string width = std::string("_at_") + scan->name;
        rows.push_back(
            {"zeros_after_a_digit_in_the_next_read" + width, scan, "        1000000000", 9, ok, 1000000000});
        rows.push_back({"a_block_of_zeros_after_a_digit_in_the_next_read" + width, scan,
                        std::string(block - 1, ' ') + "1" + std::string(block, '0') + " ", block, outOfRange,
                        0});
        rows.push_back({"blocks_of_leading_zeros_across_reads" + width, scan,
                        std::string(2 * block, '0') + "42 ", block + 3, ok, 42});
        rows.push_back({"a_block_of_separators_ends_a_read" + width, scan, std::string(block, ' ') + "-7 ",
                        block, ok, -7});
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Tokens, ReadAcrossRefills, testing::ValuesIn(refillCases()), RowName());

TEST(ReadInteger, ReadsTokensOneAfterAnotherUntilTheEnd) {
    Reader reader(ChunkedSource("1 -2\n+3", 2));
    for (const std::int32_t expected : {1, -2, 3}) {
        const ReadResult result = reader.next();
        ASSERT_EQ(result.status, ok);
        EXPECT_EQ(result.value, expected);
    }
    EXPECT_EQ(reader.next().status, endOfInput);
}

// A mark belongs to the start of the input alone: within it, its bytes are
// what any other bytes above ASCII are.
TEST(ReadInteger, PassesOverAUtf8MarkOnlyAtTheStart) {
    Reader reader(ChunkedSource("\xEF\xBB\xBF+1 \xEF\xBB\xBF-2 rest", 1));
    const ReadResult first = reader.next();
    ASSERT_EQ(first.status, ok);
    EXPECT_EQ(first.value, 1);
    EXPECT_EQ(reader.next().status, notAnInteger);
}

// The start of a mark is read on from, to see whether the rest follows; a
// failure met there still leaves the bytes before it what they are.
TEST(ReadInteger, AFailureAfterPartOfAMarkLeavesItNotAnInteger) {
    for (const std::string_view start : {"\xEF", "\xEF\xBB", "\xFF", "\xFE"}) {
        Reader reader(ChunkedSource(start, 1, EIO));
        EXPECT_EQ(reader.next().status, notAnInteger) << testing::PrintToString(start);
    }
}

// Counts the reads it passes on to its source.
class CountedSource {
public:
    CountedSource(ChunkedSource counted, int& count) : source(counted), reads(&count) {}
    std::ptrdiff_t operator()(char* buffer, std::size_t size) {
        ++*reads;
        return source(buffer, size);
    }

private:
    ChunkedSource source;
    int* reads;
};

struct TypedLineCase {
    const char* name;
    std::string_view line;
    ReadStatus status;
    std::int32_t value;
};

void PrintTo(const TypedLineCase& row, std::ostream* out) { *out << row.name; }

class TypedLine : public testing::TestWithParam<TypedLineCase> {};

// A pipe fed by hand gives the first line alone, and a second read would
// wait for the person to type another: the reader answers from the first
// read, asking for more only while the bytes so far are the start of a mark.
TEST_P(TypedLine, IsAnsweredFromTheOneReadThatGaveIt) {
    const TypedLineCase& row = GetParam();
    int reads = 0;
    IntegerReader<CountedSource> reader(CountedSource(ChunkedSource(row.line, row.line.size()), reads));
    const ReadResult first = reader.next();
    EXPECT_EQ(reads, 1);
    ASSERT_EQ(first.status, row.status);
    if (row.status == ok) {
        EXPECT_EQ(first.value, row.value);
    }
}

INSTANTIATE_TEST_SUITE_P(ReadInteger, TypedLine,
                         testing::Values(TypedLineCase{"a_value", "5\n", ok, 5},
                                         TypedLineCase{"text_that_is_not_an_integer", "x\n", notAnInteger, 0},
                                         TypedLineCase{"a_first_byte_of_a_mark_then_another", "\xEF\n",
                                                       notAnInteger, 0},
                                         TypedLineCase{"a_whole_mark_then_a_value",
                                                       "\xEF\xBB\xBF"
                                                       "7\n",
                                                       ok, 7}),
                         RowName());

// A token three buffers long is read through the one buffer: the reader
// allocates nothing for it, however long it is.
TEST(ReadInteger, TokenLongerThanTheBufferCostsNoMoreThanTheBuffer) {
    const std::string zeros = std::string(3 * Reader::bufferSize, '0') + "5 ";
    Reader reader(ChunkedSource(zeros, zeros.size()));
    const std::size_t allocationsBefore = allocationCount();
    const ReadResult result = reader.next();
    EXPECT_EQ(allocationCount(), allocationsBefore);
    ASSERT_EQ(result.status, ok);
    EXPECT_EQ(result.value, 5);
}

// A mark passed over at the start leaves the rest where the same input
// without it would.
TEST(ReadInteger, LeavesTheSeparatorAfterATokenUnconsumed) {
    for (const std::string_view input : {"12 34 rest", "\xEF\xBB\xBF+12 34 rest"}) {
        Reader reader(ChunkedSource(input, 64));
        ASSERT_EQ(reader.next().status, ok);
        ASSERT_EQ(reader.next().status, ok);
        EXPECT_EQ(reader.unconsumed(), std::string_view(" rest").size());
    }
}

struct FailureCase {
    const char* name;
    std::string_view before; // what the source gives before it fails
};

class ReadFailure : public testing::TestWithParam<FailureCase> {};

// A failure is never taken for the end of a token or of the input, wherever
// it cuts the input.
TEST_P(ReadFailure, IsAReadErrorWithItsReason) {
    Reader reader(ChunkedSource(GetParam().before, 1, EIO));
    errno = 0;
    EXPECT_EQ(reader.next().status, readError);
    EXPECT_EQ(errno, EIO);
}

INSTANTIATE_TEST_SUITE_P(ReadInteger, ReadFailure,
                         testing::Values(FailureCase{"before_any_byte", ""},
                                         FailureCase{"among_separators", "  "},
                                         FailureCase{"after_a_sign", "-"},
                                         FailureCase{"in_the_middle_of_the_digits", "12"}),
                         RowName());

} // namespace
