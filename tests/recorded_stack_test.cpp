// The web page's recorded stack: each call made on the stack as it was made,
// in order, with what it gave and the states around it, while the stack and
// std::cout see just what they would see without the record.

#include "recorded_stack.hpp"

#include "captured_stdout.hpp"
#include "feed_value.hpp"
#include "row_name.hpp"
#include "stack-array/stack_array.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Keeps every call told to it, each in one line, and what print wrote.
class CallLines {
public:
    // Builds one line per call, such as "push(5), size 1 to 2, cell 1 = 5". The expected rows
    // below are compared with these lines character for character, so a change of wording, spacing
    // or order here must be made in them too.
    void record(const StackCall& call) {
        std::ostringstream line;
        line << nameOf(call.operation) << "(";
        // A call without an argument keeps its empty brackets, as in "pop()"; the value is read
        // only after this check.
        if (call.argument) {
            line << *call.argument;
        }
        line << ")";
        if (call.returned) {
            line << " gave " << *call.returned;
        }
        line << ", size " << call.before.size << " to " << call.after.size;
        // The cell is named only when the call stored something: push(8) on a full stack of one
        // ends at "size 1 to 1". A value just pushed is the top, so the top after the call is what
        // the cell now holds.
        if (const std::optional<std::int32_t> cell = cellWritten(call)) {
            line << ", cell " << *cell << " = " << call.after.top;
        }
        lines.push_back(line.str());
    }

    // Handed out as a changeable reference because text is written into it; the buffer stays owned
    // by this object, which must outlive whatever writes there.
    std::streambuf& printed() { return printedLines; }
    [[nodiscard]] const std::vector<std::string>& calls() const { return lines; }
    [[nodiscard]] std::string printedText() const { return printedLines.str(); }

private:
    std::vector<std::string> lines;
    std::stringbuf printedLines;
};

// What a row does: gives a value as the program does, or makes one call.
enum class Act { feedValue, push, pop, clear, top, isFull, isEmpty, getSize, print };

struct Action {
    Act act;
    // Read only for feedValue and push; the other acts leave it at 0, so a row can say just
    // {Act::pop}.
    std::int32_t value = 0;
};

// A template, so that the very same actions can run on the bare stack and on the recorded one.
// Answers are dropped here, since the record keeps them.
template <class Stack> void apply(Stack& stack, Action action) {
    switch (action.act) {
    case Act::feedValue:
        // A refused value is not reported here; it shows in the calls that are absent from the
        // record and in the stack's final state.
        static_cast<void>(feedValue(stack, action.value));
        break;
    case Act::push:
        stack.push(action.value);
        break;
    case Act::pop:
        stack.pop();
        break;
    case Act::clear:
        stack.clear();
        break;
    case Act::top:
        static_cast<void>(stack.top());
        break;
    case Act::isFull:
        static_cast<void>(stack.isFull());
        break;
    case Act::isEmpty:
        static_cast<void>(stack.isEmpty());
        break;
    case Act::getSize:
        static_cast<void>(stack.getSize());
        break;
    case Act::print:
        stack.print();
        break;
    }
}

