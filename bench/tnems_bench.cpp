// tnems seen from the virtual PC: one EMS call over the socket when the page is already in its
// physical page (no disk access), and a full pass over 2 MB of emulated EMS, every page written
// through the frame and then read back from the swap file. The driver runs on a thread of the
// benchmark, with the same emulator, hook and server as the tnems program; times are wall
// clock, since the work is shared by two threads.

#include <benchmark/benchmark.h>

#include <cstring>
#include <numeric>
#include <stdexcept>

#include "platform/tnems_ems_client.h"
#include "tnems/live_tnems.h"

namespace {

using talven::platform::TnemsEmsClient;

constexpr std::uint16_t kPages = 128;  // 2 MB, the most tnems serves

struct Driver {
    Driver() : tnems(kPages), client(TnemsEmsClient::connect(tnems.address())) {
        if (!client || client->allocate(kPages, handle) != 0) throw std::runtime_error("no driver");
    }
    tnems::testing::LiveTnems tnems;
    std::unique_ptr<TnemsEmsClient> client;
    std::uint16_t handle = 0;
};

void BM_TnemsMapOfTheResidentPage(benchmark::State& state) {
    Driver d;
    if (d.client->map(d.handle, 5, 2) != 0) state.SkipWithError("map failed");
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.client->map(d.handle, 5, 2));
    }
    state.SetLabel("round trip, no disk access");
}
BENCHMARK(BM_TnemsMapOfTheResidentPage)->UseRealTime();

void BM_TnemsFullPassOver2MB(benchmark::State& state) {
    Driver d;
    std::uint8_t* frame = d.client->frame();
    std::uint64_t sum = 0;
    std::uint8_t value = 0;
    for (auto _ : state) {
        ++value;
        for (std::uint16_t k = 0; k < kPages; ++k) {
            const auto physical = static_cast<std::uint8_t>(k % 4);
            if (d.client->map(d.handle, k, physical) != 0) state.SkipWithError("map failed");
            std::memset(frame + physical * 16384, value + k, 16384);
        }
        for (std::uint16_t k = 0; k < kPages; ++k) {
            const auto physical = static_cast<std::uint8_t>(k % 4);
            if (d.client->map(d.handle, k, physical) != 0) state.SkipWithError("map failed");
            const std::uint8_t* page = frame + physical * 16384;
            sum = std::accumulate(page, page + 16384, sum);
        }
    }
    benchmark::DoNotOptimize(sum);
    // Each pass writes the 2 MB and reads them back.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * kPages * 16384);
    state.SetLabel("bytes written + bytes read back");
}
BENCHMARK(BM_TnemsFullPassOver2MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
