// What the web page's build adds to the program: each step of its one run,
// told to the page as the program takes it. The page hands the module a
// function, recordStep, that gets each step as an object; the stack's state
// in it is what its interface gives, and the lines print() writes.

#include "run_steps.hpp"
#include "stack-array/stack_array.hpp"

#include <emscripten/val.h>

#include <cstdint>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

namespace {

using emscripten::val;

// The lines print() writes of the stack as it is now, caught on their way
// to std::cout, where the program's own output goes on as before.
std::string printed(const StackArray& stack) {
    std::ostringstream lines;
    std::streambuf* const output = std::cout.rdbuf(lines.rdbuf());
    stack.print();
    std::cout.rdbuf(output);
    return lines.str();
}

val stateOf(const StackArray& stack) {
    val state = val::object();
    state.set("size", stack.getSize());
    state.set("top", stack.top());
    state.set("full", stack.isFull());
    state.set("empty", stack.isEmpty());
    state.set("printed", printed(stack));
    return state;
}

void record(const char* kind, val step) {
    step.set("kind", kind);
    val::module_property("recordStep")(step);
}

void recordStack(const char* kind, const StackArray& stack) {
    val step = val::object();
    step.set("stack", stateOf(stack));
    record(kind, step);
}

} // namespace

namespace run_steps {

void stackMade(const StackArray& stack) { recordStack("made", stack); }
void fullStackMet(const StackArray& stack) { recordStack("fullStackMet", stack); }
void stackEmptied(const StackArray& stack) { recordStack("emptied", stack); }
void valuePushed(const StackArray& stack) { recordStack("pushed", stack); }

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the item, then what was read there
void itemRead(int item, std::int32_t value) {
    val step = val::object();
    step.set("item", item);
    step.set("value", value);
    record("read", step);
}

void stoppedAt(int item) {
    val step = val::object();
    step.set("item", item);
    record("stopped", step);
}

} // namespace run_steps
