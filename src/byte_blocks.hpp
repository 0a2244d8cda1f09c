#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <numeric>

// Tests of a block of bytes at once, for the long runs of white space and of
// leading zeros that make up almost all of a large input. Written once, with
// the vector extension of GCC and clang, over a lane width: 16 bytes serve
// every machine, in whatever vector instructions it has, or none; 32 bytes
// serve an x86-64 processor with AVX2, and 64 bytes one with AVX-512BW, in
// functions compiled for each and chosen at start-up. No test turns a vector into a mask or a position,
// which would depend on the order the machine keeps bytes in: each only asks
// whether every lane passed, and the caller finds the first byte that did
// not one at a time. No function takes or gives a vector by value, whose
// passing would differ between targets with vector registers and without.

// The lane widths: 16 bytes for every machine, 32 for AVX2, 64 for AVX-512BW.
constexpr std::size_t narrowWidth = 16;
constexpr std::size_t wideWidth = 32;
constexpr std::size_t widestWidth = 64;

// The vector types of a lane width, its bytes unsigned and signed.
template <std::size_t Width> struct Lanes;
template <> struct Lanes<narrowWidth> {
    using Bytes = unsigned char __attribute__((vector_size(narrowWidth)));
    using Signed = signed char __attribute__((vector_size(narrowWidth)));
};
template <> struct Lanes<wideWidth> {
    using Bytes = unsigned char __attribute__((vector_size(wideWidth)));
    using Signed = signed char __attribute__((vector_size(wideWidth)));
};
template <> struct Lanes<widestWidth> {
    using Bytes = unsigned char __attribute__((vector_size(widestWidth)));
    using Signed = signed char __attribute__((vector_size(widestWidth)));
};

// The bytes tested at once: eight vectors, so that the test of the whole
// block and the loop around it cost little beside the work on each vector,
// and few enough that a block holding a token costs little.
template <std::size_t Width> constexpr auto laneCountOf = static_cast<std::ptrdiff_t>(Width);
template <std::size_t Width> constexpr std::ptrdiff_t blockSizeOf = 8 * laneCountOf<Width>;

// The tests below are always inlined into the functions of each width, and
// so compiled for the instructions that width is built for: compiled alone,
// 32-byte lanes without AVX2 would go a byte at a time.

// Whether every lane is all ones. Each 64-bit part is all ones or not
// whatever the order of the bytes in it.
template <typename Bytes> [[gnu::always_inline]] inline bool allLanesSet(const Bytes& lanes) {
    std::array<std::uint64_t, sizeof(Bytes) / sizeof(std::uint64_t)> parts{};
    std::memcpy(parts.data(), &lanes, sizeof lanes);
    constexpr std::uint64_t allOnes = ~std::uint64_t{0};
    return std::accumulate(parts.begin(), parts.end(), allOnes, std::bit_and<>()) == allOnes;
}

// Whether the whole block from block on is separators of the C locale: a
// space, or tab to carriage return (tab, newline, vertical tab, form feed,
// carriage return). The addition, which wraps, moves that range to the top of
// the signed bytes, where one signed compare tests it; the space is compared
// where the addition moved it, so that each byte is loaded once.
template <std::size_t Width> [[gnu::always_inline]] inline bool blockIsAllSeparators(const char* block) {
    using Bytes = typename Lanes<Width>::Bytes;
    using Signed = typename Lanes<Width>::Signed;
    constexpr unsigned char toTopOfSigned = 127 - '\r';
    constexpr auto belowTab = static_cast<signed char>('\t' + toTopOfSigned - 1);
    constexpr auto space = static_cast<signed char>(' ' + toTopOfSigned);
    Bytes all = ~Bytes{};
    for (std::ptrdiff_t offset = 0; offset < blockSizeOf<Width>; offset += laneCountOf<Width>) {
        Bytes bytes;
        std::memcpy(&bytes, block + offset, sizeof bytes);
        const Signed moved = __builtin_convertvector(bytes + toTopOfSigned, Signed);
        all &= __builtin_convertvector((moved > belowTab) | (moved == space), Bytes);
    }
    return allLanesSet(all);
}

// Whether the whole block from block on is the digit 0.
template <std::size_t Width> [[gnu::always_inline]] inline bool blockIsAllZeros(const char* block) {
    using Bytes = typename Lanes<Width>::Bytes;
    constexpr auto zero = static_cast<unsigned char>('0');
    Bytes all = ~Bytes{};
    for (std::ptrdiff_t offset = 0; offset < blockSizeOf<Width>; offset += laneCountOf<Width>) {
        Bytes bytes;
        std::memcpy(&bytes, block + offset, sizeof bytes);
        all &= __builtin_convertvector(bytes == zero, Bytes);
    }
    return allLanesSet(all);
}

