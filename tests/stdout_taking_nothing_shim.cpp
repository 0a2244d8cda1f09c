// Preloaded in front of the C library, this write takes nothing of what is
// written to standard output and says so as a success, as a device may that
// has no more room and no error to give. Every other write is the system's.

#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>

extern "C" ssize_t write(int descriptor, const void* bytes, std::size_t size) {
    if (descriptor == STDOUT_FILENO) {
        return 0;
    }
    return ::syscall(SYS_write, descriptor, bytes, size);
}
