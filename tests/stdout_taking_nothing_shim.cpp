// Preloaded in front of the C library, this write takes nothing of what is
// written to standard output and says so as a success, as a device may that
// has no more room and no error to give. Every other write is the system's.

#include <sys/types.h>

#include <cstddef>

// glibc's own write, under the name it exports for wrappers like this.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" ssize_t __write(int descriptor, const void* bytes, std::size_t size);

namespace {

constexpr int standardOutput = 1;

} // namespace

extern "C" ssize_t write(int descriptor, const void* bytes, std::size_t size) {
    return descriptor == standardOutput ? 0 : __write(descriptor, bytes, size);
}
