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
// every machine, in whatever vector instructions it has, or none, and 32
// bytes an x86-64 processor with AVX2, in functions compiled for it and
// chosen at start-up. 64 bytes serve one with AVX-512BW, written in its own
// instructions, which only x86-64 has. No test turns a vector into a mask or
// a position, which would depend on the order the machine keeps bytes in:
// each only asks whether every lane passed, and the caller finds the first
// byte that did not one at a time. No function takes or gives a vector by
// value, whose passing would differ between targets with vector registers
// and without.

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

// The bytes tested at once: eight vectors, so that the test of the whole
// block and the loop around it cost little beside the work on each vector,
// and few enough that a block holding a token costs little.
template <std::size_t Width> constexpr auto laneCountOf = static_cast<std::ptrdiff_t>(Width);
template <std::size_t Width> constexpr std::ptrdiff_t blockSizeOf = 8 * laneCountOf<Width>;

// The tests of any machine, and those of the 32-byte lanes, each defined for
// the instructions that its lanes are built for (see byte_block_tests.inc).
namespace anyMachine {
#include "byte_block_tests.inc"
} // namespace anyMachine

// A scan of blocks at one lane width: moves past the whole blocks of
// separators, or of zeros, from a byte on, and gives where it stopped.
struct BlockScan {
    const char* name;
    std::ptrdiff_t blockSize;
    const char* (*skipSeparators)(const char* byte, const char* end);
    const char* (*skipZeros)(const char* byte, const char* end);
};

inline const char* skipSeparators16(const char* byte, const char* end) {
    return anyMachine::skipBlocks<narrowWidth, anyMachine::blockIsAllSeparators<narrowWidth>>(byte, end);
}
inline const char* skipZeros16(const char* byte, const char* end) {
    return anyMachine::skipBlocks<narrowWidth, anyMachine::blockIsAllZeros<narrowWidth>>(byte, end);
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
#include <immintrin.h>
// For the code, tests among it, that exists only where the wide scans do.
#define STACK_ARRAY_WIDE_SCAN 1 // NOLINT(cppcoreguidelines-macro-usage): the preprocessor's to test
// clang lowers vector operations where they are inlined, and needs no region.
#ifndef __clang__
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2 {
#include "byte_block_tests.inc" // NOLINT(readability-duplicate-include): once for each width's instructions
} // namespace avx2
#ifndef __clang__
#pragma GCC pop_options
#endif

// The tests of the 64-byte lanes, in AVX-512BW's own instructions: the
// vector extension's compares give masks that g++ turns back into vectors,
// and an and of all of them that it reduces a part at a time. Here each
// vector of the block costs a load, a lookup and one ternary logic
// instruction that folds it into what the block has seen, and the block one
// test at its end.
namespace avx512bw {

// What vpternlog computes of its operands a, b and c, as the truth table of
// each bit: a | (b ^ c), to gather the bytes that differ from what they
// should be.
constexpr int orOfDifference = 0xF6;

// Whether the whole block from block on is separators of the C locale. A
// byte's low half picks a byte from the table: the one separator with that
// low half, a space at 0 and tab to carriage return at 9 to 13, and 0
// elsewhere, which no byte with such a low half is. A byte is a separator
// exactly when it picks itself; a byte from 0x80 on picks 0, never itself.
[[gnu::target("avx512bw")]] inline bool blockIsAllSeparators(const char* block) {
    // In each of the four 16-byte parts, where vpshufb looks it up. The plain
    // broadcast leaves g++ 12 warning of an unset operand of its own.
    constexpr __mmask16 everyPart = 0xFFFF;
    const __m512i separatorOfLowHalf = _mm512_maskz_broadcast_i32x4(
        everyPart, _mm_setr_epi8(' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', '\v', '\f', '\r', 0, 0));
    __m512i differing = _mm512_setzero_si512();
    for (std::ptrdiff_t offset = 0; offset < blockSizeOf<widestWidth>; offset += laneCountOf<widestWidth>) {
        const __m512i bytes = _mm512_loadu_si512(block + offset);
        differing = _mm512_ternarylogic_epi64(differing, _mm512_shuffle_epi8(separatorOfLowHalf, bytes),
                                              bytes, orOfDifference);
    }
    return _mm512_test_epi64_mask(differing, differing) == 0;
}

// Whether the whole block from block on is the digit 0.
[[gnu::target("avx512bw")]] inline bool blockIsAllZeros(const char* block) {
    const __m512i zeros = _mm512_set1_epi8('0');
    __m512i differing = _mm512_setzero_si512();
    for (std::ptrdiff_t offset = 0; offset < blockSizeOf<widestWidth>; offset += laneCountOf<widestWidth>) {
        differing =
            _mm512_ternarylogic_epi64(differing, zeros, _mm512_loadu_si512(block + offset), orOfDifference);
    }
    return _mm512_test_epi64_mask(differing, differing) == 0;
}

} // namespace avx512bw

__attribute__((target("avx2"))) inline const char* skipSeparators32(const char* byte, const char* end) {
    return avx2::skipBlocks<wideWidth, avx2::blockIsAllSeparators<wideWidth>>(byte, end);
}
__attribute__((target("avx2"))) inline const char* skipZeros32(const char* byte, const char* end) {
    return avx2::skipBlocks<wideWidth, avx2::blockIsAllZeros<wideWidth>>(byte, end);
}
constexpr BlockScan wideScan{"32_byte_lanes", blockSizeOf<wideWidth>, skipSeparators32, skipZeros32};
// Flattened, as the tests of a target of their own cannot be always inlined
// into the loop of any machine.
[[gnu::target("avx512bw"), gnu::flatten]] inline const char* skipSeparators64(const char* byte,
                                                                              const char* end) {
    return anyMachine::skipBlocks<widestWidth, avx512bw::blockIsAllSeparators>(byte, end);
}
[[gnu::target("avx512bw"), gnu::flatten]] inline const char* skipZeros64(const char* byte, const char* end) {
    return anyMachine::skipBlocks<widestWidth, avx512bw::blockIsAllZeros>(byte, end);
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
