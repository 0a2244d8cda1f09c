// Fills a stack past its capacity and prints what it holds: 1, 2, then the
// empty stack's top.
#include <stack-array/stack_array.hpp>

#include <cstdio>

// The stack's target asks for no newer standard than the one its users choose.
static_assert(__cplusplus == 201703L, "the consumer is built as C++17");

int main() {
    StackArray stack(2);
    for (const int value : {1, 2, 3}) {
        stack.push(value);
    }
    stack.print();
    stack.clear();
    std::printf("%d\n", stack.top());
    return stack.isEmpty() ? 0 : 1;
}
