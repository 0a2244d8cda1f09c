// What the web page's build adds to the program: its account of its one run,
// told to the page as the program takes it. The page hands the module a
// function, recordStep, that gets each record as an object: one per item
// the program handled, when it is done with it, and one at the end. What a
// record says of the stack is what the class's interface gave. Nothing here
// allocates in the program's memory, so that the record cannot take from
// the stack what it needs, nor fail as the stack's allocation would.

#include "item.hpp"
#include "page_stack.hpp"
#include "run_steps.hpp"
#include "stack-array/stack_array.hpp"

#include <emscripten/val.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace {

using emscripten::val;
using run_steps::ItemStep;
using run_steps::StackState;

// The item being handled, which what the stack does there is told to.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): one item is handled at a time
ItemStep* current = nullptr;

// The stack's stored values, bottom first: each as top() gave it while it
// was on top. A push is the only way into a cell, and every push is
// recorded, so no cell is missed; a run pushes valueCount values at most.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the run's own, as the stack is
std::array<std::int32_t, valueCount> storedValues{};

// The capacity the stack was made of, which its interface does not give.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
std::int32_t stackCapacity = 0;

StackState stateOf(const StackArray& stack) {
    const std::int32_t size = stack.getSize();
    if (size > 0 && static_cast<std::size_t>(size) <= storedValues.size()) {
        storedValues.at(static_cast<std::size_t>(size) - 1) = stack.top();
    }
    return {size, stack.top(), stack.isFull(), stack.isEmpty(), storedValues};
}

val stateToPage(const std::optional<StackState>& state) {
    if (!state) {
        return val::undefined();
    }
    const std::span<const std::int32_t> stored(state->storedValues);
    return toPage(PageStack{
        .capacity = stackCapacity,
        .size = state->size,
        .top = state->top,
        .full = state->full,
        .empty = state->empty,
        .storedValues = stored.first(std::min(static_cast<std::size_t>(state->size), stored.size()))});
}

void tell(const val& record) { val::module_property("recordStep")(record); }

// The operations of the class that feedValue called for a value read, in
// order: isFull, then print where the stack was full, clear where it was
// emptied after, and push where the value was given to it. None where no
// value was read, or the item is the capacity.
val callsMade(bool valueFed, bool metFullStack, bool emptied, bool valueGiven) {
    val calls = val::array();
    if (!valueFed) {
        return calls;
    }
    calls.call<void>("push", val("isFull"));
    if (metFullStack) {
        calls.call<void>("push", val("print"));
    }
    if (emptied) {
        calls.call<void>("push", val("clear"));
    }
    if (valueGiven) {
        calls.call<void>("push", val("push"));
    }
    return calls;
}

} // namespace

namespace run_steps {

ItemStep::ItemStep(Item handled, const StackArray* stack) : item(handled) {
    if (stack != nullptr) {
        before = stateOf(*stack);
    }
    current = this;
}

// What became of the item: the stack made of the capacity, or the value
// pushed, or dropped by a stack still full; or neither, where the run
// stopped at the item.
ItemStep::~ItemStep() {
    current = nullptr;
    const char* outcome = "stopped";
    if (after && item.number == capacityItem) {
        outcome = "made";
    } else if (after) {
        outcome = after->size > (emptied ? emptied : before)->size ? "pushed" : "dropped";
    }
    val record = val::object();
    record.set("kind", "item");
    record.set("name", val(ItemName(item).c_str()));
    if (value) {
        record.set("value", *value);
    }
    const bool valueFed = item.number != capacityItem && value;
    const bool metFullStack = valueFed && before->full;
    record.set("metFullStack", metFullStack);
    record.set("calls", callsMade(valueFed, metFullStack, emptied.has_value(), after.has_value()));
    record.set("before", stateToPage(before));
    record.set("emptied", stateToPage(emptied));
    record.set("after", stateToPage(after));
    record.set("outcome", outcome);
    tell(record);
}

void ItemStep::read(std::int32_t readValue) { value = readValue; }

void ItemStep::stackMade(const StackArray& stack) {
    stackCapacity = *value;
    after = stateOf(stack);
}

void stackEmptied(const StackArray& stack) { current->emptied = stateOf(stack); }

void valueGiven(const StackArray& stack) { current->after = stateOf(stack); }

void runEnded(int status) {
    val items = val::array();
    for (int number = capacityItem; number <= valueCount; ++number) {
        items.call<void>("push", val(ItemName(Item{number}).c_str()));
    }
    val record = val::object();
    record.set("kind", "end");
    record.set("status", status);
    record.set("items", items);
    tell(record);
}

} // namespace run_steps
