// Stands in for the web page's record of a run with one that cannot be made:
// it throws std::bad_alloc, as a record that allocates could, where
// STACK_ARRAY_FAILING_RECORD says: "capacity", as the stack made of the
// capacity is recorded, or "emptied", as a full stack written out and
// emptied is.
// Whatever the record does, the program must not take its failure for its
// own, nor go on after it.

#include "item.hpp"
#include "run_steps.hpp"

#include <cstdlib>
#include <new>
#include <string_view>

namespace {

void failIfAt(std::string_view step) {
    const char* const failingAt = std::getenv("STACK_ARRAY_FAILING_RECORD"); // NOLINT(concurrency-mt-unsafe)
    if (failingAt != nullptr && step == failingAt) {
        throw std::bad_alloc();
    }
}

} // namespace

namespace run_steps {

ItemStep::ItemStep(Item handled, const StackArray* /*stack*/) : item(handled) {}
ItemStep::~ItemStep() = default;
void ItemStep::read(std::int32_t readValue) { value = readValue; }
void ItemStep::stackMade(const StackArray& /*stack*/) { failIfAt(ItemName(item).view()); }
// Keeps each call, as the page's record does, and fails at the one that
// empties the stack.
void ItemStep::record(const StackCall& call) {
    calls.add(call);
    if (call.operation == StackOperation::clear) {
        failIfAt("emptied");
    }
}
void runEnded(int /*status*/) {}

} // namespace run_steps
