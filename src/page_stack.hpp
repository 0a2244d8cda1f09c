#pragma once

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
