// What the web page's build adds for the class by hand: one StackArray that
// the page makes and calls, an operation at a time, and the program's own
// reading of an integer for the values typed. Each operation gives the call
// as it was recorded: what the class gave, and its state before and after;
// the page only says it in words.

#include "integer_reader.hpp"
#include "page_stack.hpp"
#include "recorded_stack.hpp"
#include "stack-array/stack_array.hpp"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace {

using emscripten::val;

// What the page's stack has done: the last call made on it, the lines the
// last print wrote, and its stored values, bottom first, each as top() gave
// it after the push that stored it, as a push is the only way into a cell.
class HandLog {
public:
    void record(const StackCall& call) {
        storedValues.resize(static_cast<std::size_t>(call.after.size));
        if (const std::optional<std::int32_t> cell = cellWritten(call)) {
            storedValues.at(static_cast<std::size_t>(*cell)) = call.after.top;
        }
        last = call;
    }

    std::streambuf& printed() { return lines; }

    // The last call, as the page tells it, and then no more: what print
    // wrote is told once.
    val lastCall() {
        val told = toPage(last, lines.str().c_str());
        lines.str("");
        return told;
    }

    void clear() { storedValues.clear(); }
    [[nodiscard]] std::span<const std::int32_t> stored() const { return storedValues; }

private:
    StackCall last{};
    std::stringbuf lines;
    std::vector<std::int32_t> storedValues;
};

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the page's one stack
std::optional<StackArray> stack;
std::int32_t stackCapacity = 0;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// What the stack did, made at the first call, as making it can throw.
HandLog& handLog() {
    static HandLog log;
    return log;
}

RecordedStack<HandLog> recorded() { return {*stack, handLog()}; }

// The stack as its interface gives it, drawn as the steps of a run are.
val state() {
    if (!stack) {
        return val::null();
    }
    const StackState now = stateOf(*stack);
    return toPage(PageStack{.capacity = stackCapacity,
                            .size = now.size,
                            .top = now.top,
                            .full = now.full,
                            .empty = now.empty,
                            .storedValues = handLog().stored()});
}

// Makes the stack afresh, or gives the name of what the class threw; either
// way the last one is gone, as emplace destroys it first.
std::string make(std::int32_t capacity) {
    handLog().clear();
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

// Each calls the class through the recorded stack, and gives the call.
val push(std::int32_t value) {
    recorded().push(value);
    return handLog().lastCall();
}
val pop() {
    recorded().pop();
    return handLog().lastCall();
}
val clear() {
    recorded().clear();
    return handLog().lastCall();
}
val top() {
    static_cast<void>(recorded().top());
    return handLog().lastCall();
}
val isFull() {
    static_cast<void>(recorded().isFull());
    return handLog().lastCall();
}
val isEmpty() {
    static_cast<void>(recorded().isEmpty());
    return handLog().lastCall();
}
val getSize() {
    static_cast<void>(recorded().getSize());
    return handLog().lastCall();
}
val print() {
    recorded().print();
    return handLog().lastCall();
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
