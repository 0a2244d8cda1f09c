// Fills a stack past its capacity and prints what it holds: 1, 2, then the
// empty stack's top.
#include <stack_array.hpp>

#include <cstdio>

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
