// What the web page's build adds for the class by hand: one StackArray that
// the page makes and calls, an operation at a time, and the program's own
// reading of an integer for the values typed. Each function gives what the
// class gave; the page only says it in words.

#include "integer_reader.hpp"
#include "page_stack.hpp"
#include "stack-array/stack_array.hpp"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace {

using emscripten::val;

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the page's one stack, and what it holds
std::optional<StackArray> stack;
std::int32_t stackCapacity = 0;
// Its stored values, bottom first, each as top() gave it while it was on
// top: a push is the only way into a cell, and each is followed here.
std::vector<std::int32_t> storedValues;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// The stack as its interface gives it, drawn as the steps of a run are.
val state() {
    if (!stack) {
        return val::null();
    }
    const std::int32_t size = stack->getSize();
    storedValues.resize(static_cast<std::size_t>(size));
    if (size > 0) {
        storedValues.back() = stack->top();
    }
    return toPage(PageStack{.capacity = stackCapacity,
                            .size = size,
                            .top = stack->top(),
                            .full = stack->isFull(),
                            .empty = stack->isEmpty(),
                            .storedValues = storedValues});
}

// Makes the stack afresh, or gives the name of what the class threw; either
// way the last one is gone, as emplace destroys it first.
std::string make(std::int32_t capacity) {
    storedValues.clear();
    try {
        stack.emplace(capacity);
    } catch (const std::bad_array_new_length&) {
        return "std::bad_array_new_length";
    } catch (const std::bad_alloc&) {
        return "std::bad_alloc";
    }
    stackCapacity = capacity;
    return "";
}

void push(std::int32_t value) { stack->push(value); }
void pop() { stack->pop(); }
void clear() { stack->clear(); }
std::int32_t top() { return stack->top(); }
bool isFull() { return stack->isFull(); }
bool isEmpty() { return stack->isEmpty(); }
std::int32_t getSize() { return stack->getSize(); }

// The lines print() writes, caught on their way to std::cout.
std::string print() {
    std::ostringstream lines;
    std::streambuf* const output = std::cout.rdbuf(lines.rdbuf());
    stack->print();
    std::cout.rdbuf(output);
    return lines.str();
}

// Hands out the text once, as a file of it would be read.
class TextSource {
public:
    explicit TextSource(std::string_view contents) : text(contents) {}

    std::ptrdiff_t operator()(char* buffer, std::size_t size) {
        const std::size_t count = text.copy(buffer, size);
        text.remove_prefix(count);
        return static_cast<std::ptrdiff_t>(count);
    }

private:
    std::string_view text;
};

// Reads text as the program reads an item: gives what its reader made of it,
// "ok" with the value, "nothing", "notAnInteger" or "outOfRange"; text of
// more than one item is not an integer.
val readInteger(const std::string& text) {
    // The reader's buffer is far too large for the stack of a call.
    const auto reader = std::make_unique<IntegerReader<TextSource>>(TextSource(text));
    const ReadResult read = reader->next();
    val result = val::object();
    switch (read.status) {
    case ReadStatus::ok:
        if (reader->next().status != ReadStatus::endOfInput) {
            result.set("status", "notAnInteger");
            break;
        }
        result.set("status", "ok");
        result.set("value", read.value);
        break;
    case ReadStatus::endOfInput:
        result.set("status", "nothing");
        break;
    case ReadStatus::outOfRange:
        result.set("status", "outOfRange");
        break;
    case ReadStatus::notAnInteger:
    case ReadStatus::utf16Text:
    case ReadStatus::readError:
        result.set("status", "notAnInteger");
        break;
    }
    return result;
}

} // namespace

// Named apart from the module's own properties, such as print.
EMSCRIPTEN_BINDINGS(stack_by_hand) {
    emscripten::function("stackMake", &make);
    emscripten::function("stackPush", &push);
    emscripten::function("stackPop", &pop);
    emscripten::function("stackClear", &clear);
    emscripten::function("stackTop", &top);
    emscripten::function("stackIsFull", &isFull);
    emscripten::function("stackIsEmpty", &isEmpty);
    emscripten::function("stackGetSize", &getSize);
    emscripten::function("stackPrint", &print);
    emscripten::function("stackState", &state);
    emscripten::function("readInteger", &readInteger);
    emscripten::constant("emptyTop", StackArray::emptyTop);
    emscripten::constant("lowestValue", std::numeric_limits<std::int32_t>::min());
    emscripten::constant("highestValue", std::numeric_limits<std::int32_t>::max());
}
