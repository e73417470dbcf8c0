// A full refresh of an 800 × 600 screen (BIOS mode 5Eh) over a 4096-pel page, for every
// reduction and the magnified view, beside a memcpy of the same 60,000 display bytes (target:
// within 3 times of it, under 0.5 ms).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "core/system.h"
#include "display/display_modes.h"
#include "display/pel_kernels.h"
#include "display/refresh.h"
#include "platform/machine.h"

namespace {

struct Screen {
    Screen() : machine(config()), system(machine) {
        system.settings.setRowBytes(512);
        for (int i = 0; i < 20; ++i) {
            blocks.emplace_back(talven::kBandBytes);
            for (std::size_t b = 0; b < blocks.back().size(); ++b) {
                blocks.back()[b] = static_cast<std::uint8_t>(b * 37 + i);
            }
            system.page.addBlock(static_cast<std::uint16_t>(0x1000 + i * 0x800),
                                 blocks.back().data());
        }
        system.page.recomputeLength();
        talven::setDisplayMode(system, talven::kM5E, talven::Check::Vga);
    }
    static talven::platform::MachineConfig config() {
        talven::platform::MachineConfig c;
        c.emsKB.reset();
        c.dos.consoleOut = [](std::string_view) {};
        return c;
    }
    talven::platform::Machine machine;
    talven::System system;
    std::vector<std::vector<std::uint8_t>> blocks;
};

void BM_RefreshWindow(benchmark::State& state) {
    Screen screen;
    screen.system.display.reduction = static_cast<std::uint8_t>(state.range(0));
    screen.system.display.magnified = state.range(1) != 0;
    for (auto _ : state) talven::refreshWindow(screen.system);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 60000);
}
BENCHMARK(BM_RefreshWindow)
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({4, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_DisplayBytesMemcpy(benchmark::State& state) {
    std::vector<std::uint8_t> in(60000, 0x5A);
    std::vector<std::uint8_t> out(60000);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 60000);
}
BENCHMARK(BM_DisplayBytesMemcpy)->Unit(benchmark::kMicrosecond);

// The page bytes a refresh with reduction reads, copied with memcpy from the same rows of the
// same blocks: 100 << shift bytes from every (1 + shift)-th row: a floor for the reading
// alone, beside which the reduced refresh is measured (it reads 2 or 4 times the display
// bytes, from rows 1024 or 1536 bytes apart, more than the cache keeps).
void BM_ReducedRowsMemcpy(benchmark::State& state) {
    Screen screen;
    const auto shift = static_cast<std::size_t>(state.range(0));
    const std::size_t lineBytes = 100 << shift;
    std::vector<std::uint8_t> out(600 * lineBytes);
    for (auto _ : state) {
        std::size_t row = 0;
        for (std::size_t l = 0; l < 600; ++l, row += 1 + shift) {
            const std::size_t at = row * 512;
            std::memcpy(out.data() + l * lineBytes,
                        screen.blocks[at / talven::kBandBytes % screen.blocks.size()].data() +
                            at % talven::kBandBytes,
                        lineBytes);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 60000);
}
BENCHMARK(BM_ReducedRowsMemcpy)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The reduction kernels alone over the same rows into a plain buffer, for each kernel the
// processor has (0 portable, 1 SSSE3, 2 AVX2): what the refresh adds to them is its own cost.
void BM_ReductionKernel(benchmark::State& state) {
    const auto kernel = static_cast<talven::PelKernel>(state.range(1));
    if (!talven::pelKernelAvailable(kernel)) {
        state.SkipWithError("the processor lacks this kernel");
        return;
    }
    Screen screen;
    const auto shift = static_cast<std::size_t>(state.range(0));
    const std::size_t rowStride = (1 + shift) * 512;
    const std::size_t wanted = 100 << shift;
    std::vector<std::uint8_t> out(60000);
    for (auto _ : state) {
        // The lines of each block in one run, as the refresh has them (no line crosses a
        // block's end here).
        std::size_t line = 0;
        for (std::size_t b = 0; line < 600; ++b) {
            const auto& block = screen.blocks[b % screen.blocks.size()];
            const std::size_t lines =
                std::min<std::size_t>(600 - line, (talven::kBandBytes - wanted) / rowStride + 1);
            talven::reduceLines(kernel, static_cast<int>(shift), block, rowStride,
                                std::span(out).subspan(line * 100), 100, 100, lines);
            line += lines;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 60000);
}
BENCHMARK(BM_ReductionKernel)->ArgsProduct({{1, 2}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

// Four colour planes in use (no target: four page rows per screen line, a line at a time).
void BM_RefreshWindowFourPlanes(benchmark::State& state) {
    Screen screen;
    screen.system.settings.setColourPlanes(4);
    talven::setDisplayMode(screen.system, talven::kM5E, talven::Check::Vga);
    for (auto _ : state) talven::refreshWindow(screen.system);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 240000);
}
BENCHMARK(BM_RefreshWindowFourPlanes)->Unit(benchmark::kMicrosecond);

// A refresh followed by the front-end's render of the frame (the planes take the bytes
// written for all four, and the picture is made): what one step of a held arrow costs.
void BM_RefreshAndRender(benchmark::State& state) {
    Screen screen;
    for (auto _ : state) {
        talven::refreshWindow(screen.system);
        benchmark::DoNotOptimize(screen.machine.video().render());
    }
}
BENCHMARK(BM_RefreshAndRender)->Unit(benchmark::kMicrosecond);

}  // namespace
