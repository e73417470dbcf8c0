// The drawing primitives on an 8192-pel page of 4736 rows (20 conventional bands and 128 EMS
// bands): the full-page diagonal line with the widest pen, as DRAW LINE draws it (hourglass
// included), and an ellipse of radius 2000 pels with the narrowest and the widest pen.

#include <benchmark/benchmark.h>

#include "bench_page.h"
#include "display/display_modes.h"
#include "draw/ellipse_walk.h"
#include "draw/line_walk.h"

namespace {

struct Page : talven::bench::BenchPage {
    Page() : BenchPage(true, 0, 4096) {
        system.page.recomputeLength();
        talven::setDisplayMode(system, talven::kM12, talven::Check::Vga);
        // Exclusive-or, so that every iteration changes the page.
        system.options.applyMode = 1;
    }
};

void BM_DiagonalLineWidth8(benchmark::State& state) {
    Page page;
    talven::System& s = page.system;
    s.options.penWidth = 8;
    const auto lastRow = static_cast<std::int16_t>(s.page.pageRows - 1);
    const talven::PagePoint topLeft{0, 0, 0};
    const talven::PagePoint bottomRight{1023, 7, lastRow};
    for (auto _ : state) {
        talven::drawLine(s, bottomRight, topLeft);
        benchmark::ClobberMemory();
    }
    state.counters["rows"] = s.page.pageRows;
}
BENCHMARK(BM_DiagonalLineWidth8)->Unit(benchmark::kMillisecond);

void BM_EllipseRadius2000(benchmark::State& state) {
    Page page;
    talven::System& s = page.system;
    s.options.penWidth = static_cast<std::uint16_t>(state.range(0));
    const talven::PagePoint centre{512, 0, 2300};
    const talven::PagePoint size{762, 0, 4300};  // 2000 pels right, 2000 rows down
    for (auto _ : state) {
        talven::drawEllipse(s, centre, size);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EllipseRadius2000)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
