// The run tracer of the vector formats over a whole 8192 x 4096 page (4 MB: 20 conventional
// bands, the rest in EMS), beside one memcpy of the same 4,194,304 bytes. The aim is three
// times the copy. A white page costs the scan alone; every run then adds a few nanoseconds
// (finding its two ends, and the branches that the end of a stretch of white costs), so the
// figures depend on the runs a page has, counted in the "runs" column.
//
// - BM_VectorPageMemcpy: the copy.
// - BM_RunTracerPage: every row traced where it lies in its band, the runs counted.
// - BM_RunTracerFetched: the same through fetchRows, as writeBody gets the rows (one more copy
//   of the page, into the I/O buffer).
// - BM_SlideSave: a whole SAVE as ACAD SLD into a host file, for scale.
// Pages (content:N): 0 a line drawing (a frame, twelve boxes, 30 circles and 20 lines: about 15
// runs a row), 1 random bytes (about two runs in every byte), 2 white, 3 a busy drawing (a grid
// of lines every 200 pels and 100 rows, 300 circles and 200 lines: about 135 runs a row).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "codecs/contract/fetch_rows.h"
#include "codecs/contract/io_buffer.h"
#include "codecs/contract/transfer_window.h"
#include "files/format_registry.h"
#include "output/run_tracer.h"

namespace {

using talven::test::Bytes;
using talven::test::CodecBench;

constexpr int kRowBytes = 1024;
constexpr int kPels = 8 * kRowBytes;
constexpr int kRows = 4096;
constexpr std::size_t kPageBytes = std::size_t{kRowBytes} * kRows;
constexpr std::int16_t kEmsKB = 3584;

talven::test::TestSystemOptions pageOptions() {
    talven::test::TestSystemOptions o;
    o.blocks = talven::kMaxBlocks;
    o.emsKB = 4096;
    o.emsDirect = true;
    o.rowBytes = kRowBytes;
    return o;
}

enum class Content { Drawing, Noise, White, Busy };

// A white page with a line drawing in black: a grid of lines 1 pel wide, 300 circles and 200
// straight lines at random; or random bytes.
std::vector<Bytes> pageContent(Content content) {
    std::vector<Bytes> rows(kRows, Bytes(kRowBytes, 0xFF));
    std::mt19937 random(2027);
    if (content == Content::White) return rows;
    if (content == Content::Noise) {
        for (Bytes& row : rows) {
            for (std::uint8_t& b : row) b = static_cast<std::uint8_t>(random());
        }
        return rows;
    }
    auto dark = [&](long x, long y) {
        if (x < 0 || x >= kPels || y < 0 || y >= kRows) return;
        rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x / 8)] &=
            static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
    };
    // A frame, boxes, circles and lines: about six runs in a row. The busy drawing adds a grid
    // of lines every 200 pels and every 100 rows, and has ten times the circles and lines.
    const int scale = content == Content::Busy ? 10 : 1;
    auto at = [&](int limit) {
        return static_cast<double>(random() % static_cast<unsigned>(limit));
    };
    auto line = [&](double x0, double y0, double x1, double y1) {
        const int steps = static_cast<int>(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) + 1;
        for (int step = 0; step <= steps; ++step) {
            dark(std::lround(x0 + (x1 - x0) * step / steps),
                 std::lround(y0 + (y1 - y0) * step / steps));
        }
    };
    auto box = [&](double x0, double y0, double x1, double y1) {
        line(x0, y0, x1, y0);
        line(x1, y0, x1, y1);
        line(x1, y1, x0, y1);
        line(x0, y1, x0, y0);
    };
    box(40, 40, kPels - 41, kRows - 41);
    for (int i = 0; i < 12; ++i) {
        const double x = 200.0 + 1900.0 * (i % 4);
        const int boxRow = i / 4;
        const double y = 200.0 + 1300.0 * boxRow;
        box(x, y, x + 1500, y + 900);
    }
    if (content == Content::Busy) {
        for (int x = 100; x < kPels; x += 200) line(x, 0, x, kRows - 1);
        for (int y = 50; y < kRows; y += 100) line(0, y, kPels - 1, y);
    }
    for (int i = 0; i < 30 * scale; ++i) {
        const double cx = at(kPels);
        const double cy = at(kRows);
        const double r = 20 + at(180);
        for (int step = 0; step < 2000; ++step) {
            const double a = step * 3.14159265358979 / 1000;
            dark(std::lround(cx + r * std::cos(a)), std::lround(cy + r * std::sin(a)));
        }
    }
    for (int i = 0; i < 20 * scale; ++i) {
        line(at(kPels), at(kRows), at(kPels), at(kRows));
    }
    return rows;
}

