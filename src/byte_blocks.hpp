#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Tests of a block of bytes at once, for the long runs of white space and of
// leading zeros that make up almost all of a large input. Written with the
// vector extension of GCC and clang, so that one code path serves every
// machine in whatever vector instructions it has, or none. No test turns a
// vector into a mask or a position, which would depend on the order the
// machine keeps bytes in: each only asks whether every lane passed, and the
// caller finds the first byte that did not one at a time. No function takes
// or gives a vector by value, whose passing would differ between targets
// with vector registers and without.

// Sixteen bytes handled as one, unsigned and signed.
using ByteLanes = unsigned char __attribute__((vector_size(16)));
using SignedLanes = signed char __attribute__((vector_size(16)));

constexpr std::ptrdiff_t laneCount = sizeof(ByteLanes);

// The bytes tested at once: eight vectors, so that the test of the whole
// block and the loop around it cost little beside the work on each vector,
// and few enough that a block holding a token costs little.
constexpr std::ptrdiff_t blockSize = 8 * laneCount;

// Whether every lane is all ones. The two halves are all ones or not
// whatever the order of the bytes in them.
inline bool allLanesSet(const ByteLanes& lanes) {
    std::array<std::uint64_t, 2> halves{};
    std::memcpy(halves.data(), &lanes, sizeof lanes);
    return (halves[0] & halves[1]) == ~std::uint64_t{0};
}

// Whether all blockSize bytes from block on are separators of the C locale:
// a space, or tab to carriage return (tab, newline, vertical tab, form feed,
// carriage return). The addition, which wraps, moves that range to the top of
// the signed bytes, where one signed compare tests it; the space is compared
// where the addition moved it, so that each byte is loaded once.
inline bool blockIsAllSeparators(const char* block) {
    constexpr unsigned char toTopOfSigned = 127 - '\r';
    constexpr auto belowTab = static_cast<signed char>('\t' + toTopOfSigned - 1);
    constexpr auto space = static_cast<signed char>(' ' + toTopOfSigned);
    ByteLanes all = ~ByteLanes{};
    for (std::ptrdiff_t offset = 0; offset < blockSize; offset += laneCount) {
        ByteLanes bytes;
        std::memcpy(&bytes, block + offset, sizeof bytes);
        const SignedLanes moved = __builtin_convertvector(bytes + toTopOfSigned, SignedLanes);
        all &= __builtin_convertvector((moved > belowTab) | (moved == space), ByteLanes);
    }
    return allLanesSet(all);
}

// Whether all blockSize bytes from block on are the digit 0.
inline bool blockIsAllZeros(const char* block) {
    constexpr auto zero = static_cast<unsigned char>('0');
    ByteLanes all = ~ByteLanes{};
    for (std::ptrdiff_t offset = 0; offset < blockSize; offset += laneCount) {
        ByteLanes bytes;
        std::memcpy(&bytes, block + offset, sizeof bytes);
        all &= __builtin_convertvector(bytes == zero, ByteLanes);
    }
    return allLanesSet(all);
}
