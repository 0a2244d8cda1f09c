#pragma once

#include <cstdint>
#include <iostream>

// Gives the stack one value, as the program does with each it reads: a full
// stack is first written to std::cout, bottom first, and emptied. Gives false,
// with the stack left full and the value not pushed, once std::cout has
// failed: going on after a lost dump would only lose more of the output.
// Stack is a StackArray, or anything with its isFull, print, clear and push.
template <class Stack> bool feedValue(Stack& stack, std::int32_t value) {
    if (stack.isFull()) {
        stack.print();
        // An empty stack's line is not flushed by print: flushing every dump
        // sends it as soon as the value that triggers it has come.
        std::cout.flush();
        if (!std::cout) {
            return false;
        }
        stack.clear();
    }
    stack.push(value);
    return true;
}
