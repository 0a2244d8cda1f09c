// Preloaded into wine, makes wine fail to start the program as it does by
// chance about once in 5,000 starts: its heap, placed by the kernel above
// wine's own program, then covers the address at which wine must map the
// shared user data of every Windows process. With address-space
// randomisation off (setarch -R) the heap starts just above wine's program,
// and growing it to past that address takes it there every time.

#include <unistd.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace {

constexpr std::uintptr_t pastSharedUserData = 0x7fff0000; // the page wine needs lies at 0x7ffe0000

// Only wine's loader, not the shells and servers around it.
bool isWinesLoader() {
    std::array<char, 4096> path{};
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    return length > 0 && std::string_view(path.data(), static_cast<std::size_t>(length)).ends_with("/wine64");
}

__attribute__((constructor)) void growTheHeapOverTheSharedUserData() {
    if (!isWinesLoader()) {
        return;
    }
    const auto top = reinterpret_cast<std::uintptr_t>(::sbrk(0)); // NOLINT(*-reinterpret-cast): an address
    if (top < pastSharedUserData) {
        static_cast<void>(::sbrk(static_cast<intptr_t>(pastSharedUserData - top)));
    }
}

} // namespace
