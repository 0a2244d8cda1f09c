#pragma once

#include <cstddef>

// How many times the test program has called the global operator new.
std::size_t allocationCount();
