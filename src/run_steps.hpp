#pragma once

#include "stack-array/stack_array.hpp"

#include <cstdint>

// The steps of a run, told as the program takes them, for the web page,
// which draws them. Only the page's build records them, in page_steps.cpp;
// in every other build these do nothing and are always inlined, even
// unoptimised, so the program's start-up and loop are what they would be
// without them. Items are numbered as the program numbers them: 0 for the
// capacity, then the values.
namespace run_steps {

#ifdef STACK_ARRAY_PAGE_STEPS
void stackMade(const StackArray& stack);
void itemRead(int item, std::int32_t value);
void fullStackMet(const StackArray& stack);
void stackEmptied(const StackArray& stack);
void valuePushed(const StackArray& stack);
void stoppedAt(int item);
#else
[[gnu::always_inline]] inline void stackMade(const StackArray& /*stack*/) {}
[[gnu::always_inline]] inline void itemRead(int /*item*/, std::int32_t /*value*/) {}
[[gnu::always_inline]] inline void fullStackMet(const StackArray& /*stack*/) {}
[[gnu::always_inline]] inline void stackEmptied(const StackArray& /*stack*/) {}
[[gnu::always_inline]] inline void valuePushed(const StackArray& /*stack*/) {}
[[gnu::always_inline]] inline void stoppedAt(int /*item*/) {}
#endif

} // namespace run_steps
