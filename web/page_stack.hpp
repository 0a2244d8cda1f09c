#pragma once

#include "recorded_stack.hpp"

#include <emscripten/val.h>

#include <cstdint>
#include <span>

// A stack as the web page draws it (drawStack, in web/drawing.js): what its
// interface gives, the capacity it was made of, which that does not, and its
// stored values, bottom first.
struct PageStack {
    std::int32_t capacity;
    std::int32_t size;
    std::int32_t top;
    bool full;
    bool empty;
    std::span<const std::int32_t> storedValues;
};

inline emscripten::val toPage(const PageStack& stack) {
    emscripten::val cells = emscripten::val::array();
    for (const std::int32_t value : stack.storedValues) {
        cells.call<void>("push", value);
    }
    emscripten::val told = emscripten::val::object();
    told.set("capacity", stack.capacity);
    told.set("size", stack.size);
    told.set("top", stack.top);
    told.set("full", stack.full);
    told.set("empty", stack.empty);
    told.set("cells", cells);
    return told;
}

inline emscripten::val toPage(const StackState& state) {
    emscripten::val told = emscripten::val::object();
    told.set("size", state.size);
    told.set("top", state.top);
    told.set("full", state.full);
    told.set("empty", state.empty);
    return told;
}

// A call as the page tells it (web/inside.js), with the lines it printed,
// for print.
inline emscripten::val toPage(const StackCall& call, const char* printed) {
    emscripten::val told = emscripten::val::object();
    told.set("name", emscripten::val(nameOf(call.operation).data())); // a literal's, NUL-terminated
    if (call.argument) {
        told.set("argument", *call.argument);
    }
    if (call.returned) {
        const bool givesBool =
            call.operation == StackOperation::isFull || call.operation == StackOperation::isEmpty;
        told.set("returned",
                 givesBool ? emscripten::val(*call.returned != 0) : emscripten::val(*call.returned));
    }
    told.set("before", toPage(call.before));
    told.set("after", toPage(call.after));
    if (const std::optional<std::int32_t> cell = cellWritten(call)) {
        told.set("cell", *cell);
    }
    if (call.operation == StackOperation::print) {
        told.set("printed", emscripten::val(printed));
    }
    return told;
}
