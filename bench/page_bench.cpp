// Band access against a flat copy: a full pass over an 8192 × 3200 page (20 conventional
// bands and 80 EMS bands) through the primary cursor, copying every band out, beside one
// memcpy of the same 3,276,800 bytes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "core/system.h"
#include "platform/machine.h"

namespace {

constexpr std::size_t kPageBytes = 8192 / 8 * 3200;

talven::platform::MachineConfig pageMachine(bool direct) {
    talven::platform::MachineConfig c;
    c.emsKB = 4096;
    c.emsDirect = direct;
    c.dos.consoleOut = [](std::string_view) {};
    return c;
}

struct Page {
    explicit Page(bool direct) : machine(pageMachine(direct)), system(machine) {
        system.settings.setRowBytes(1024);
        for (int i = 0; i < 20; ++i) {
            blocks.emplace_back(talven::kBandBytes, 0x5A);
            system.page.addBlock(static_cast<std::uint16_t>(0x1000 + i * 0x800),
                                 blocks.back().data());
        }
        std::uint16_t frame = 0;
        machine.ems()->pageFrame(frame);
        system.page.emsFrame = frame;
        system.settings.setEmsAllocKB(80 * 32);
        if (!system.page.emsAllocate()) throw std::runtime_error("EMS allocation failed");
    }
    talven::platform::Machine machine;
    talven::System system;
    std::vector<std::vector<std::uint8_t>> blocks;
};

void bandPass(benchmark::State& state, bool direct) {
    Page page(direct);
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
