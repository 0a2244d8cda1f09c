// Replaces the global allocation functions to count every allocation of the
// test program, the only way to see one made inside the stack. They live in a
// file of their own so that no caller can inline them: inlined, the compiler
// would see free() applied to memory that came from operator new.

#include "allocation_counter.hpp"

#include <cstdlib>
#include <new>

namespace {

std::size_t count = 0; // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

} // namespace

std::size_t allocationCount() { return count; }

void* operator new(std::size_t size) {
    ++count;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) { // NOLINT(*-no-malloc,*-owning-memory)
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); } // NOLINT(*-no-malloc,*-owning-memory)

void operator delete(void* memory, std::size_t /*size*/) noexcept {
    std::free(memory); // NOLINT(*-no-malloc,*-owning-memory)
}
