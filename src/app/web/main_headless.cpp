// talven's headless mode as a WebAssembly program for node: the same options, the same engine,
// the same outputs (the text log, the page dump), on node's own file system. The machine is
// cooperative, as in the page; the virtual clock never waits for the host.

#include <emscripten.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/engine.h"
#include "app/host_options.h"
#include "app/page_dump.h"

namespace {

void yieldToHost(std::chrono::microseconds wait) {
    emscripten_sleep(static_cast<unsigned>(wait.count() / 1000));
}

}  // namespace

int main(int argc, char** argv) {
    using namespace talven::app;
    const std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = parseHostOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "talven: %s\n", parsed.error.c_str());
        return 2;
    }
    HostOptions& options = parsed.options;
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (options.screenshot || options.load) {
        std::fputs("talven: --screenshot and --load need PNG files, which this build lacks\n",
                   stderr);
        return 2;
    }
    options.machine.clock = talven::platform::ClockMode::Virtual;
    options.machine.yield = yieldToHost;

    Engine engine(options.machine, true);
    talven::KeyInput& keys = engine.system().keys;
    keys.script = options.keys;
    keys.streamLimit = options.maxKeys.value_or(kHeadlessMaxKeys);
    engine.setBeforeExit([&options](talven::System& system) {
        std::string error;
        if (options.dumpPage && !writePagePbm(system, *options.dumpPage, error)) {
            std::fprintf(stderr, "talven: page dump: %s\n", error.c_str());
        }
    });
    engine.setExitWhenIdle(true);
    engine.start();
    int code = engine.waitForExit();
    if (!engine.failure().empty()) std::fprintf(stderr, "talven: %s\n", engine.failure().c_str());
    if (options.textLog) {
        std::ofstream out(*options.textLog, std::ios::binary);
        for (const auto& line : engine.textLog())
            out << line.x << ' ' << line.y << ' ' << line.text << '\n';
        if (!out && code == 0) code = 1;
    }
    return code;
}
