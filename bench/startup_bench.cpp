// From process start to the first frame: the machine is built, start-up runs to the root
// menu, and the screen is rendered as the front-end would show it.

#include <benchmark/benchmark.h>

#include "app/engine.h"

namespace {

void BM_StartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        talven::platform::MachineConfig c;
        c.dos.drives = {
            talven::platform::DriveMapping{'C', std::filesystem::temp_directory_path()}};
        c.clock = talven::platform::ClockMode::Virtual;
        c.dos.consoleOut = [](std::string_view) {};
        talven::app::Engine engine(c);
        engine.start();
        if (!engine.runToIdle()) state.SkipWithError("the system did not reach its first key wait");
        auto frame = engine.machine().video().render();
        benchmark::DoNotOptimize(frame.pixels.data());
        state.PauseTiming();
        engine.setExitWhenIdle(true);
        engine.press(0x1000);
        engine.waitForExit();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