// One row: the stack's starting state, the actions, and what the record must then hold. The
// recorded lines count calls, not actions: a single feedValue on a full stack gives four of them.
struct RecordCase {
    std::string name;
    std::int32_t capacity;
    std::vector<std::int32_t> held; // pushed before, unrecorded
    bool stdoutFailed;
    std::vector<Action> actions;
    std::vector<std::string> recorded;
    std::string printed;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RecordCase; a failure then shows the row's name.
void PrintTo(const RecordCase& row, std::ostream* out) { *out << row.name; }

class Recorded : public testing::TestWithParam<RecordCase> {};

// What the actions did to the stack and to std::cout: its text, its
// flushes and whether it is still good.
struct Effects {
    std::string written;
    int flushes;
    bool stdoutGood;
    std::int32_t size;
    std::int32_t top;
};

// Compares field by field; a field added to Effects but not here would differ between the two runs
// without failing the test.
bool operator==(const Effects& one, const Effects& other) {
    return std::tie(one.written, one.flushes, one.stdoutGood, one.size, one.top) ==
           std::tie(other.written, other.flushes, other.stdoutGood, other.size, other.top);
}

// PrintToString quotes the text and escapes its line ends, so a dump of several lines stays
// readable within one message.
void PrintTo(const Effects& effects, std::ostream* out) {
    *out << testing::PrintToString(effects.written) << ", " << effects.flushes << " flushes, stdout "
         << (effects.stdoutGood ? "good" : "failed") << ", size " << effects.size << ", top " << effects.top;
}

// Runs a row's actions on called and reads the outcome from stack. The two are either one object,
// or called is a recorder around stack. The held values and the final reads go to stack directly,
// so they add no lines to the record.
template <class Stack> Effects effectsOf(const RecordCase& row, StackArray& stack, Stack& called) {
    for (const std::int32_t value : row.held) {
        stack.push(value);
    }
    const CapturedStdout captured;
    if (row.stdoutFailed) {
        // With badbit set, formatted output to std::cout writes nothing, which is how a row plays
        // a failed stdout.
        std::cout.setstate(std::ios::badbit);
    }
    for (const Action action : row.actions) {
        apply(called, action);
    }
    // The state is read before it is cleared, or a failure would be lost; it is cleared so that
    // later tests and their output find std::cout working.
    const bool good = std::cout.good();
    std::cout.clear();
    return {captured.text(), captured.flushes(), good, stack.getSize(), stack.top()};
}

// Every call is recorded once, in the order made, with what it gave, and
// print's lines are copied; the stack and std::cout end as the same
// actions on the stack itself leave them.
TEST_P(Recorded, TellsEachCallAsMadeAndChangesNothing) {
    const RecordCase& row = GetParam();
    // The recorder is built on the stack and the log, so both are declared first and are destroyed
    // after it.
    StackArray stack(row.capacity);
    CallLines log;
    RecordedStack<CallLines> recorded(stack, log);
    const Effects withRecord = effectsOf(row, stack, recorded);
    EXPECT_EQ(log.calls(), row.recorded);
    EXPECT_EQ(log.printedText(), row.printed);

    // A fresh stack of the same capacity goes through the same row without a recorder, and its
    // effects are the yardstick. For the first row both runs must end with size 2, top 5 and
    // nothing written.
    StackArray bare(row.capacity);
    EXPECT_EQ(withRecord, effectsOf(row, bare, bare));
}

// Taken from the constant, so that the expected line for top() on an empty stack follows it.
const std::string emptyTop = std::to_string(StackArray::emptyTop);

// Row names become test names, so each must be unique and use only letters, digits and
// underscores. Where stdout has failed, the record stops at print: with no clear and no push, the
// stack still holds 4. With capacity 0 the stack is full and empty at once, so all four calls are
// made, yet the push names no cell.
INSTANTIATE_TEST_SUITE_P(
    RecordedStack, Recorded,
    testing::Values(
        RecordCase{"a_value_given_to_a_stack_with_room_is_checked_for_and_pushed",
                   2,
                   {1},
                   false,
                   {{Act::feedValue, 5}},
                   {"isFull() gave 0, size 1 to 1", "push(5), size 1 to 2, cell 1 = 5"},
                   ""},
        RecordCase{"a_full_stack_is_printed_cleared_and_pushed_onto_in_that_order",
                   2,
                   {1, 2},
                   false,
                   {{Act::feedValue, 3}},
                   {"isFull() gave 1, size 2 to 2", "print(), size 2 to 2", "clear(), size 2 to 0",
                    "push(3), size 0 to 1, cell 0 = 3"},
                   "Stack [ 0 ]= 1\nStack [ 1 ]= 2\n"},
        RecordCase{"capacity_0_prints_empty_and_the_push_stores_nothing",
                   0,
                   {},
                   false,
                   {{Act::feedValue, 4}},
                   {"isFull() gave 1, size 0 to 0", "print(), size 0 to 0", "clear(), size 0 to 0",
                    "push(4), size 0 to 0"},
                   "The Stack is empty\n"},
        RecordCase{"a_push_on_a_full_stack_stores_nothing",
                   1,
                   {7},
                   false,
                   {{Act::push, 8}},
                   {"push(8), size 1 to 1"},
                   ""},
        RecordCase{"once_stdout_has_failed_print_is_the_last_call_and_stdout_stays_failed",
                   1,
                   {4},
                   true,
                   {{Act::feedValue, 5}},
                   {"isFull() gave 1, size 1 to 1", "print(), size 1 to 1"},
                   ""},
        RecordCase{"each_other_operation_is_recorded_with_what_it_gave",
                   3,
                   {5, 6},
                   false,
                   {{Act::top},
                    {Act::getSize},
                    {Act::isEmpty},
                    {Act::pop},
                    {Act::isFull},
                    {Act::clear},
                    {Act::top},
                    {Act::isEmpty},
                    {Act::pop}},
                   {"top() gave 6, size 2 to 2", "getSize() gave 2, size 2 to 2",
                    "isEmpty() gave 0, size 2 to 2", "pop(), size 2 to 1", "isFull() gave 0, size 1 to 1",
                    "clear(), size 1 to 0", "top() gave " + emptyTop + ", size 0 to 0",
                    "isEmpty() gave 1, size 0 to 0", "pop(), size 0 to 0"},
                   ""},
        RecordCase{"print_of_an_empty_stack_is_copied_unflushed_as_it_is_written",
                   2,
                   {},
                   false,
                   {{Act::print}, {Act::push, 9}, {Act::print}},
                   {"print(), size 0 to 0", "push(9), size 0 to 1, cell 0 = 9", "print(), size 1 to 1"},
                   "The Stack is empty\nStack [ 0 ]= 9\n"}),
    RowName());

} // namespace
