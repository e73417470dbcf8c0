// A full refresh of an 800 × 600 screen (BIOS mode 5Eh) over a 4096-pel page, for every
// reduction and the magnified view, beside a memcpy of the same 60,000 display bytes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/system.h"
#include "display/display_modes.h"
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

}  // namespace
