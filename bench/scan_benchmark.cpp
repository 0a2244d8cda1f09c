// The reader's scans of whole blocks, over a run of spaces and a run of
// zeros, at each lane width this processor runs: over 16 KiB, which stays in
// the L1 cache, and over 256 KiB, the reader's read from a file, which stays
// in the L2, as the bytes that a read has just copied do.

#include "byte_blocks.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t l1Bytes = std::size_t{16} << 10U;
constexpr std::size_t l2Bytes = std::size_t{256} << 10U;
constexpr std::size_t pageSize = 4096;

// A page-aligned run of one byte, as the reader's buffer is aligned.
template <char Byte> const char* runOf() {
    alignas(pageSize) static std::array<char, l2Bytes> run = [] {
        std::array<char, l2Bytes> bytes{};
        bytes.fill(Byte);
        return bytes;
    }();
    return run.data();
}

// Scans a run of Byte, a space or a zero, as the scan skips a run of it.
template <char Byte> void scanRun(benchmark::State& state, const BlockScan* scan, std::size_t size) {
    const auto skip = Byte == '0' ? scan->skipZeros : scan->skipSeparators;
    const char* const run = runOf<Byte>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(skip(run, run + size));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

// Only the scans this processor runs.
std::vector<const BlockScan*> scansThisProcessorRuns() {
    std::vector<const BlockScan*> scans{&narrowScan};
#ifdef STACK_ARRAY_WIDE_SCAN
    if (runsWideScan()) {
        scans.push_back(&wideScan);
    }
    if (runsWidestScan()) {
        scans.push_back(&widestScan);
    }
#endif
    return scans;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (const BlockScan* scan : scansThisProcessorRuns()) {
        for (const auto& [sizeName, size] : {std::pair{"16KiB", l1Bytes}, std::pair{"256KiB", l2Bytes}}) {
            const std::string suffix = std::string("/") + scan->name + "/" + sizeName;
            benchmark::RegisterBenchmark(("separators" + suffix).c_str(), scanRun<' '>, scan, size);
            benchmark::RegisterBenchmark(("zeros" + suffix).c_str(), scanRun<'0'>, scan, size);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
