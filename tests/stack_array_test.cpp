#include "stack-array/stack_array.hpp"

#include "allocation_counter.hpp"
#include "captured_stdout.hpp"
#include "feed_value.hpp"
#include "row_name.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <limits>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace {

static_assert(!std::is_copy_constructible_v<StackArray> && !std::is_copy_assignable_v<StackArray>,
              "two stacks sharing one array would release it twice");

void pushAll(StackArray& stack, const std::vector<std::int32_t>& values) {
    for (const std::int32_t value : values) {
        stack.push(value);
    }
}

TEST(StackArray, NewStackIsEmptyAndNotFull) {
    const StackArray stack(3);
    EXPECT_TRUE(stack.isEmpty());
    EXPECT_FALSE(stack.isFull());
    EXPECT_EQ(stack.getSize(), 0);
    EXPECT_EQ(stack.top(), -100000);
}

TEST(StackArray, ZeroCapacityIsFullAndEmptyAndStoresNothing) {
    StackArray stack(0);
    EXPECT_TRUE(stack.isEmpty());
    EXPECT_TRUE(stack.isFull());
    stack.push(5);
    EXPECT_EQ(stack.getSize(), 0);
    EXPECT_EQ(stack.top(), StackArray::emptyTop);
}

TEST(StackArray, PushOnFullStackDropsTheValue) {
    StackArray stack(2);
    pushAll(stack, {5, 6, 7});
    EXPECT_TRUE(stack.isFull());
    EXPECT_EQ(stack.getSize(), 2);
    EXPECT_EQ(stack.top(), 6);
}

TEST(StackArray, PopOnEmptyStackDoesNothing) {
    StackArray stack(2);
    stack.pop();
    EXPECT_EQ(stack.getSize(), 0);
    stack.push(5);
    EXPECT_EQ(stack.top(), 5) << "the pop on empty must not have moved the top below the bottom";
}

TEST(StackArray, PopUncoversTheValueBelow) {
    StackArray stack(3);
    pushAll(stack, {5, 6});
    stack.pop();
    EXPECT_EQ(stack.top(), 5);
    EXPECT_EQ(stack.getSize(), 1);
    stack.pop();
    EXPECT_TRUE(stack.isEmpty());
    EXPECT_EQ(stack.top(), StackArray::emptyTop);
}

TEST(StackArray, ClearOnFullStackStartsAgainAtTheBottom) {
    StackArray stack(2);
    pushAll(stack, {5, 6});
    stack.clear();
    EXPECT_TRUE(stack.isEmpty());
    EXPECT_FALSE(stack.isFull());
    EXPECT_EQ(stack.getSize(), 0);
    EXPECT_EQ(stack.top(), StackArray::emptyTop);

    stack.push(9);
    const CapturedStdout captured;
    stack.print();
    EXPECT_EQ(captured.text(), "Stack [ 0 ]= 9\n");
}

// Uses the stack after construction, so that an optimiser that drops an
// unused new-expression cannot drop the failure with it.
std::int32_t pushSevenAndReadTop(std::int32_t capacity) {
    StackArray stack(capacity);
    stack.push(7);
    return stack.top();
}

struct RefusedCapacity {
    const char* name;
    std::int32_t capacity;
};

class Refused : public testing::TestWithParam<RefusedCapacity> {};

// Refused before anything is allocated: a negative capacity by the stack
// itself, and one whose array's size overflows size_t by new[].
TEST_P(Refused, IsRefusedBeforeAnyAllocation) {
    const std::size_t before = allocationCount();
    EXPECT_THROW(static_cast<void>(pushSevenAndReadTop(GetParam().capacity)), std::bad_array_new_length);
    EXPECT_EQ(allocationCount(), before);
}

