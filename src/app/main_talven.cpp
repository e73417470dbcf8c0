// talven: the workbench on a virtual PC, in an SDL window or headless.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/engine.h"
#include "app/host_options.h"
#include "app/page_dump.h"
#include "app/png_file.h"
#include "app/sdl_frontend.h"

namespace {

bool writeTextLog(const std::vector<talven::app::TextLogLine>& lines,
                  const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    for (const auto& line : lines) out << line.x << ' ' << line.y << ' ' << line.text << '\n';
    return static_cast<bool>(out);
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
    if (options.version) {
        std::puts("TALVEN 0.1.0");
        return 0;
    }
    bool headless = options.headless;
    if (!headless && !displayAvailable()) {
        std::fputs(
            "talven: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); running "
            "headless\n",
            stderr);
        headless = true;
    }
    options.machine.clock =
        headless ? talven::platform::ClockMode::Virtual : talven::platform::ClockMode::Real;

    Engine engine(options.machine, true);
    engine.setBeforeExit([&options, &engine](talven::System& system) {
        std::string error;
        if (options.screenshot &&
            !writePng(*options.screenshot, engine.machine().video().render(), error)) {
            std::fprintf(stderr, "talven: screenshot: %s\n", error.c_str());
        }
        if (options.dumpPage && !writePagePbm(system, *options.dumpPage, error)) {
            std::fprintf(stderr, "talven: page dump: %s\n", error.c_str());
        }
    });

    int code;
    if (headless) {
        engine.setExitWhenIdle(true);
        engine.start();
        code = engine.waitForExit();
    } else {
        code = runSdlFrontEnd(engine);
    }
    if (!engine.failure().empty()) std::fprintf(stderr, "talven: %s\n", engine.failure().c_str());
    if (options.textLog && !writeTextLog(engine.textLog(), *options.textLog)) {
        std::fprintf(stderr, "talven: cannot write the text log %s\n", options.textLog->c_str());
        if (code == 0) code = 1;
    }
    return code;
}