struct TracerPage {
    explicit TracerPage(Content content) : bench(pageOptions()) {
        if (!bench.test().allocateEms(kEmsKB) || bench.page().pageRows < kRows) {
            throw std::runtime_error("no room for an 8192 x 4096 page");
        }
        const std::vector<Bytes> rows = pageContent(content);
        for (int r = 0; r < kRows; ++r) bench.setPageRow(r, rows[static_cast<std::size_t>(r)]);
    }
    CodecBench bench;
};

// What the tracer hands on, so that nothing of it can be left out.
struct RunTally {
    std::uint64_t runs = 0;
    std::uint64_t pels = 0;
    void operator()(std::uint32_t first, std::uint32_t last) {
        ++runs;
        pels += last - first + 1;
    }
};

void BM_VectorPageMemcpy(benchmark::State& state) {
    std::vector<std::uint8_t> from(kPageBytes, 0x5A);
    std::vector<std::uint8_t> to(kPageBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kPageBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPageBytes));
}
BENCHMARK(BM_VectorPageMemcpy)->Unit(benchmark::kMillisecond);

void BM_RunTracerPage(benchmark::State& state) {
    TracerPage page(static_cast<Content>(state.range(0)));
    talven::PageStore& store = page.bench.page();
    const int rowsPerBand = store.rowsPerBand();
    RunTally tally;
    for (auto _ : state) {
        tally = {};
        for (int band = 0; band * rowsPerBand < kRows; ++band) {
            store.primaryBand = static_cast<std::int16_t>(band);
            const std::uint8_t* bytes = store.mapPrimary();
            for (int r = 0; r < rowsPerBand; ++r) {
                talven::traceDarkRuns(
                    std::span<const std::uint8_t>(bytes + std::size_t{kRowBytes} * r, kRowBytes),
                    tally);
            }
        }
        benchmark::DoNotOptimize(tally);
    }
    state.counters["runs"] = static_cast<double>(tally.runs);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPageBytes));
}
BENCHMARK(BM_RunTracerPage)
    ->ArgName("content")
    ->Arg(static_cast<int>(Content::Drawing))
    ->Arg(static_cast<int>(Content::Noise))
    ->Arg(static_cast<int>(Content::White))
    ->Arg(static_cast<int>(Content::Busy))
    ->Unit(benchmark::kMillisecond);

void BM_RunTracerFetched(benchmark::State& state) {
    TracerPage page(static_cast<Content>(state.range(0)));
    talven::System& s = page.bench.system();
    const std::span<std::uint8_t> io = talven::ioBuffer(s);
    RunTally tally;
    for (auto _ : state) {
        tally = {};
        talven::setWindowCorners(s.codec.window, talven::test::rangeOf(0, 0, kRowBytes, kRows));
        talven::setTracedGeometry(s);
        talven::setUpWindow(s);
        while (const std::optional<std::uint16_t> count = talven::fetchRows(s)) {
            for (std::size_t at = 0; at + kRowBytes <= *count; at += kRowBytes) {
                talven::traceDarkRuns(io.subspan(at, kRowBytes), tally);
            }
        }
        benchmark::DoNotOptimize(tally);
    }
    state.counters["runs"] = static_cast<double>(tally.runs);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPageBytes));
}
BENCHMARK(BM_RunTracerFetched)
    ->ArgName("content")
    ->Arg(static_cast<int>(Content::Drawing))
    ->Arg(static_cast<int>(Content::Noise))
    ->Arg(static_cast<int>(Content::White))
    ->Arg(static_cast<int>(Content::Busy))
    ->Unit(benchmark::kMillisecond);

void BM_SlideSave(benchmark::State& state) {
    TracerPage page(static_cast<Content>(state.range(0)));
    const talven::FormatEntry& slide = talven::formatEntry(talven::FormatId::AcadSlide);
    for (auto _ : state) {
        std::filesystem::remove(page.bench.hostPath("PAGE.SLD"));
        if (!talven::test::saveRange(page.bench, slide, "PAGE.SLD",
                                     talven::test::rangeOf(0, 0, kRowBytes, kRows))) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    state.counters["file_bytes"] =
        static_cast<double>(std::filesystem::file_size(page.bench.hostPath("PAGE.SLD")));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPageBytes));
}
BENCHMARK(BM_SlideSave)
    ->ArgName("content")
    ->Arg(static_cast<int>(Content::Drawing))
    ->Arg(static_cast<int>(Content::Noise))
    ->Arg(static_cast<int>(Content::White))
    ->Arg(static_cast<int>(Content::Busy))
    ->Unit(benchmark::kMillisecond);

}  // namespace
