// SPDX-License-Identifier: MIT
// Copyright (c) 2026 The stack-array developers

#pragma once

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <limits>
#include <new>

// A last-in-first-out store of 32-bit integers whose capacity is fixed at
// construction. Operations that cannot act do nothing; callers are expected
// to ask isFull() or isEmpty() first.
class StackArray {
public:
    // What top() gives for an empty stack. A stored value equal to it cannot
    // be told apart from an empty stack.
    static constexpr std::int32_t emptyTop = -100000;

    // Allocates the cells but leaves them uninitialised, so a huge capacity
    // reserves address space without touching it. Throws std::bad_alloc when
    // the array cannot be had, and its std::bad_array_new_length for a
    // negative capacity or one whose size in bytes a size_t cannot hold.
    explicit StackArray(std::int32_t fixedCapacity)
        : elements(allocateCells(fixedCapacity)), capacity(fixedCapacity), topIndex(noTop) {}

    // clang 14's analyzer has std::optional destroy its value twice.
    ~StackArray() { delete[] elements; } // NOLINT(clang-analyzer-cplusplus.NewDelete)

    // The stack owns its array alone; nothing needs a second one.
    StackArray(const StackArray&) = delete;
    StackArray& operator=(const StackArray&) = delete;
    StackArray(StackArray&&) = delete;
    StackArray& operator=(StackArray&&) = delete;

    // Stores value on top; drops it silently when the stack is full.
    void push(std::int32_t value) {
        if (isFull()) {
            return;
        }
        ++topIndex;
        elements[topIndex] = value;
    }

    // Drops the top value without returning it; does nothing when empty.
    void pop() {
        if (isEmpty()) {
            return;
        }
        --topIndex;
    }

    // The newest value, or emptyTop when nothing is stored.
    [[nodiscard]] std::int32_t top() const { return isEmpty() ? emptyTop : elements[topIndex]; }

    // A stack of capacity 0 is full and empty at once.
    [[nodiscard]] bool isFull() const { return topIndex == capacity - 1; }
    [[nodiscard]] bool isEmpty() const { return topIndex == noTop; }

    // The number of stored values.
    [[nodiscard]] std::int32_t getSize() const { return topIndex + 1; }

    // Writes one line per stored value to standard output, bottom first, each
    // flushed so that every line reaches its reader as soon as it is written.
    // An empty stack writes a single unflushed line.
    void print() const {
        if (isEmpty()) {
            std::cout << "The Stack is empty\n";
            return;
        }
        for (std::int32_t position = 0; position <= topIndex; ++position) {
            std::cout << "Stack [ " << position << " ]= " << elements[position] << std::endl;
        }
    }

    // Empties the stack in constant time; the cells keep their old contents.
    void clear() { topIndex = noTop; }

private:
    static constexpr std::int32_t noTop = -1;

    // The most cells whose size in bytes a size_t can hold.
    static constexpr std::size_t mostCells = std::numeric_limits<std::size_t>::max() / sizeof(std::int32_t);

    // Refuses a negative count, and one whose size overflows size_t, itself:
    // leaving either to new[] is not enough, as a compiler may drop a
    // new-expression whose storage never escapes, and the failure with it.
    static std::int32_t* allocateCells(std::int32_t count) {
        if (count < 0 || static_cast<std::size_t>(count) > mostCells) {
            throw std::bad_array_new_length();
        }
        // The constructor takes ownership at once; the class is the owner.
        return new std::int32_t[static_cast<std::size_t>(count)]; // NOLINT(cppcoreguidelines-owning-memory)
    }

    std::int32_t* elements;
    std::int32_t capacity;
    std::int32_t topIndex;
};