// Moves past every whole block from byte on, before end, that passes the test.
template <std::size_t Width, bool (*passes)(const char*)>
[[gnu::always_inline]] inline const char* skipBlocks(const char* byte, const char* end) {
    while (end - byte >= blockSizeOf<Width> && passes(byte)) {
        byte += blockSizeOf<Width>;
    }
    return byte;
}

// A scan of blocks at one lane width: moves past the whole blocks of
// separators, or of zeros, from a byte on, and gives where it stopped.
struct BlockScan {
    const char* name;
    std::ptrdiff_t blockSize;
    const char* (*skipSeparators)(const char* byte, const char* end);
    const char* (*skipZeros)(const char* byte, const char* end);
};

inline const char* skipSeparators16(const char* byte, const char* end) {
    return skipBlocks<narrowWidth, blockIsAllSeparators<narrowWidth>>(byte, end);
}
inline const char* skipZeros16(const char* byte, const char* end) {
    return skipBlocks<narrowWidth, blockIsAllZeros<narrowWidth>>(byte, end);
}
constexpr BlockScan narrowScan{"16_byte_lanes", blockSizeOf<narrowWidth>, skipSeparators16, skipZeros16};

// Only x86-64 Linux gets the 32-byte and 64-byte scans: mingw-w64's GCC cannot
// keep such stack slots aligned on the 16-byte stack of Win64.
#if defined(__x86_64__) && defined(__linux__)
// The C library's header is C, whose _Bool clang does not know in strict C++.
// NOLINTBEGIN(*-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,cppcoreguidelines-macro-usage): C's name
#if defined(__clang__) && !defined(_Bool)
#define _Bool bool
#define STACK_ARRAY_BOOL_FOR_C 1
#endif
// NOLINTEND(*-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,cppcoreguidelines-macro-usage)
#include <sys/platform/x86.h>
#ifdef STACK_ARRAY_BOOL_FOR_C
#undef _Bool
#undef STACK_ARRAY_BOOL_FOR_C
#endif
// For the code, tests among it, that exists only where the wide scans do.
#define STACK_ARRAY_WIDE_SCAN 1 // NOLINT(cppcoreguidelines-macro-usage): the preprocessor's to test
__attribute__((target("avx2"))) inline const char* skipSeparators32(const char* byte, const char* end) {
    return skipBlocks<wideWidth, blockIsAllSeparators<wideWidth>>(byte, end);
}
__attribute__((target("avx2"))) inline const char* skipZeros32(const char* byte, const char* end) {
    return skipBlocks<wideWidth, blockIsAllZeros<wideWidth>>(byte, end);
}
constexpr BlockScan wideScan{"32_byte_lanes", blockSizeOf<wideWidth>, skipSeparators32, skipZeros32};
__attribute__((target("avx512bw"))) inline const char* skipSeparators64(const char* byte, const char* end) {
    return skipBlocks<widestWidth, blockIsAllSeparators<widestWidth>>(byte, end);
}
__attribute__((target("avx512bw"))) inline const char* skipZeros64(const char* byte, const char* end) {
    return skipBlocks<widestWidth, blockIsAllZeros<widestWidth>>(byte, end);
}
constexpr BlockScan widestScan{"64_byte_lanes", blockSizeOf<widestWidth>, skipSeparators64, skipZeros64};

// Whether this processor runs the wide scans, and the system keeps their
// registers. The C library's loader has already asked the processor, as
// every program starts: asking it again would cost far more than the rest
// of the start, where a hypervisor traps the question.
inline bool runsWideScan() { return CPU_FEATURE_ACTIVE(AVX2); }
inline bool runsWidestScan() { return CPU_FEATURE_ACTIVE(AVX512BW); }
#endif

// The widest scan this machine runs, chosen the first time it is asked for.
inline const BlockScan& fastestScan() {
#ifdef STACK_ARRAY_WIDE_SCAN
    static const BlockScan& chosen = runsWidestScan() ? widestScan : runsWideScan() ? wideScan : narrowScan;
    return chosen;
#else
    return narrowScan;
#endif
}

// The largest block of any scan, to which the reader aligns its buffer.
constexpr std::ptrdiff_t largestBlockSize = blockSizeOf<widestWidth>;
