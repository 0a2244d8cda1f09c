// Preloaded in front of the C library, this allocator fails allocations as a
// machine whose memory runs out would. Built twice: one lets the program make
// its stack and fails every allocation after it, which shows that reporting an
// error needs no memory of its own; the other fails every allocation from the
// start, before the C++ runtime has set aside its emergency exception storage.

#include <cerrno>
#include <cstddef>

// glibc's own allocator, under the names it exports for allocators like this.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" void* __libc_malloc(std::size_t size) noexcept;
extern "C" void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
extern "C" void* __libc_realloc(void* memory, std::size_t size) noexcept;
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace {

// The array of a stack of capacity 1048576 and nothing the program needs
// besides: every allocation after the first one this large fails.
constexpr std::size_t stackArrayBytes = std::size_t{4} << 20U;

bool exhausted = EXHAUSTED_FROM_THE_START; // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

void* refused() {
    errno = ENOMEM;
    return nullptr;
}

} // namespace

extern "C" void* malloc(std::size_t size) noexcept {
    if (exhausted) {
        return refused();
    }
    exhausted = size >= stackArrayBytes;
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) noexcept {
    return exhausted ? refused() : __libc_calloc(count, size);
}

extern "C" void* realloc(void* memory, std::size_t size) noexcept {
    return exhausted ? refused() : __libc_realloc(memory, size);
}
