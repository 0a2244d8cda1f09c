#pragma once

#include "stack-array/stack_array.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <optional>
#include <streambuf>
#include <string_view>

// What the web page's build shows of each call on a stack: the call as it
// was made, with what the class's interface gave just before and just after
// it, so that the page tells what happened from the calls themselves.

enum class StackOperation { isFull, isEmpty, getSize, top, push, pop, clear, print };

constexpr std::string_view nameOf(StackOperation operation) {
    constexpr auto names = std::to_array<std::string_view>(
        {"isFull", "isEmpty", "getSize", "top", "push", "pop", "clear", "print"});
    return names.at(static_cast<std::size_t>(operation));
}

// The stack as its interface gives it.
struct StackState {
    std::int32_t size;
    std::int32_t top;
    bool full;
    bool empty;
};

inline StackState stateOf(const StackArray& stack) {
    return {stack.getSize(), stack.top(), stack.isFull(), stack.isEmpty()};
}

struct StackCall {
    StackOperation operation{};
    std::optional<std::int32_t> argument; // push's value
    std::optional<std::int32_t> returned; // a bool as 0 or 1
    StackState before{};
    StackState after{};
};

// The cell a push stored its value in, where it stored it: the stack grew
// by one, and the value is on top.
inline std::optional<std::int32_t> cellWritten(const StackCall& call) {
    if (call.operation == StackOperation::push && call.after.size == call.before.size + 1) {
        return call.after.size - 1;
    }
    return std::nullopt;
}

// While it lives, what is written to the stream goes on to the stream's own
// buffer, and a copy of all that buffer took to another. It holds nothing
// itself, so that a flush and a failure reach the stream's buffer as they
// would without it, and the stream's state is kept as it was, where setting
// its buffer would clear it.
class CopyingBuffer : public std::streambuf {
public:
    CopyingBuffer(std::ostream& copied, std::streambuf& copiedTo)
        : stream(copied), destination(*copied.rdbuf()), copy(copiedTo) {
        swapInto(*this);
    }
    ~CopyingBuffer() override { swapInto(destination); }

    CopyingBuffer(const CopyingBuffer&) = delete;
    CopyingBuffer& operator=(const CopyingBuffer&) = delete;
    CopyingBuffer(CopyingBuffer&&) = delete;
    CopyingBuffer& operator=(CopyingBuffer&&) = delete;

protected:
    int_type overflow(int_type character) override {
        if (traits_type::eq_int_type(character, traits_type::eof())) {
            return traits_type::not_eof(character);
        }
        const char written = traits_type::to_char_type(character);
        return xsputn(&written, 1) == 1 ? character : traits_type::eof();
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override {
        const std::streamsize passed = destination.sputn(text, count);
        copy.sputn(text, passed);
        return passed;
    }

    int sync() override { return destination.pubsync(); }

private:
    void swapInto(std::streambuf& buffer) {
        const std::ios::iostate state = stream.rdstate();
        stream.rdbuf(&buffer);
        stream.clear(state);
    }

    std::ostream& stream;
    std::streambuf& destination;
    std::streambuf& copy;
};

// A StackArray whose every call is made on the stack and then told to the
// log, in the order made: log.record(call) for each, and log.printed(), a
// buffer that takes a copy of what print writes to std::cout.
template <class Log> class RecordedStack {
public:
    RecordedStack(StackArray& recorded, Log& told) : stack(recorded), log(told) {}

    void push(std::int32_t value) {
        made(StackOperation::push, value, [&] { stack.push(value); });
    }
    void pop() {
        made(StackOperation::pop, std::nullopt, [&] { stack.pop(); });
    }
    void clear() {
        made(StackOperation::clear, std::nullopt, [&] { stack.clear(); });
    }
    [[nodiscard]] std::int32_t top() const {
        return gave(StackOperation::top, [&] { return stack.top(); });
    }
    [[nodiscard]] bool isFull() const {
        return gave(StackOperation::isFull, [&] { return stack.isFull(); });
    }
    [[nodiscard]] bool isEmpty() const {
        return gave(StackOperation::isEmpty, [&] { return stack.isEmpty(); });
    }
    [[nodiscard]] std::int32_t getSize() const {
        return gave(StackOperation::getSize, [&] { return stack.getSize(); });
    }
    // print writes to std::cout as it would, and a copy goes to the log.
    void print() const {
        made(StackOperation::print, std::nullopt, [&] {
            const CopyingBuffer copying(std::cout, log.printed());
            stack.print();
        });
    }

private:
    // Each makes the call, then records it with the states around it, and
    // what it gave, where it gives something.
    template <class Call>
    void made(StackOperation operation, std::optional<std::int32_t> argument, Call call) const {
        StackCall record = started(operation, argument);
        call();
        record.after = stateOf(stack);
        log.record(record);
    }

    template <class Call> [[nodiscard]] auto gave(StackOperation operation, Call call) const {
        StackCall record = started(operation, std::nullopt);
        const auto returned = call();
        record.returned = static_cast<std::int32_t>(returned);
        record.after = stateOf(stack);
        log.record(record);
        return returned;
    }

    [[nodiscard]] StackCall started(StackOperation operation, std::optional<std::int32_t> argument) const {
        return {.operation = operation,
                .argument = argument,
                .returned = std::nullopt,
                .before = stateOf(stack),
                .after = {}};
    }

    StackArray& stack;
    Log& log;
};
