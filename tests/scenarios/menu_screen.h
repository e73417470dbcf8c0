#pragma once
// What the scenario tests read back of the menu: the strip, the highlighted item and the help
// line last drawn, and the texts drawn since a point of the engine's text log; the keys they
// press and a running program to press them on.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/engine.h"

namespace talven::test {

class ScenarioDir {
public:
    ScenarioDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("talven-menu-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~ScenarioDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScenarioDir(const ScenarioDir&) = delete;
    ScenarioDir& operator=(const ScenarioDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline platform::MachineConfig scenarioConfig(const ScenarioDir& dir, std::string tail = "") {
    platform::MachineConfig c;
    c.dos.drives = {platform::DriveMapping{'C', dir.path()}};
    c.dos.commandTail = std::move(tail);
    c.clock = platform::ClockMode::Virtual;
    c.emsKB.reset();
    return c;
}

// The keys as the keyboard gives them: scan code in the high byte, character in the low.
namespace keys {
inline constexpr std::uint16_t kEnter = 0x1C0D;
inline constexpr std::uint16_t kEsc = 0x011B;
inline constexpr std::uint16_t kSpace = 0x3920;
inline constexpr std::uint16_t kLeft = 0x4B00;
inline constexpr std::uint16_t kRight = 0x4D00;
inline constexpr std::uint16_t kDown = 0x5000;
inline constexpr std::uint16_t kF2 = 0x3C00;
inline constexpr std::uint16_t kAltL = 0x2600;
inline constexpr std::uint16_t kAltQ = 0x1000;
inline constexpr std::uint16_t kAltT = 0x1400;
inline constexpr std::uint16_t kAltZ = 0x2C00;
}  // namespace keys

inline constexpr char kRootStrip[] =
    "FILE    ENVIRN  PRINT   IMAGE   DRAW    TYPE    SCAN    VERSION QUIT";
inline constexpr char kDrawStrip[] =
    "LINE    ELLIPSE BOX     FILL    POINT   TEXT    SHADE   WIDTH   APPLY   MANDEL";

// The program on a temporary drive C, or on one the test keeps (a second run reads what the
// first saved). A test that reads the page at the exit sets the engine's before-exit hook
// first, then calls start().
class ScenarioRun {
public:
    explicit ScenarioRun(std::string tail = "")
        : ownDrive_(std::in_place), engine_(scenarioConfig(*ownDrive_, std::move(tail))) {}
    explicit ScenarioRun(const ScenarioDir& drive) : engine_(scenarioConfig(drive)) {}
    // With the printer and serial ports mapped as `ports` says.
    ScenarioRun(const ScenarioDir& drive, platform::PortConfig ports)
        : engine_(withPorts(scenarioConfig(drive), std::move(ports))) {}
    // With the devices `adjust` puts into the virtual PC (a scanner, a CAPCard).
    ScenarioRun(const ScenarioDir& drive,
                const std::function<void(platform::MachineConfig&)>& adjust)
        : engine_(adjusted(scenarioConfig(drive), adjust)) {}

    // Starts the program and runs it until it waits for a key.
    void start() {
        engine_.start();
        EXPECT_TRUE(engine_.runToIdle());
    }
    // The keys typed, the program run until it waits again; the text log's size before them.
    std::size_t type(std::string_view keys) {
        const std::size_t mark = engine_.textLog().size();
        engine_.type(keys);
        EXPECT_TRUE(engine_.runToIdle()) << engine_.failure();
        return mark;
    }
    std::size_t press(std::uint16_t code, int times = 1) { return press({code}, times); }
    // Each key on its own, so that no cursor key is read as a repeat; the whole list `times`
    // times.
    std::size_t press(std::initializer_list<std::uint16_t> codes, int times = 1) {
        const std::size_t mark = engine_.textLog().size();
        for (int i = 0; i < times; ++i) {
            for (std::uint16_t code : codes) {
                engine_.press(code);
                EXPECT_TRUE(engine_.runToIdle()) << engine_.failure();
            }
        }
        return mark;
    }
    // Alt-Q, the program left to exit; its exit code.
    int quit() {
        engine_.setExitWhenIdle(true);
        engine_.press(keys::kAltQ);
        return engine_.waitForExit();
    }

    app::Engine& engine() { return engine_; }
    const app::Engine& engine() const { return engine_; }
    System& system() { return engine_.system(); }

private:
    static platform::MachineConfig adjusted(
        platform::MachineConfig config,
        const std::function<void(platform::MachineConfig&)>& adjust) {
        adjust(config);
        return config;
    }
    static platform::MachineConfig withPorts(platform::MachineConfig config,
                                             platform::PortConfig ports) {
        config.ports = std::move(ports);
        return config;
    }

    std::optional<ScenarioDir> ownDrive_;
    app::Engine engine_;
};

inline std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The seven solid blocks of the highlight, as the text log gives them (UTF-8).
inline const std::string kHighlight = [] {
    std::string s;
    for (int i = 0; i < 7; ++i) s += "\u2588";
    return s;
}();

struct MenuShown {
    std::string strip;  // without its padding
    int highlighted = -1;
    std::string help;  // without its padding
};

// The menu level as last drawn: the last strip at pel (0, 0), the highlight drawn after it and
// the help line at pel (0, 16).
inline MenuShown menuShown(const app::Engine& engine) {
    MenuShown shown;
    const auto log = engine.textLog();
    bool stripFound = false;
    for (auto it = log.rbegin(); it != log.rend() && !stripFound; ++it) {
        if (it->y == 16 && it->x == 0 && shown.help.empty() && shown.strip.empty()) {
            shown.help = rtrim(it->text);
        } else if (it->y == 0 && it->text == kHighlight && shown.highlighted < 0) {
            shown.highlighted = it->x / 64;
        } else if (it->y == 0 && it->x == 0 && it->text != kHighlight) {
            shown.strip = rtrim(it->text);
            stripFound = true;
        }
    }
    return shown;
}

// The texts drawn from log entry `from` on.
inline std::vector<std::string> textsSince(const app::Engine& engine, std::size_t from) {
    std::vector<std::string> texts;
    const auto log = engine.textLog();
    for (std::size_t i = from; i < log.size(); ++i) texts.push_back(log[i].text);
    return texts;
}

inline bool drawnSince(const app::Engine& engine, std::size_t from, const std::string& part) {
    for (const std::string& text : textsSince(engine, from)) {
        if (text.find(part) != std::string::npos) return true;
    }
    return false;
}

inline constexpr char kViewModeGreeting[] = "Press the \"/\" key to return to menu";
inline constexpr char kNotInstalledFirstLine[] = "TALVEN is an evolving program. As such";

}  // namespace talven::test
