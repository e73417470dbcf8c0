// Mandelbrot pictures of 2048 × 1536 pels through the generator (Fixed48 counts, the run rule,
// the colour mapping) on 1, 2 and every thread, beside a plain double-precision escape-time
// loop over the same points with the same limit and modulus, on one thread. Two views: the
// whole set at Iter 1000, and a deep zoom into the seahorse valley at Iter 5000. Every generator
// run checks its counts against those of the one-thread run of the same view, so a speed-up that
// changed a pel would stop the benchmark.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "mandel/fixed48.h"
#include "mandel/mandel_picture.h"
#include "mandel/number_entry.h"

namespace {

constexpr std::uint16_t kWidth = 2048;
constexpr std::uint16_t kHeight = 1536;

struct View {
    const char* pmin;
    const char* pmax;
    const char* qmax;
    const char* qmin;
    std::uint16_t iter;
    std::int16_t modulus;
};

// The whole set, and a 0.00004 × 0.00003 window in the seahorse valley around
// −0.743643887 + 0.131825904i (about 90000 times the whole set's scale).
constexpr View kWholeSet = {"-2.5", "1", "1.125", "-1.125", 1000, 1000};
constexpr View kDeepZoom = {"-.743663887", "-.743623887", ".131840904", ".131810904", 5000, 1000};

talven::PictureSpec specOf(const View& v, unsigned threads) {
    talven::MandelState m;
    m.pmin = talven::parseNumber(v.pmin);
    m.pmax = talven::parseNumber(v.pmax);
    m.qmax = talven::parseNumber(v.qmax);
    m.qmin = talven::parseNumber(v.qmin);
    talven::PictureSpec spec;
    spec.pmin = m.pmin;
    spec.qmax = m.qmax;
    spec.widthPels = kWidth;
    spec.rows = kHeight;
    spec.steps = talven::pictureSteps(m, kWidth, kHeight);
    spec.limits = {v.iter, v.modulus};
    spec.threads = threads;
    spec.kernel = talven::bestEscapeKernel();
    return spec;
}

std::vector<std::uint8_t> drawCounts(const talven::PictureSpec& spec) {
    std::vector<std::uint8_t> counts;
    counts.reserve(std::size_t{kWidth} * kHeight);
    talven::RunHistory history{};
    talven::drawPicture(spec, history, [&](const talven::PictureRow& row) {
        counts.insert(counts.end(), row.counts.begin(), row.counts.end());
        return true;
    });
    return counts;
}

const std::vector<std::uint8_t>& oneThreadCounts(const View& v) {
    static std::vector<std::uint8_t> whole, deep;
    std::vector<std::uint8_t>& counts = &v == &kWholeSet ? whole : deep;
    if (counts.empty()) counts = drawCounts(specOf(v, 1));
    return counts;
}

void generator(benchmark::State& state, const View& v) {
    const auto threads = static_cast<unsigned>(state.range(0));
    const talven::PictureSpec spec = specOf(v, threads);
    const std::vector<std::uint8_t>& want = oneThreadCounts(v);
    for (auto _ : state) {
        const std::vector<std::uint8_t> counts = drawCounts(spec);
        if (counts != want) state.SkipWithError("the picture differs from the one-thread picture");
        benchmark::DoNotOptimize(counts.data());
    }
    state.counters["threads"] = talven::pictureThreads(threads);
}

// The plain loop: z = z² + c in doubles, escaping when |z|² exceeds the modulus.
void plainDouble(benchmark::State& state, const View& v) {
    const talven::PictureSpec spec = specOf(v, 1);
    const double scale = 1.0 / 4294967296.0;
    const double p0 = static_cast<double>(talven::packedFixed(spec.pmin)) * scale;
    const double q0 = static_cast<double>(talven::packedFixed(spec.qmax)) * scale;
    const double dp = static_cast<double>(talven::packedFixed(spec.steps.dP)) * scale;
    const double dq = static_cast<double>(talven::packedFixed(spec.steps.dQ)) * scale;
    const double modulus = v.modulus;
    std::vector<std::uint8_t> counts(std::size_t{kWidth} * kHeight);
    for (auto _ : state) {
        for (int j = 0; j < kHeight; ++j) {
            const double q = q0 + j * dq;
            for (int i = 0; i < kWidth; ++i) {
                const double p = p0 + i * dp;
                double x = 0, y = 0;
                int count = 0;
                for (int k = 1; k <= v.iter; ++k) {
                    const double x2 = x * x, y2 = y * y;
                    const double xn = x2 - y2 + p;
                    y = 2 * x * y + q;
                    x = xn;
                    if (x * x + y * y > modulus) {
                        count = v.iter - k + 1;
                        break;
                    }
                }
                counts[std::size_t(j) * kWidth + i] = static_cast<std::uint8_t>(count);
            }
        }
        benchmark::DoNotOptimize(counts.data());
    }
}

void threadCounts(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
}

void BM_MandelWholeSet(benchmark::State& state) {
    generator(state, kWholeSet);
}
BENCHMARK(BM_MandelWholeSet)->Apply(threadCounts);
void BM_MandelWholeSetPlainDouble(benchmark::State& state) {
    plainDouble(state, kWholeSet);
}
BENCHMARK(BM_MandelWholeSetPlainDouble)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MandelDeepZoom(benchmark::State& state) {
    generator(state, kDeepZoom);
}
BENCHMARK(BM_MandelDeepZoom)->Apply(threadCounts);
void BM_MandelDeepZoomPlainDouble(benchmark::State& state) {
    plainDouble(state, kDeepZoom);
}
BENCHMARK(BM_MandelDeepZoomPlainDouble)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// Esc at 8192 pels: a picture of 8192 × 64 pels across the middle of the set at Iter 20000,
// stopped by its sink after the first row, on every thread; `stop_ms` is the time from that
// row's delivery until drawPicture returned with every worker gone, `row_ms` the time of one
// such row on one thread.
void BM_MandelStopAt8192(benchmark::State& state) {
    constexpr View kWide = {"-2", ".5", ".01", "-.01", 20000, 1000};
    talven::MandelState m;
    m.pmin = talven::parseNumber(kWide.pmin);
    m.pmax = talven::parseNumber(kWide.pmax);
    m.qmax = talven::parseNumber(kWide.qmax);
    m.qmin = talven::parseNumber(kWide.qmin);
    talven::PictureSpec spec;
    spec.pmin = m.pmin;
    spec.qmax = m.qmax;
    spec.widthPels = 8192;
    spec.rows = 64;
    spec.steps = talven::pictureSteps(m, 8192, 64);
    spec.limits = {kWide.iter, kWide.modulus};
    spec.kernel = talven::bestEscapeKernel();
    using Clock = std::chrono::steady_clock;
    double stopMs = 0;
    double rowMs = 0;
    for (auto _ : state) {
        spec.threads = 0;
        talven::RunHistory history{};
        Clock::time_point stopped;
        talven::drawPicture(spec, history, [&](const talven::PictureRow&) {
            stopped = Clock::now();
            return false;
        });
        stopMs = std::chrono::duration<double, std::milli>(Clock::now() - stopped).count();
        spec.threads = 1;
        spec.rows = 1;
        const Clock::time_point start = Clock::now();
        talven::drawPicture(spec, history, [](const talven::PictureRow&) { return true; });
        rowMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        spec.rows = 64;
    }
    state.counters["stop_ms"] = stopMs;
    state.counters["row_ms"] = rowMs;
}
BENCHMARK(BM_MandelStopAt8192)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
