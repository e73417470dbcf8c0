// The geometric alterations on a whole 8192 × 3200 page (20 conventional bands and 80 EMS
// bands offered in place by the built-in driver), each run as the command runs it once the
// range is chosen, the refresh of the page window included. MIRROR, FLIP and SHRINK take the
// whole page as F2 chooses it (1023 bytes by 3199 rows); TURN the largest square that fits,
// 3200 × 3200 pels; DOUBLE the largest range it can double, 511 bytes by 1599 rows; SIZE
// halves 1022 bytes by 3198 rows and doubles 511 bytes by 1599 rows.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "alter/geometric_ops.h"
#include "bench_page.h"

namespace {

constexpr int kRowBytes = talven::bench::kBenchRowBytes;
constexpr int kRows = 3200;

struct Page : talven::bench::BenchPage {
    // A picture without symmetry in every band, so that no operation meets bytes it could
    // skip.
    Page() : BenchPage(true, 0, talven::bench::kEightyEmsBandsKB) {
        expectRows(kRows);
        noise(system.page.bandCount(), 2463534242u, 11);
    }

    // The corners as the selection leaves them: `width` bytes from byte 0, rows 0 to
    // `height` − 1; the size point at (sizeByte, sizeRow).
    void range(int width, int height, int sizeByte = 0, int sizeRow = 0) {
        BenchPage::range(width, height);
        system.pointer.range.size = talven::PagePoint{static_cast<std::int16_t>(sizeByte), 0,
                                                      static_cast<std::int16_t>(sizeRow)};
    }
};

void setBytes(benchmark::State& state, int width, int height) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * width * height);
}

void tableDriven(benchmark::State& state, const talven::AlterOp& op, int width, int height) {
    Page page;
    for (auto _ : state) {
        page.range(width, height);
        talven::runOnRange(page.system, op);
        benchmark::ClobberMemory();
    }
    setBytes(state, width, height);
}

void BM_AlterMirror(benchmark::State& state) {
    tableDriven(state, talven::kMirrorOp, kRowBytes - 1, kRows - 1);
}
BENCHMARK(BM_AlterMirror)->Unit(benchmark::kMillisecond);

void BM_AlterFlip(benchmark::State& state) {
    tableDriven(state, talven::kFlipOp, kRowBytes - 1, kRows - 1);
}
BENCHMARK(BM_AlterFlip)->Unit(benchmark::kMillisecond);

void BM_AlterShrink(benchmark::State& state) {
    tableDriven(state, talven::kShrinkOp, kRowBytes - 1, kRows - 1);
}
BENCHMARK(BM_AlterShrink)->Unit(benchmark::kMillisecond);

void BM_AlterDouble(benchmark::State& state) {
    tableDriven(state, talven::kDoubleOp, 511, 1599);
}
BENCHMARK(BM_AlterDouble)->Unit(benchmark::kMillisecond);

// The 400-byte square: 3200 rows, the page's whole length.
void BM_AlterTurn(benchmark::State& state) {
    Page page;
    for (auto _ : state) {
        page.range(kRows / 8, kRows - 1);
        talven::turnOnRange(page.system);
        benchmark::ClobberMemory();
    }
    setBytes(state, kRows / 8, kRows);
}
BENCHMARK(BM_AlterTurn)->Unit(benchmark::kMillisecond);

void sizeTo(benchmark::State& state, int width, int height, int newWidth, int newHeight) {
    Page page;
    for (auto _ : state) {
        page.range(width, height, newWidth, newHeight);
        talven::sizeOnRange(page.system);
        benchmark::ClobberMemory();
    }
    setBytes(state, newWidth, newHeight);
}

void BM_AlterSizeHalf(benchmark::State& state) {
    sizeTo(state, 1022, 3198, 511, 1599);
}
BENCHMARK(BM_AlterSizeHalf)->Unit(benchmark::kMillisecond);

void BM_AlterSizeDouble(benchmark::State& state) {
    sizeTo(state, 511, 1599, 1022, 3198);
}
BENCHMARK(BM_AlterSizeDouble)->Unit(benchmark::kMillisecond);

}  // namespace
