// Band access against a flat copy: a full pass over an 8192 × 3200 page (20 conventional
// bands and 80 EMS bands) through the primary cursor, copying every band out, beside one
// memcpy of the same 3,276,800 bytes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_page.h"

namespace {

constexpr std::size_t kPageBytes = 8192 / 8 * 3200;

void bandPass(benchmark::State& state, bool direct) {
    talven::bench::BenchPage page(direct, 0x5A, talven::bench::kEightyEmsBandsKB);
    talven::PageStore& store = page.system.page;
    std::vector<std::uint8_t> out(kPageBytes);
    const int bands = store.pageRows / store.rowsPerBand();
    for (auto _ : state) {
        store.primaryBand = 0;
        std::uint8_t* band = store.mapPrimary();
        std::uint8_t* dst = out.data();
        for (int b = 0; b < bands; ++b) {
            std::memcpy(dst, band, talven::kBandBytes);
            dst += talven::kBandBytes;
            if (b + 1 < bands) band = store.nextPrimary();
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kPageBytes));
}

// The built-in driver offers its pages in place.
void BM_BandPassThroughCursor(benchmark::State& state) {
    bandPass(state, true);
}
BENCHMARK(BM_BandPassThroughCursor);

// Every EMS band mapped through the page frame, as with a driver that cannot offer its pages
// in place (a disk-based one).
void BM_BandPassThroughFrame(benchmark::State& state) {
    bandPass(state, false);
}
BENCHMARK(BM_BandPassThroughFrame);

void BM_FlatMemcpy(benchmark::State& state) {
    std::vector<std::uint8_t> in(kPageBytes, 0x5A);
    std::vector<std::uint8_t> out(kPageBytes);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), kPageBytes);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kPageBytes));
}
BENCHMARK(BM_FlatMemcpy);

}  // namespace
