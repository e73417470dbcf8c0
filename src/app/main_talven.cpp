// talven: the workbench on a virtual PC, in an SDL window or headless.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/convert.h"
#include "app/engine.h"
#include "app/host_devices.h"
#include "app/host_options.h"
#include "app/page_dump.h"
#include "app/png_file.h"
#include "app/sdl_frontend.h"
#include "core/system.h"
#include "display/refresh.h"
#include "ui/keys.h"

namespace {

bool writeTextLog(const std::vector<talven::app::TextLogLine>& lines,
                  const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    for (const auto& line : lines) out << line.x << ' ' << line.y << ' ' << line.text << '\n';
    return static_cast<bool>(out);
}

// --load: the picture goes onto the page on the system's own thread, at its first wait for a
// key (the root menu after start-up). The keystrokes of the command line are held back until
// then; start-up still sees a leading "?", which chooses its display mode.
class PictureLoad {
public:
    // The picture's own virtual PC uses the EMS driver that talven's does.
    PictureLoad(std::filesystem::path file, std::optional<std::string> tnemsAddress,
                std::string& tail) {
        load_.file = std::move(file);
        load_.tnemsAddress = std::move(tnemsAddress);
        std::size_t keep = tail.find_first_not_of(' ');
        if (keep == std::string::npos) keep = tail.size();
        if (keep < tail.size() && tail[keep] == '?') ++keep;
        held_ = tail.substr(keep);
        tail.resize(keep);
    }

    // Takes the place of the engine's idle hook, which only the headless exit needs: that one
    // is done here too.
    void install(talven::app::Engine& engine, bool headless) {
        engine.machine().input().setIdleHook(
            [this, &engine, headless](std::uint64_t) { onIdle(engine, headless); });
    }

private:
    void onIdle(talven::app::Engine& engine, bool headless) {
        if (done_) {
            if (headless) engine.machine().keyboard().push(talven::keycode::kAltQ);
            return;
        }
        done_ = true;
        talven::System& system = engine.system();
        if (const auto error = talven::app::loadPicture(system, load_)) {
            // The message names the file; the program ends as soon as it can.
            std::fprintf(stderr, "talven: --load: %s\n", error->c_str());
            failed_ = true;
            engine.machine().keyboard().push(talven::keycode::kAltQ);
            return;
        }
        talven::refreshWindow(system);
        // Right and Left draw the root menu again over the picture; the held-back keystrokes
        // follow.
        const std::string keys = ")(" + held_;
        auto& line = system.start.commandLine;
        line.fill(0);
        std::copy_n(keys.begin(), std::min(keys.size(), line.size() - 1), line.begin());
        talven::startCommandLineStream(system, 0);
        engine.machine().input().notify();
    }

public:
    bool failed() const { return failed_; }

private:
    talven::app::LoadOptions load_;
    std::string held_;
    bool done_ = false;
    bool failed_ = false;
};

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
        std::printf("TALVEN %s\n", kTalvenVersion);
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

    if (const std::optional<std::string> error = installHostDevices(options, options.machine)) {
        std::fprintf(stderr, "talven: %s\n", error->c_str());
        return 1;
    }

    std::optional<PictureLoad> load;
    if (options.load)
        load.emplace(*options.load, options.machine.tnemsAddress, options.machine.dos.commandTail);

    Engine engine(options.machine, true);
    if (load) load->install(engine, headless);
    talven::KeyInput& keys = engine.system().keys;
    keys.script = options.keys;
    keys.streamLimit = options.maxKeys.value_or(headless ? kHeadlessMaxKeys : 0);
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
        if (!load) engine.setExitWhenIdle(true);
        engine.start();
        code = engine.waitForExit();
    } else {
        code = runSdlFrontEnd(engine);
    }
    if (!engine.failure().empty()) std::fprintf(stderr, "talven: %s\n", engine.failure().c_str());
    if (keys.limitReached) {
        std::fprintf(stderr, "talven: stopped after %llu keystrokes (--max-keys)\n",
                     static_cast<unsigned long long>(keys.streamLimit));
    }
    if (load && load->failed() && code == 0) code = 1;
    if (options.textLog && !writeTextLog(engine.textLog(), *options.textLog)) {
        std::fprintf(stderr, "talven: cannot write the text log %s\n", options.textLog->c_str());
        if (code == 0) code = 1;
    }
    return code;
}
