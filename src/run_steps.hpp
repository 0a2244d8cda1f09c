#pragma once

#include "item.hpp"
#include "stack-array/stack_array.hpp"

#include <array>
#include <cstdint>
#include <optional>

// The run's own account of itself, for the web page, which draws it: one
// record per item, told when the program is done with the item, however it
// ended there, and one when the run ends. Only the page's build makes them,
// in page_steps.cpp; in every other build these do nothing and are always
// inlined, even unoptimised, so the program's start-up and loop are what
// they would be without them.
namespace run_steps {

#ifdef STACK_ARRAY_PAGE_STEPS
// The stack as its interface gives it, with its stored values bottom first.
struct StackState {
    std::int32_t size;
    std::int32_t top;
    bool full;
    bool empty;
    std::array<std::int32_t, valueCount> storedValues;
};

// What giving the item's value to the stack did: the stack written out and
// emptied, and the value given to push.
void stackEmptied(const StackArray& stack);
void valueGiven(const StackArray& stack);

// The record of one item, from its reading until the program is done with
// it, told then, however that came about; stack is the one the values go
// to, where there is one yet.
class ItemStep {
public:
    ItemStep(Item handled, const StackArray* stack);
    ~ItemStep(); // NOLINT(performance-trivially-destructible): where the record is told, if it is
    void read(std::int32_t readValue);
    void stackMade(const StackArray& stack);

    ItemStep(const ItemStep&) = delete;
    ItemStep& operator=(const ItemStep&) = delete;
    ItemStep(ItemStep&&) = delete;
    ItemStep& operator=(ItemStep&&) = delete;

private:
    friend void stackEmptied(const StackArray& stack);
    friend void valueGiven(const StackArray& stack);

    Item item;
    std::optional<std::int32_t> value;
    std::optional<StackState> before;
    std::optional<StackState> emptied; // written out and emptied, as a full stack is
    std::optional<StackState> after;   // made, or given the value to push
};

void runEnded(int status);
#else
[[gnu::always_inline]] inline void stackEmptied(const StackArray& /*stack*/) {}
[[gnu::always_inline]] inline void valueGiven(const StackArray& /*stack*/) {}

class ItemStep {
public:
    [[gnu::always_inline]] ItemStep(Item /*item*/, const StackArray* /*stack*/) {}
    [[gnu::always_inline]] void read(std::int32_t /*value*/) {}
    [[gnu::always_inline]] void stackMade(const StackArray& /*stack*/) {}
};

[[gnu::always_inline]] inline void runEnded(int /*status*/) {}
#endif

} // namespace run_steps
