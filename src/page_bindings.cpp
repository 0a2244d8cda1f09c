// What the web page runs beside the program's main: the program's own reader,
// stack and handling of a value, a value at a time, so that the page draws
// every step from the code that makes it, and only draws.

#include "feed_value.hpp"
#include "integer_reader.hpp"
#include "stack-array/stack_array.hpp"

#include <emscripten/bind.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>

namespace {

// Hands out the bytes of a string, as a file holding them would.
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

// Puts a string under std::cout for as long as it lives, to hold what the
// stack writes there.
class CapturedStdout {
public:
    CapturedStdout() : previous(std::cout.rdbuf(written.rdbuf())) {}
    ~CapturedStdout() { std::cout.rdbuf(previous); }
    CapturedStdout(const CapturedStdout&) = delete;
    CapturedStdout& operator=(const CapturedStdout&) = delete;
    CapturedStdout(CapturedStdout&&) = delete;
    CapturedStdout& operator=(CapturedStdout&&) = delete;

    [[nodiscard]] std::string text() const { return written.str(); }

private:
    std::ostringstream written;
    std::streambuf* previous;
};

} // namespace

// One run of the program over an input, a value at a time: the capacity is
// read and the stack made at once; each call of next() reads one value and
// feeds it to the stack as the program does. The input is kept, since the
// reader reads it where it lies, and so comes before the reader, whatever
// padding that costs the one walk a run makes.
class Walk { // NOLINT(clang-analyzer-optin.performance.Padding)
public:
    explicit Walk(std::string text) : input(std::move(text)), reader(TextSource(input)) {
        const ReadResult capacityRead = reader.next();
        if (capacityRead.status != ReadStatus::ok || capacityRead.value < 0) {
            return;
        }
        try {
            stack.emplace(capacityRead.value);
        } catch (const std::bad_alloc&) {
            return;
        }
        capacityMade = capacityRead.value;
    }

    // Whether the capacity was read and its stack made; all below needs it.
    [[nodiscard]] bool made() const { return stack.has_value(); }
    [[nodiscard]] std::int32_t capacity() const { return capacityMade; }

    // Reads the next value and feeds it to the stack; false, with the stack
    // as it was, when no value could be read.
    bool next() {
        const ReadResult valueRead = reader.next();
        if (valueRead.status != ReadStatus::ok) {
            return false;
        }
        lastValue = valueRead.value;
        const CapturedStdout captured;
        const bool fed = feedValue(*stack, valueRead.value);
        lastWritten = captured.text();
        return fed;
    }

    // The value the last call of next() read, and what feeding it wrote.
    [[nodiscard]] std::int32_t value() const { return lastValue; }
    [[nodiscard]] std::string written() const { return lastWritten; }

    // The stack as its own interface shows it.
    [[nodiscard]] std::int32_t getSize() const { return stack->getSize(); }
    [[nodiscard]] std::int32_t top() const { return stack->top(); }
    [[nodiscard]] bool isFull() const { return stack->isFull(); }
    [[nodiscard]] bool isEmpty() const { return stack->isEmpty(); }

    // The lines print() writes of the stack as it is now.
    [[nodiscard]] std::string printed() const {
        const CapturedStdout captured;
        stack->print();
        return captured.text();
    }

private:
    std::string input;
    IntegerReader<TextSource> reader;
    std::optional<StackArray> stack;
    std::int32_t capacityMade = 0;
    std::int32_t lastValue = 0;
    std::string lastWritten;
};

EMSCRIPTEN_BINDINGS(stack_array_page) {
    emscripten::constant("valueCount", valueCount);
    emscripten::class_<Walk>("Walk")
        .constructor<std::string>()
        .function("made", &Walk::made)
        .function("capacity", &Walk::capacity)
        .function("next", &Walk::next)
        .function("value", &Walk::value)
        .function("written", &Walk::written)
        .function("getSize", &Walk::getSize)
        .function("top", &Walk::top)
        .function("isFull", &Walk::isFull)
        .function("isEmpty", &Walk::isEmpty)
        .function("printed", &Walk::printed);
}
