// What the web page's build adds to the program: its account of its one run,
// told to the page as the program takes it. The page hands the module a
// function, recordStep, that gets each record as an object: one per item
// the program handled, when it is done with it, and one at the end. A
// record's calls are those feedValue made, as it made them, and what it
// says became of the item is what those calls did. Nothing here allocates
// in the program's memory, so that the record cannot take from the stack
// what it needs, nor fail as the stack's allocation would.

#include "item.hpp"
#include "page_stack.hpp"
#include "recorded_stack.hpp"
#include "run_steps.hpp"
#include "stack-array/stack_array.hpp"

#include <emscripten/val.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace {

using emscripten::val;

// The stack's stored values, bottom first: each as top() gave it after the
// push that stored it. A push is the only way into a cell, and every push
// is recorded, so no cell is missed; a run pushes valueCount values at most.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the run's own, as the stack is
std::array<std::int32_t, valueCount> storedValues{};

// The capacity the stack was made of, which its interface does not give.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
std::int32_t stackCapacity = 0;

val stackToPage(const StackState& state, std::span<const std::int32_t> stored) {
    return toPage(PageStack{.capacity = stackCapacity,
                            .size = state.size,
                            .top = state.top,
                            .full = state.full,
                            .empty = state.empty,
                            .storedValues =
                                stored.first(std::min(static_cast<std::size_t>(state.size), stored.size()))});
}

void tell(const val& record) { val::module_property("recordStep")(record); }

} // namespace

namespace run_steps {

ItemStep::ItemStep(Item handled, const StackArray* stack) : item(handled) {
    if (stack != nullptr) {
        before = StackSeen{stateOf(*stack), storedValues};
    }
}

void ItemStep::read(std::int32_t readValue) { value = readValue; }

void ItemStep::stackMade(const StackArray& stack) {
    stackCapacity = *value;
    made = stateOf(stack);
}

void ItemStep::record(const StackCall& call) {
    if (const std::optional<std::int32_t> cell = cellWritten(call)) {
        storedValues.at(static_cast<std::size_t>(*cell)) = call.after.top;
    }
    calls.add(call);
}

// What became of the item, from what its calls did: the stack made of the
// capacity; the value pushed, or dropped by a stack still full, as push
// left it; or neither, where the run stopped at the item.
ItemStep::~ItemStep() {
    const std::span<const StackCall> recordedCalls = calls.all();
    const auto callOf = [&](StackOperation operation) -> const StackCall* {
        const auto found = std::find_if(recordedCalls.begin(), recordedCalls.end(),
                                        [&](const StackCall& call) { return call.operation == operation; });
        return found == recordedCalls.end() ? nullptr : &*found;
    };
    const StackCall* const fullCheck = callOf(StackOperation::isFull);
    const StackCall* const emptying = callOf(StackOperation::clear);
    const StackCall* const push = callOf(StackOperation::push);
    const char* outcome = "stopped";
    std::optional<StackState> after;
    if (made) {
        outcome = "made";
        after = made;
    } else if (push != nullptr) {
        outcome = cellWritten(*push) ? "pushed" : "dropped";
        after = push->after;
    }
    val told = val::object();
    told.set("kind", "item");
    told.set("name", val(ItemName(item).c_str()));
    if (value) {
        told.set("value", *value);
    }
    told.set("metFullStack", fullCheck != nullptr && fullCheck->returned == 1);
    val callsTold = val::array();
    for (const StackCall& call : recordedCalls) {
        callsTold.call<void>(
            "push", toPage(call, call.operation == StackOperation::print ? printedLines.c_str() : ""));
    }
    told.set("calls", callsTold);
    told.set("before", before ? stackToPage(before->state, before->storedValues) : val::undefined());
    told.set("emptied", emptying != nullptr ? stackToPage(emptying->after, storedValues) : val::undefined());
    told.set("after", after ? stackToPage(*after, storedValues) : val::undefined());
    told.set("outcome", outcome);
    tell(told);
}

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
