/*
 * Runs startThatFits over a table in which each row pairs a text and a limit with the prefix it
 * must return.
 */
#include "text_cut.hpp"

#include "row_name.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string_view>

namespace {

struct CutCase {
    const char* name;
    std::string_view text;
    // Counts bytes, not characters: with 4, Ung\xC3\xBCltig would be cut after \xC3, so just the 3
    // bytes of Ung are kept.
    std::size_t room;
    std::string_view kept;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of CutCase.
void PrintTo(const CutCase& row, std::ostream* out) { *out << row.name; }

class Cut : public testing::TestWithParam<CutCase> {};

// A diagnostic longer than its line is cut between two characters of
// UTF-8, never inside one, whatever its length.
TEST_P(Cut, KeepsTheLongestStartThatEndsBetweenTwoCharacters) {
    EXPECT_EQ(startThatFits(GetParam().text, GetParam().room), GetParam().kept);
}

// A hex escape swallows any hex digits that follow, so text starting with a to f needs a separate
// literal.
INSTANTIATE_TEST_SUITE_P(
    TextCut, Cut,
    testing::Values(CutCase{"text_that_fits_is_whole", "Zugriff", 7, "Zugriff"},
                    CutCase{"ascii_is_cut_at_the_room", "Zugriff verweigert", 7, "Zugriff"},
                    CutCase{"a_cut_inside_two_bytes_keeps_the_character_out", "Ung\xC3\xBCltig", 4, "Ung"},
                    CutCase{"a_cut_after_two_bytes_keeps_them", "Ung\xC3\xBCltig", 5, "Ung\xC3\xBC"},
                    CutCase{"a_cut_inside_three_bytes", "5 \xE2\x82\xAC", 4, "5 "},
                    CutCase{"a_cut_inside_four_bytes", "a\xF0\x9F\x98\x80", 4, "a"},
                    CutCase{"no_room_keeps_nothing", "\xC3\xBC", 0, ""},
                    CutCase{"room_for_none_of_a_first_character", "\xE2\x82\xAC", 2, ""}),
    RowName());

} // namespace
