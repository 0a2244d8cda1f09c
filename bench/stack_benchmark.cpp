// The stack's operations beside what a user could take instead: std::stack
// over a reserved std::vector and over std::deque, and a bare array with an
// index and no checks at all.

#include "stack-array/stack_array.hpp"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <stack>
#include <vector>

namespace {

constexpr std::int32_t benchmarkCapacity = 1024;

// std::stack hides its container; these reach it only to reserve and to clear.
class ReservedVectorStack : public std::stack<std::int32_t, std::vector<std::int32_t>> {
public:
    explicit ReservedVectorStack(std::int32_t capacity) { c.reserve(static_cast<std::size_t>(capacity)); }
    void clear() { c.clear(); }
};

class DequeStack : public std::stack<std::int32_t, std::deque<std::int32_t>> {
public:
    explicit DequeStack(std::int32_t /*capacity*/) {}
    void clear() { c.clear(); }
};

// The floor: what the stack would cost if it trusted every caller.
class BareArrayStack {
public:
    explicit BareArrayStack(std::int32_t capacity)
        : cells(std::make_unique_for_overwrite<std::int32_t[]>( // NOLINT(*-avoid-c-arrays): the point
              static_cast<std::size_t>(capacity))) {}
    void push(std::int32_t value) { cells[static_cast<std::size_t>(++topIndex)] = value; }
    void pop() { --topIndex; }
    [[nodiscard]] std::int32_t top() const { return cells[static_cast<std::size_t>(topIndex)]; }
    void clear() { topIndex = -1; }

private:
    std::unique_ptr<std::int32_t[]> cells; // NOLINT(*-avoid-c-arrays): a bare array is the point
    std::int32_t topIndex = -1;
};

template <typename Stack> void fillThenClear(benchmark::State& state) {
    Stack stack(benchmarkCapacity);
    for (auto _ : state) {
        for (std::int32_t value = 0; value < benchmarkCapacity; ++value) {
            stack.push(value);
        }
        benchmark::DoNotOptimize(stack.top());
        stack.clear();
    }
    state.SetItemsProcessed(state.iterations() * benchmarkCapacity);
}

template <typename Stack> void pushThenPop(benchmark::State& state) {
    Stack stack(benchmarkCapacity);
    stack.push(0);
    std::int32_t value = 0;
    for (auto _ : state) {
        stack.push(++value);
        stack.pop();
        benchmark::ClobberMemory();
    }
}

// The stack's address is handed to the optimiser's barrier on every
// iteration, which may then have changed the stack, so that the read of its
// top cannot be hoisted out of the loop; each value read is added up, so that
// the read cannot be left out: a value handed to DoNotOptimize alone may stay
// in memory, unread.
template <typename Stack> void top(benchmark::State& state) {
    Stack stack(benchmarkCapacity);
    stack.push(1);
    std::uint32_t sum = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&stack);
        sum += static_cast<std::uint32_t>(stack.top());
    }
    benchmark::DoNotOptimize(sum);
}

BENCHMARK_TEMPLATE(fillThenClear, StackArray);
BENCHMARK_TEMPLATE(fillThenClear, ReservedVectorStack);
BENCHMARK_TEMPLATE(fillThenClear, DequeStack);
BENCHMARK_TEMPLATE(fillThenClear, BareArrayStack);
BENCHMARK_TEMPLATE(pushThenPop, StackArray);
BENCHMARK_TEMPLATE(pushThenPop, ReservedVectorStack);
BENCHMARK_TEMPLATE(pushThenPop, DequeStack);
BENCHMARK_TEMPLATE(pushThenPop, BareArrayStack);
BENCHMARK_TEMPLATE(top, StackArray);
BENCHMARK_TEMPLATE(top, ReservedVectorStack);
BENCHMARK_TEMPLATE(top, DequeStack);
BENCHMARK_TEMPLATE(top, BareArrayStack);

} // namespace
