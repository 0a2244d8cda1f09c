#include "integer_reader.hpp"

#include "row_name.hpp"
#include "temporary_file.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

struct TokenCase {
    const char* name;
    std::string_view input;
    ReadStatus status;
    std::int32_t value;
};

class ReadInteger : public testing::TestWithParam<TokenCase> {};

TEST_P(ReadInteger, AcceptsOnlyAWholeDecimalTokenInRange) {
    const TokenCase& row = GetParam();
    const File input = temporaryFile(row.input);
    const ReadResult result = readInteger(input.get());
    EXPECT_EQ(result.status, row.status);
    if (row.status == ReadStatus::ok) {
        EXPECT_EQ(result.value, row.value);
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
        TokenCase{"junk_outranks_range", "99999999999x", notAnInteger, 0}),
    RowName());

TEST(ReadInteger, ReadsTokensOneAfterAnotherUntilTheEnd) {
    const File input = temporaryFile("1 -2\n+3");
    for (const std::int32_t expected : {1, -2, 3}) {
        const ReadResult result = readInteger(input.get());
        ASSERT_EQ(result.status, ok);
        EXPECT_EQ(result.value, expected);
    }
    EXPECT_EQ(readInteger(input.get()).status, endOfInput);
}

TEST(ReadInteger, ReportsAFailingStreamAsAReadErrorWithItsReason) {
    // Reading a directory fails on Linux with EISDIR, a stream error that is not the end of input.
    const File directory(std::fopen(".", "r")); // NOLINT(cppcoreguidelines-owning-memory): owned by File
    ASSERT_NE(directory, nullptr);
    errno = 0;
    EXPECT_EQ(readInteger(directory.get()).status, readError);
    EXPECT_EQ(errno, EISDIR);
}

} // namespace
