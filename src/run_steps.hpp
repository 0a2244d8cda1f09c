#pragma once

#include "item.hpp"
#include "stack-array/stack_array.hpp"

#include <cstdint>

#ifdef STACK_ARRAY_PAGE_STEPS
#include "recorded_stack.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <streambuf>
#endif

// The run's own account of itself, for the web page, which draws it: one
// record per item, told when the program is done with the item, however it
// ended there, and one when the run ends. Only the page's build makes them,
// in web/page_steps.cpp; in every other build these do nothing and are always
// inlined, even unoptimised, and the stack given the values is the
// StackArray itself, so the program's start-up and loop are what they would
// be without them.
namespace run_steps {

#ifdef STACK_ARRAY_PAGE_STEPS
// Holds the first bytes written to it, up to its size, and drops the rest.
template <std::size_t size> class FixedBuffer : public std::streambuf {
public:
    FixedBuffer() { setp(bytes.data(), bytes.data() + size); }
    // What it holds, NUL-terminated.
    [[nodiscard]] const char* c_str() {
        *pptr() = '\0';
        return bytes.data();
    }

    FixedBuffer(const FixedBuffer&) = delete;
    FixedBuffer& operator=(const FixedBuffer&) = delete;
    FixedBuffer(FixedBuffer&&) = delete;
    FixedBuffer& operator=(FixedBuffer&&) = delete;
    ~FixedBuffer() override = default;

private:
    std::array<char, size + 1> bytes{};
};

// The calls made on the stack for one item, in order. A call beyond the
// four that feedValue makes, isFull, print, clear and push, ends the run:
// the page must not tell of fewer calls than were made.
class CallsMade {
public:
    void add(const StackCall& call) {
        calls.at(count) = call;
        ++count;
    }
    [[nodiscard]] std::span<const StackCall> all() const { return {calls.data(), count}; }

private:
    static constexpr std::size_t mostCalls = 4;

    std::array<StackCall, mostCalls> calls{};
    std::size_t count = 0;
};

// The stack as the page draws it at a moment: what its interface gave,
// and the values it held.
struct StackSeen {
    StackState state;
    std::array<std::int32_t, valueCount> storedValues;
};

// The record of one item, from its reading until the program is done with
// it, told then, however that came about; stack is the one the values go
// to, where there is one yet. The calls feedValue made on it are recorded
// in it as they are made.
class ItemStep {
public:
    ItemStep(Item handled, const StackArray* stack);
    ~ItemStep(); // NOLINT(performance-trivially-destructible): where the record is told, if it is
    void read(std::int32_t readValue);
    void stackMade(const StackArray& stack);

    void record(const StackCall& call);
    std::streambuf& printed() { return printedLines; }

    ItemStep(const ItemStep&) = delete;
    ItemStep& operator=(const ItemStep&) = delete;
    ItemStep(ItemStep&&) = delete;
    ItemStep& operator=(ItemStep&&) = delete;

private:
    // The stack holds valueCount values at most, and print writes a line
    // of fewer than 32 bytes for each.
    static constexpr std::size_t mostPrinted = std::size_t{valueCount} * 32;

    Item item;
    std::optional<std::int32_t> value;
    std::optional<StackSeen> before;
    std::optional<StackState> made; // the stack made of the capacity
    CallsMade calls;
    FixedBuffer<mostPrinted> printedLines;
};

// The stack as feedValue is given it: one that records each call in the step.
inline RecordedStack<ItemStep> recorded(StackArray& stack, ItemStep& step) { return {stack, step}; }

void runEnded(int status);
#else
class ItemStep {
public:
    [[gnu::always_inline]] ItemStep(Item /*item*/, const StackArray* /*stack*/) {}
    [[gnu::always_inline]] void read(std::int32_t /*value*/) {}
    [[gnu::always_inline]] void stackMade(const StackArray& /*stack*/) {}
};

[[gnu::always_inline]] inline StackArray& recorded(StackArray& stack, ItemStep& /*step*/) { return stack; }

[[gnu::always_inline]] inline void runEnded(int /*status*/) {}
#endif

} // namespace run_steps
