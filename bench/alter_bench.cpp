// The byte-wise alterations over a whole 8192 × 3200 page (20 conventional bands and 80 EMS
// bands offered in place by the built-in driver), through the row engine, beside a memcpy of
// the same bytes. The range is the whole page as F2 chooses it: 1023 bytes by 3199 rows.
// Each alteration runs on the range alone (the engine's loop) and as the command does it,
// with the page window refreshed at the end.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "alter/row_engine.h"
#include "alter/simple_ops.h"
#include "bench_page.h"

namespace {

constexpr int kRowBytes = talven::bench::kBenchRowBytes;
constexpr int kRows = 3200;
constexpr std::size_t kRangeBytes = std::size_t{kRowBytes - 1} * (kRows - 1);

struct Page : talven::bench::BenchPage {
    explicit Page(bool direct = true) : BenchPage(direct, 0x5A, talven::bench::kEightyEmsBandsKB) {
        expectRows(kRows);
    }
    void wholePage() { range(kRowBytes - 1, kRows - 1); }
};

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kRangeBytes));
}

// Steps 3 to 7 of the prologue and the loop, without the refresh of the page window.
void engineOnly(benchmark::State& state, const talven::AlterOp& op, bool direct = true) {
    Page page(direct);
    for (auto _ : state) {
        page.wholePage();
        talven::AlterRun run(page.system, op);
        if (!talven::normalisedRun(page.system, run)) state.SkipWithError("empty range");
        run.placeDest(run.top, run.left);
        run.placeSource(run.top, run.left);
        if (op.prepareSource != nullptr) op.prepareSource(run);
        run.loopCount = run.height;
        if (op.setup != nullptr) op.setup(run);
        talven::runRows(run);
        benchmark::ClobberMemory();
    }
    setBytes(state);
}

void BM_AlterNegate(benchmark::State& state) {
    engineOnly(state, talven::kNegateOp);
}
BENCHMARK(BM_AlterNegate);

void BM_AlterNegateThroughFrame(benchmark::State& state) {
    engineOnly(state, talven::kNegateOp, false);
}
BENCHMARK(BM_AlterNegateThroughFrame);

void BM_AlterBlank(benchmark::State& state) {
    engineOnly(state, talven::kBlankOp);
}
BENCHMARK(BM_AlterBlank);

void BM_AlterFade(benchmark::State& state) {
    engineOnly(state, talven::kFadeOp);
}
BENCHMARK(BM_AlterFade);

void BM_AlterLineXor(benchmark::State& state) {
    engineOnly(state, talven::kLineXorOp);
}
BENCHMARK(BM_AlterLineXor);

void BM_AlterBfill(benchmark::State& state) {
    engineOnly(state, talven::kBfillOp);
}
BENCHMARK(BM_AlterBfill);

// The whole command after the range selection: with the refresh of the page window.
void BM_AlterNegateCommand(benchmark::State& state) {
    Page page;
    for (auto _ : state) {
        page.wholePage();
        talven::runOnRange(page.system, talven::kNegateOp);
        benchmark::ClobberMemory();
    }
    setBytes(state);
}
BENCHMARK(BM_AlterNegateCommand);

// The reference: the range's bytes copied once, row by row from one page-sized buffer to
// another (a range row is 1023 of a row's 1024 bytes).
void BM_AlterMemcpyOfRange(benchmark::State& state) {
    std::vector<std::uint8_t> in(std::size_t{kRowBytes} * kRows, 0x5A);
    std::vector<std::uint8_t> out(in.size());
    for (auto _ : state) {
        for (int row = 0; row < kRows - 1; ++row) {
            const std::size_t at = std::size_t{kRowBytes} * static_cast<std::size_t>(row);
            std::memcpy(out.data() + at, in.data() + at, kRowBytes - 1);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    setBytes(state);
}
BENCHMARK(BM_AlterMemcpyOfRange);

}  // namespace