// The sizes overflow only where size_t has 32 bits, as on i686: from 2^30
// cells of 4 bytes. Elsewhere no 32-bit capacity makes them overflow.
std::vector<RefusedCapacity> refusedCapacities() {
    constexpr std::int32_t largest = std::numeric_limits<std::int32_t>::max();
    std::vector<RefusedCapacity> rows{{"minus_one", -1},
                                      {"smallest", std::numeric_limits<std::int32_t>::min()}};
    if (static_cast<std::size_t>(largest) > SIZE_MAX / sizeof(std::int32_t)) {
        rows.push_back({"two_to_the_thirtieth_overflows_the_size", std::int32_t{1} << 30U});
        rows.push_back({"largest_overflows_the_size", largest});
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Capacity, Refused, testing::ValuesIn(refusedCapacities()), RowName());

#ifdef __EMSCRIPTEN__
// A WebAssembly program's memory holds 2 GiB at most, of which the program
// and its runtime take a little: a stack of 500 million cells, 1.86 GiB, is
// made, and one of 2 GiB, all of it, is not.
// The stack is handed where the compiler cannot see, as the program's is, so
// that its array cannot be left unmade.
std::int32_t topOfAStackSeenElsewhere(std::int32_t capacity) {
    StackArray stack(capacity);
    StackArray* volatile seenElsewhere = &stack;
    seenElsewhere->push(7);
    return seenElsewhere->top();
}

TEST(Capacity, WebAssemblyMemoryHoldsAStackOfAlmostTwoGiBAndNoMore) {
    constexpr std::int32_t almostAll = 500000000;
    constexpr std::int32_t all = std::int32_t{1} << 29U;
    EXPECT_EQ(topOfAStackSeenElsewhere(almostAll), 7);
    EXPECT_THROW(static_cast<void>(topOfAStackSeenElsewhere(all)), std::bad_alloc);
}
#endif

TEST(StackArray, NoOperationAfterConstructionAllocates) {
    StackArray stack(2);
    const CapturedStdout captured;
    stack.push(1);
    stack.print(); // lets the stream build its one-off number formatting caches first

    const std::size_t before = allocationCount();
    stack.push(2);
    stack.push(3);
    static_cast<void>(stack.top());
    static_cast<void>(stack.isFull());
    static_cast<void>(stack.isEmpty());
    static_cast<void>(stack.getSize());
    stack.print();
    stack.pop();
    stack.clear();
    stack.print();
    EXPECT_EQ(allocationCount(), before);
}

TEST(StackArray, PrintLeavesTheStackAsItWas) {
    StackArray stack(3);
    pushAll(stack, {7, -3});
    const CapturedStdout captured;
    stack.print();
    EXPECT_EQ(stack.getSize(), 2);
    EXPECT_EQ(stack.top(), -3);
    stack.print();
    EXPECT_EQ(captured.text(), "Stack [ 0 ]= 7\nStack [ 1 ]= -3\nStack [ 0 ]= 7\nStack [ 1 ]= -3\n");
}

struct PrintCase {
    const char* name;
    std::int32_t capacity;
    std::vector<std::int32_t> pushed;
    const char* expected;
    int flushes;
};

class Print : public testing::TestWithParam<PrintCase> {};

TEST_P(Print, WritesEveryValueBottomFirstAndFlushesEachDumpLine) {
    const PrintCase& row = GetParam();
    StackArray stack(row.capacity);
    pushAll(stack, row.pushed);
    const CapturedStdout captured;
    stack.print();
    EXPECT_EQ(captured.text(), row.expected);
    EXPECT_EQ(captured.flushes(), row.flushes);
}

INSTANTIATE_TEST_SUITE_P(
    StackArray, Print,
    testing::Values(
        PrintCase{"empty_stack_writes_one_unflushed_line", 3, {}, "The Stack is empty\n", 0},
        PrintCase{"zero_capacity_is_empty", 0, {1}, "The Stack is empty\n", 0},
        PrintCase{"two_values_bottom_first", 3, {7, -3}, "Stack [ 0 ]= 7\nStack [ 1 ]= -3\n", 2},
        PrintCase{"value_dropped_on_full_is_not_written", 1, {4, 5}, "Stack [ 0 ]= 4\n", 1},
        PrintCase{"integer_limits_in_plain_decimal",
                  2,
                  {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()},
                  "Stack [ 0 ]= -2147483648\nStack [ 1 ]= 2147483647\n",
                  2},
        PrintCase{"positions_past_nine_keep_the_format",
                  11,
                  {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                  "Stack [ 0 ]= 0\nStack [ 1 ]= 1\nStack [ 2 ]= 2\nStack [ 3 ]= 3\nStack [ 4 ]= 4\n"
                  "Stack [ 5 ]= 5\nStack [ 6 ]= 6\nStack [ 7 ]= 7\nStack [ 8 ]= 8\nStack [ 9 ]= 9\n"
                  "Stack [ 10 ]= 10\n",
                  11}),
    RowName());

struct FeedCase {
    std::string name;
    std::int32_t capacity;
    std::vector<std::int32_t> fed;
    std::string written;
    std::int32_t size; // after the last value
    std::int32_t top;
};

void PrintTo(const FeedCase& row, std::ostream* out) { *out << row.name; }

class Feed : public testing::TestWithParam<FeedCase> {};

// Feeds the value, and fails unless the value was taken and anything written
// on the way was flushed.
testing::AssertionResult feedsFlushingWhatItWrites(StackArray& stack, std::int32_t value,
                                                   const CapturedStdout& captured) {
    const std::size_t writtenBefore = captured.text().size();
    const int flushesBefore = captured.flushes();
    if (!feedValue(stack, value)) {
        return testing::AssertionFailure() << "value " << value << " was refused";
    }
    if (captured.text().size() > writtenBefore && captured.flushes() == flushesBefore) {
        return testing::AssertionFailure() << "the dump at value " << value << " was not flushed";
    }
    return testing::AssertionSuccess();
}

// The program's rule for each value: a full stack is written out, bottom
// first, and emptied before the value is pushed, and what is written is
// flushed before the value is taken, so that it reaches a reader at once.
TEST_P(Feed, WritesOutAndEmptiesAFullStackBeforeThePush) {
    const FeedCase& row = GetParam();
    StackArray stack(row.capacity);
    const CapturedStdout captured;
    for (const std::int32_t value : row.fed) {
        ASSERT_TRUE(feedsFlushingWhatItWrites(stack, value, captured));
    }
    EXPECT_EQ(captured.text(), row.written);
    EXPECT_EQ(stack.getSize(), row.size);
    EXPECT_EQ(stack.top(), row.top);
}

INSTANTIATE_TEST_SUITE_P(
    FeedValue, Feed,
    testing::Values(FeedCase{"a_stack_with_room_takes_the_value_and_writes_nothing", 3, {7}, "", 1, 7},
                    FeedCase{"a_full_stack_is_written_bottom_first_and_emptied_before_the_push",
                             2,
                             {7, -3, 5},
                             "Stack [ 0 ]= 7\nStack [ 1 ]= -3\n",
                             1,
                             5},
                    FeedCase{"a_stack_of_capacity_0_is_written_empty_and_drops_each_value",
                             0,
                             {1, 2},
                             "The Stack is empty\nThe Stack is empty\n",
                             0,
                             StackArray::emptyTop}),
    RowName());

// Once std::cout has failed, the value is refused, and the stack is left
// full, as it was: emptying it would lose values that were never written.
TEST(FeedValue, RefusesTheValueAndKeepsTheStackOnceStdoutHasFailed) {
    StackArray stack(1);
    stack.push(4);
    const CapturedStdout captured;
    std::cout.setstate(std::ios::badbit);
    const bool fed = feedValue(stack, 5);
    std::cout.clear();
    EXPECT_FALSE(fed);
    EXPECT_EQ(stack.getSize(), 1);
    EXPECT_EQ(stack.top(), 4);
}

} // namespace
