// The neighbourhood filters and COPY over a whole 8192 × 3200 page (20 conventional bands and
// 80 EMS bands offered in place by the built-in driver), as the commands run them after the
// range selection (the page window refreshed at the end). The filters take the whole page as
// F2 chooses it, 1023 bytes by 3199 rows, of noise; COPY lays the upper half of the page over
// its lower half, beside a memcpy of the same bytes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "alter/copy_ops.h"
#include "alter/filters.h"
#include "bench_page.h"
#include "core/startup_state.h"

namespace {

constexpr int kRowBytes = talven::bench::kBenchRowBytes;
constexpr int kRows = 3200;
constexpr std::size_t kRangeBytes = std::size_t{kRowBytes - 1} * (kRows - 1);

struct FilterPage : talven::bench::BenchPage {
    FilterPage()
        : BenchPage(true, 0, talven::bench::kEightyEmsBandsKB), io(talven::kIoBufferBytes) {
        expectRows(kRows);
        system.start.ioBuffer = io;
        noise(kRows / system.page.rowsPerBand(), 12345, 9);
    }
    void wholePage() { range(kRowBytes - 1, kRows - 1); }
    std::vector<std::uint8_t> io;
};

// The filters change the noise run after run (ERODE soon leaves a black page); their work per
// pel does not depend on the picture.
void filterBench(benchmark::State& state, talven::NeighbourhoodFilter filter) {
    FilterPage page;
    for (auto _ : state) {
        page.wholePage();
        talven::runOnRange(page.system, talven::filterOp(filter));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kRangeBytes));
}

void BM_AlterContrast(benchmark::State& state) {
    filterBench(state, talven::NeighbourhoodFilter::Contrast);
}
BENCHMARK(BM_AlterContrast)->Unit(benchmark::kMillisecond);

void BM_AlterSmooth(benchmark::State& state) {
    filterBench(state, talven::NeighbourhoodFilter::Smooth);
}
BENCHMARK(BM_AlterSmooth)->Unit(benchmark::kMillisecond);

void BM_AlterBlur(benchmark::State& state) {
    filterBench(state, talven::NeighbourhoodFilter::Blur);
}
BENCHMARK(BM_AlterBlur)->Unit(benchmark::kMillisecond);

void BM_AlterErode(benchmark::State& state) {
    filterBench(state, talven::NeighbourhoodFilter::Erode);
}
BENCHMARK(BM_AlterErode)->Unit(benchmark::kMillisecond);

void BM_AlterDepos(benchmark::State& state) {
    filterBench(state, talven::NeighbourhoodFilter::Depos);
}
BENCHMARK(BM_AlterDepos)->Unit(benchmark::kMillisecond);

void BM_AlterEdge(benchmark::State& state) {
    filterBench(state, talven::NeighbourhoodFilter::Edge);
}
BENCHMARK(BM_AlterEdge)->Unit(benchmark::kMillisecond);

constexpr int kHalfRows = kRows / 2 - 1;
constexpr std::size_t kHalfBytes = std::size_t{kRowBytes - 1} * kHalfRows;

// COPY of the page's upper half (1023 bytes by 1599 rows) onto its lower half.
void BM_AlterCopyHalfPage(benchmark::State& state) {
    FilterPage page;
    const talven::CopyRect source{0, 0, kRowBytes - 1, kHalfRows};
    const talven::CopyRect dest{0, kRows / 2, kRowBytes - 1, kHalfRows};
    for (auto _ : state) {
        talven::layDown(page.system, talven::CombineMode::Copy, source, dest);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kHalfBytes));
}
BENCHMARK(BM_AlterCopyHalfPage)->Unit(benchmark::kMillisecond);

// The same rows copied with memcpy between two flat buffers.
void BM_AlterMemcpyOfHalfPage(benchmark::State& state) {
    std::vector<std::uint8_t> in(std::size_t{kRowBytes} * kHalfRows, 0x5A);
    std::vector<std::uint8_t> out(in.size());
    for (auto _ : state) {
        for (int row = 0; row < kHalfRows; ++row) {
            const std::size_t at = std::size_t{kRowBytes} * static_cast<std::size_t>(row);
            std::memcpy(out.data() + at, in.data() + at, kRowBytes - 1);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kHalfBytes));
}
BENCHMARK(BM_AlterMemcpyOfHalfPage)->Unit(benchmark::kMillisecond);

}  // namespace
