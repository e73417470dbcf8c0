// The talven program in a real window on an X server of its own (Xvfb, with no window manager):
// it shows the menu, takes keys and the mouse from the X server (xdotool plays them) and leaves
// through the system's own exit path, on Alt-Q and on a request to quit. The window's size
// follows the mode and the desktop, F11 toggles full screen, and a machine without a sound
// output runs silently with one line of explanation.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/png_file.h"

extern char** environ;

namespace talven {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::optional<fs::path> findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const fs::path candidate = fs::path(dir) / name;
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A child process that runs alongside the test, with its output in files. It is ended (politely,
// then by force) when the object goes, so a failing test leaves nothing running.
class Child {
public:
    Child(std::vector<std::string> argv, const std::map<std::string, std::string>& environment,
          const fs::path& outPath, const fs::path& errPath, const fs::path& workDir = {}) {
        if (argv.empty()) return;
        if (argv[0].find('/') == std::string::npos) {
            const auto program = findProgram(argv[0]);
            if (!program) return;
            argv[0] = program->string();
        }
        std::vector<std::string> envStrings;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (environment.count(name) == 0) envStrings.push_back(entry);
        }
        for (const auto& [name, value] : environment) {
            if (!value.empty()) envStrings.push_back(name + "=" + value);  // an empty value unsets
        }
        std::vector<char*> envp;
        for (auto& e : envStrings) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<char*> argp;
        for (auto& a : argv) argp.push_back(a.data());
        argp.push_back(nullptr);
        const std::string out = outPath.string();
        const std::string err = errPath.string();
        const std::string dir = workDir.string();

        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // Ended with the test program even when it dies without running destructors.
            if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(126);
            const int inFd = open("/dev/null", O_RDONLY);
            const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (inFd < 0 || outFd < 0 || errFd < 0 || dup2(inFd, 0) < 0 || dup2(outFd, 1) < 0 ||
                dup2(errFd, 2) < 0) {
                _exit(126);
            }
            if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
            execve(argp[0], argp.data(), envp.data());
            _exit(127);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    ~Child() {
        if (!running()) return;
        // On SIGTERM Xvfb removes its lock and socket, and talven leaves through its exit path.
        kill(pid_, SIGTERM);
        if (!waitFor(3s)) {
            kill(pid_, SIGKILL);
            waitFor(3s);
        }
    }

    bool started() const { return pid_ > 0; }
    void signal(int number) {
        if (running()) kill(pid_, number);
    }
    bool running() { return started() && !exitCode_ && !reap(); }

    // The exit code (128 + signal number for a killed child), or nothing after `timeout`.
    std::optional<int> waitFor(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (started() && !exitCode_ && !reap()) {
            if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
            std::this_thread::sleep_for(20ms);
        }
        return exitCode_;
    }

private:
    bool reap() {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }

    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};

struct ToolResult {
    std::optional<int> exitCode;  // nothing when it did not end in time
    std::string out;
    std::string err;
};

struct Geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

std::optional<Geometry> parseGeometry(const std::string& shell) {
    std::map<std::string, int> values;
    std::istringstream lines(shell);
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        try {
            values[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
        } catch (const std::exception&) {
        }
    }
    for (const char* key : {"X", "Y", "WIDTH", "HEIGHT"}) {
        if (values.count(key) == 0) return std::nullopt;
    }
    return Geometry{values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
}

// The screenshot's pels within the top `share` of the window's area.
std::vector<std::uint32_t> topOfWindow(const platform::RenderedFrame& shot, const Geometry& window,
                                       double share) {
    std::vector<std::uint32_t> pels;
    const int bottom = window.y + static_cast<int>(window.height * share);
    for (int y = std::max(window.y, 0); y < std::min(bottom, shot.height); ++y) {
        for (int x = std::max(window.x, 0); x < std::min(window.x + window.width, shot.width);
             ++x) {
            pels.push_back(shot.pixels[static_cast<std::size_t>(y) * shot.width + x]);
        }
    }
    return pels;
}

std::uint32_t pelAt(const platform::RenderedFrame& shot, int x, int y) {
    if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) return 0;
    return shot.pixels[static_cast<std::size_t>(y) * shot.width + x];
}

// Where the window's picture starts: the top left corner of what is lit in it (the menu line
// starts at the screen's top left corner), relative to the window; nothing while it is black.
std::optional<std::pair<int, int>> litCorner(const platform::RenderedFrame& shot,
                                             const Geometry& window) {
    std::optional<std::pair<int, int>> corner;
    for (int y = 0; y < window.height; ++y) {
        for (int x = 0; x < window.width; ++x) {
            if (pelAt(shot, window.x + x, window.y + y) == 0) continue;
            if (!corner) corner = std::pair{x, y};
            corner->first = std::min(corner->first, x);
        }
    }
    return corner;
}

class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool"}) {
            if (!findProgram(tool))
                GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
        }
        // ImageMagick's own import: a `convert` or `import` earlier on PATH may be a stand-in.
        if (access(kImport, X_OK) != 0)
            GTEST_SKIP() << kImport << " (ImageMagick) is not installed";
        std::random_device random;
        dir_ = fs::temp_directory_path() / ("talven-window-" + std::to_string(random()));
        fs::create_directories(dir_);
    }

    void TearDown() override {
        talven_.reset();
        xvfb_.reset();
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Starts Xvfb on a display number nobody uses; true when its socket is up.
    bool startServer(int width, int height) {
        screenWidth_ = width;
        screenHeight_ = height;
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        const int first = 100 + static_cast<int>(getpid() % 400);
        for (int n = first; n < first + 40; ++n) {
            const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") || fs::exists(socket)) continue;
            display_ = ":" + std::to_string(n);
            xvfb_ = std::make_unique<Child>(
                std::vector<std::string>{"Xvfb", display_, "-screen", "0", screen, "-nolisten",
                                         "tcp"},
                std::map<std::string, std::string>{}, dir_ / "xvfb.out", dir_ / "xvfb.err");
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            while (xvfb_->running() && !fs::exists(socket) &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(20ms);
            }
            // The socket may belong to a server another test started on the same number at
            // the same moment: ours must still run and answer.
            while (xvfb_->running() && fs::exists(socket) &&
                   std::chrono::steady_clock::now() < deadline) {
                if (tool({"xdotool", "getdisplaygeometry"}, 2s).exitCode == 0) {
                    // A server that lost the race for the number exits right after starting,
                    // while the winner answers for it: ours must still be running a moment later.
                    std::this_thread::sleep_for(300ms);
                    if (xvfb_->running()) return true;
                    break;
                }
                std::this_thread::sleep_for(50ms);
            }
            xvfb_.reset();  // another server took the number meanwhile, or it did not come up
        }
        return false;
    }

    std::map<std::string, std::string> xEnvironment() const {
        return {{"DISPLAY", display_},
                {"WAYLAND_DISPLAY", ""},
                {"SDL_VIDEODRIVER", "x11"},
                {"SDL_AUDIODRIVER", "dummy"}};
    }

    ToolResult tool(std::vector<std::string> argv, std::chrono::milliseconds timeout = 10s) {
        const fs::path out = dir_ / "tool.out";
        const fs::path err = dir_ / "tool.err";
        ToolResult result;
        {
            Child child(std::move(argv), xEnvironment(), out, err);
            result.exitCode = child.waitFor(timeout);
        }
        result.out = slurp(out);
        result.err = slurp(err);
        return result;
    }

    // The window program: Mesa's GL driver, loaded and unloaded by SDL, leaves blocks behind that
    // only its own (by then unmapped) data pointed to, which LeakSanitizer reports as leaks of an
    // unknown module. The program's own leak checks are the headless runs.
    std::map<std::string, std::string> talvenEnvironment() const {
        auto environment = xEnvironment();
        const char* asan = std::getenv("ASAN_OPTIONS");
        environment["ASAN_OPTIONS"] =
            (asan != nullptr && asan[0] != '\0' ? std::string(asan) + ":" : std::string()) +
            "detect_leaks=0";
        for (const auto& [name, value] : talvenVariables_) environment[name] = value;
        return environment;
    }

    std::string talvenOutput() const { return slurp(dir_ / "talven.out"); }
    std::string talvenErrors() const { return slurp(dir_ / "talven.err"); }

    void xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        const ToolResult r = tool(args);
        ASSERT_EQ(r.exitCode, 0) << args[1] << ": " << r.err;
    }

    // Starts an X server of the given size and talven (with `options` first) in a window on
    // it; finds the window and gives it the focus.
    void launch(const std::vector<std::string>& options = {}, int screenWidth = 1024,
                int screenHeight = 768) {
        ASSERT_EQ(access(TALVEN_BINARY_DIR "/talven", X_OK), 0)
            << "talven is not built in " TALVEN_BINARY_DIR;
        ASSERT_TRUE(startServer(screenWidth, screenHeight))
            << "no Xvfb display could be started: " << slurp(dir_ / "xvfb.err");
        std::vector<std::string> argv{TALVEN_BINARY_DIR "/talven", "--drive", "C=" + dir_.string(),
                                      "--text-log", (dir_ / "text.log").string()};
        argv.insert(argv.end(), options.begin(), options.end());
        talven_ = std::make_unique<Child>(argv, talvenEnvironment(), dir_ / "talven.out",
                                          dir_ / "talven.err", dir_);
        ASSERT_TRUE(talven_->started());

        for (auto deadline = std::chrono::steady_clock::now() + 30s;
             window_.empty() && std::chrono::steady_clock::now() < deadline;) {
            ASSERT_TRUE(talven_->running())
                << "talven ended before its window showed: " << talvenErrors();
            const ToolResult found =
                tool({"xdotool", "search", "--onlyvisible", "--name", "^TALVEN$"});
            if (found.exitCode == 0) window_ = found.out.substr(0, found.out.find('\n'));
            if (window_.empty()) std::this_thread::sleep_for(100ms);
        }
        ASSERT_FALSE(window_.empty()) << "no window titled TALVEN appeared";

        ASSERT_NO_FATAL_FAILURE(readGeometry(geometry_));
        ASSERT_GT(geometry_.width, 0);
        ASSERT_GT(geometry_.height, 0);
        ASSERT_NO_FATAL_FAILURE(xdotool({"windowfocus", "--sync", window_}));
        // The window sees the mouse only while the pointer is over it.
        ASSERT_NO_FATAL_FAILURE(
            xdotool({"mousemove", std::to_string(geometry_.x + geometry_.width / 2),
                     std::to_string(geometry_.y + geometry_.height / 2)}));
    }

    void readGeometry(Geometry& geometry) {
        const ToolResult shell = tool({"xdotool", "getwindowgeometry", "--shell", window_});
        ASSERT_EQ(shell.exitCode, 0) << shell.err;
        const auto parsed = parseGeometry(shell.out);
        ASSERT_TRUE(parsed.has_value()) << shell.out;
        geometry = *parsed;
    }

    // Reads the window's geometry until it is `expected` (the X server may take a moment).
    void waitForGeometry(const Geometry& expected) {
        Geometry seen;
        for (auto deadline = std::chrono::steady_clock::now() + 30s;
             std::chrono::steady_clock::now() < deadline;) {
            ASSERT_NO_FATAL_FAILURE(readGeometry(seen));
            if (seen.x == expected.x && seen.y == expected.y && seen.width == expected.width &&
                seen.height == expected.height) {
                geometry_ = seen;
                return;
            }
            std::this_thread::sleep_for(100ms);
        }
        FAIL() << "the window is " << seen.width << "x" << seen.height << "+" << seen.x << "+"
               << seen.y << ", not " << expected.width << "x" << expected.height << "+"
               << expected.x << "+" << expected.y;
    }

    // The whole X screen as ImageMagick's import sees it.
    void screenshot(platform::RenderedFrame& picture) {
        const fs::path shotPath = dir_ / "root.png";
        const ToolResult shot = tool({kImport, "-window", "root", shotPath.string()}, 20s);
        ASSERT_EQ(shot.exitCode, 0) << shot.err;
        auto read = app::readPng(shotPath);
        ASSERT_TRUE(read.has_value()) << "import wrote no readable PNG";
        ASSERT_EQ(read->width, screenWidth_);
        ASSERT_EQ(read->height, screenHeight_);
        picture = std::move(*read);
    }

    // Takes screenshots until `shows` holds for one (true) or 30 s have passed (false).
    bool waitForScreen(const std::function<bool(const platform::RenderedFrame&)>& shows) {
        platform::RenderedFrame picture;
        for (auto deadline = std::chrono::steady_clock::now() + 30s;
             std::chrono::steady_clock::now() < deadline;) {
            if (!talven_->running()) {
                ADD_FAILURE() << "talven ended: " << talvenErrors();
                return false;
            }
            screenshot(picture);
            if (::testing::Test::HasFatalFailure()) return false;
            if (shows(picture)) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // Takes screenshots until the top eighth of the window (where the menu lines are) is lit and
    // differs from `before`; the new pels go to `after`.
    void waitForScreenChange(const std::vector<std::uint32_t>& before,
                             std::vector<std::uint32_t>* after = nullptr) {
        const bool changed = waitForScreen([&](const platform::RenderedFrame& picture) {
            std::vector<std::uint32_t> top = topOfWindow(picture, geometry_, 1.0 / 8);
            const bool lit =
                std::any_of(top.begin(), top.end(), [](std::uint32_t p) { return p != 0; });
            if (!lit || top == before) return false;
            if (after != nullptr) *after = std::move(top);
            return true;
        });
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(changed) << (before.empty() ? "the top of the window stayed black"
                                                : "the window did not change");
    }

    void expectFarewell() {
        const auto exitCode = talven_->waitFor(30s);
        ASSERT_TRUE(exitCode.has_value()) << "talven did not leave";
        EXPECT_EQ(*exitCode, 0) << talvenErrors();
        EXPECT_NE(talvenOutput().find("Thank you for using TALVEN"), std::string::npos)
            << talvenOutput();
    }

    static constexpr const char* kImport = "/usr/bin/import";
    fs::path dir_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    // Set for talven alone, over the X environment.
    std::map<std::string, std::string> talvenVariables_;
    std::string display_;
    std::unique_ptr<Child> xvfb_;
    std::unique_ptr<Child> talven_;
    std::string window_;
    Geometry geometry_;
};

TEST_F(SdlWindow, ShowsTheMenuAndLeavesOnAltQTypedOnTheXKeyboard) {
    ASSERT_NO_FATAL_FAILURE(launch());
    // The menu is drawn on the top lines of the screen: the top of the window lights up.
    ASSERT_NO_FATAL_FAILURE(waitForScreenChange({}));

    ASSERT_NO_FATAL_FAILURE(xdotool({"key", "alt+q"}));
    ASSERT_NO_FATAL_FAILURE(expectFarewell());
}

TEST_F(SdlWindow, KeysAndTheMouseReachTheMenus) {
    ASSERT_NO_FATAL_FAILURE(launch());
    std::vector<std::uint32_t> top;
    ASSERT_NO_FATAL_FAILURE(waitForScreenChange({}, &top));

    // Q opens the QUIT menu with NO highlighted. Mouse motion moves the menu's marker (by a few
    // pels per motion read, so the highlight stays); Right highlights YES; a left click is Enter.
    // Each step waits for the screen to change: a click waiting in the driver would be acted on
    // before motion, and keys before either.
    ASSERT_NO_FATAL_FAILURE(xdotool({"key", "q"}));
    ASSERT_NO_FATAL_FAILURE(waitForScreenChange(top, &top));
    ASSERT_NO_FATAL_FAILURE(xdotool({"mousemove_relative", "--", "12", "0"}));
    ASSERT_NO_FATAL_FAILURE(waitForScreenChange(top, &top));
    ASSERT_NO_FATAL_FAILURE(xdotool({"key", "Right"}));
    ASSERT_NO_FATAL_FAILURE(waitForScreenChange(top, &top));
    ASSERT_NO_FATAL_FAILURE(xdotool({"click", "1"}));
    ASSERT_NO_FATAL_FAILURE(expectFarewell());

    const std::string log = slurp(dir_ / "text.log");
    EXPECT_NE(log.find("0 0 NO      YES"), std::string::npos) << log;
    EXPECT_NE(log.find("0 16 Yes, Exit TALVEN"), std::string::npos) << log;
}

TEST_F(SdlWindow, ATerminationRequestLeavesThroughTheExitPath) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(waitForScreenChange({}));
    // SDL turns SIGTERM into the quit event the window's close button gives.
    talven_->signal(SIGTERM);
    ASSERT_NO_FATAL_FAILURE(expectFarewell());
}

TEST_F(SdlWindow, WithoutASoundOutputRunsSilentlyWithOneLineOnStandardError) {
    // ALSA with a configuration of its own: nothing (a machine without a sound card lists no
    // device), and a device that is listed but cannot be opened. alsa-lib reports either on
    // standard error (eight lines on a machine without a sound card); talven's line is all that
    // may show.
    struct Case {
        const char* what;
        const char* configuration;
    };
    const Case cases[] = {
        {"no device", ""},
        {"a device that does not open",
         "defaults.namehint.showall on\n"
         "defaults.namehint.basic on\n"
         "pcm.!default {\n"
         "    type plug\n"
         "    slave.pcm \"nowhere\"\n"
         "    hint { show on description \"A sound card that is not there\" }\n"
         "}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path configuration = dir_ / "asound.conf";
        std::ofstream(configuration) << c.configuration;
        talvenVariables_ = {{"SDL_AUDIODRIVER", "alsa"},
                            {"ALSA_CONFIG_PATH", configuration.string()}};
        ASSERT_NO_FATAL_FAILURE(launch());
        ASSERT_NO_FATAL_FAILURE(waitForScreenChange({}));
        ASSERT_NO_FATAL_FAILURE(xdotool({"key", "alt+q"}));
        ASSERT_NO_FATAL_FAILURE(expectFarewell());
        const std::string errors = talvenErrors();
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_EQ(errors.rfind("talven: no sound (", 0), 0u) << errors;
        talven_.reset();
        xvfb_.reset();
        window_.clear();
    }
}

TEST_F(SdlWindow, OpensAtTheLargestWholeMultipleOfTheModeThatFitsTheDesktop) {
    // The room is the desktop less 32 x 64 pixels for a window manager's frame. Hercules
    // graphics are 720 x 348 pels shown 4:3: twice as wide, and as high as that shape is.
    struct Case {
        const char* adapter;
        int screenWidth;
        int screenHeight;
        int width;
        int height;
    };
    const Case cases[] = {
        {"vga", 1024, 768, 640, 480},
        {"vga", 2048, 1536, 1920, 1440},
        {"herc", 2048, 1536, 1440, 1080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.adapter) + " on " + std::to_string(c.screenWidth) + "x" +
                     std::to_string(c.screenHeight));
        ASSERT_NO_FATAL_FAILURE(launch({"--adapter", c.adapter}, c.screenWidth, c.screenHeight));
        // Centred on the screen.
        ASSERT_NO_FATAL_FAILURE(waitForGeometry(
            {(c.screenWidth - c.width) / 2, (c.screenHeight - c.height) / 2, c.width, c.height}));
        ASSERT_NO_FATAL_FAILURE(waitForScreenChange({}));
        ASSERT_NO_FATAL_FAILURE(xdotool({"key", "alt+q"}));
        ASSERT_NO_FATAL_FAILURE(expectFarewell());
        talven_.reset();
        xvfb_.reset();
        window_.clear();
    }
}

TEST_F(SdlWindow, AModeChangeResizesTheWindowUnlessTheUserHasResizedIt) {
    // ENVIRN SCREEN VIDEO, the row after AMDEK (ATI Prism, 800 x 600), then / for the menu.
    const std::vector<std::string> pickTheMode{"key", "--delay", "100",    "e",    "s",
                                               "v",   "Down",    "Return", "slash"};

    // The size the window was given: 1920 x 1440 for 640 x 480, 1600 x 1200 for 800 x 600,
    // about the same centre.
    ASSERT_NO_FATAL_FAILURE(launch({}, 2048, 1536));
    ASSERT_NO_FATAL_FAILURE(waitForGeometry({64, 48, 1920, 1440}));
    ASSERT_NO_FATAL_FAILURE(waitForScreenChange({}));
    ASSERT_NO_FATAL_FAILURE(xdotool(pickTheMode));
    ASSERT_NO_FATAL_FAILURE(waitForGeometry({224, 168, 1600, 1200}));
    talven_.reset();
    xvfb_.reset();
    window_.clear();

    // A size of the user's stays. In 1700 x 1300 a 640 x 480 picture fills the width (from 0,
    // 12), an 800 x 600 one is shown twice its size (from 50, 50): where the menu starts tells
    // that the new mode is on the screen.
    ASSERT_NO_FATAL_FAILURE(launch({}, 2048, 1536));
    ASSERT_NO_FATAL_FAILURE(waitForScreenChange({}));
    ASSERT_NO_FATAL_FAILURE(xdotool({"windowsize", window_, "1700", "1300"}));
    ASSERT_NO_FATAL_FAILURE(waitForGeometry({64, 48, 1700, 1300}));
    ASSERT_TRUE(waitForScreen([&](const platform::RenderedFrame& shot) {
        return litCorner(shot, geometry_) == std::pair{0, 12};
    })) << "the 640 x 480 picture did not fill the window's width";
    ASSERT_NO_FATAL_FAILURE(xdotool(pickTheMode));
    ASSERT_TRUE(waitForScreen([&](const platform::RenderedFrame& shot) {
        return litCorner(shot, geometry_) == std::pair{50, 50};
    })) << "the 800 x 600 menu did not appear at twice its size";
    ASSERT_NO_FATAL_FAILURE(waitForGeometry({64, 48, 1700, 1300}));
}

TEST_F(SdlWindow, F11EntersAndLeavesFullScreenWithTheMenuInPlace) {
    // On 1280 x 1024 the window is the 640 x 480 screen at its own size, centred; full screen
    // shows it twice as large from 0, 32. Xvfb has no window manager to give full screen.
    ASSERT_NO_FATAL_FAILURE(launch({}, 1280, 1024));
    const Geometry windowed{320, 272, 640, 480};
    ASSERT_NO_FATAL_FAILURE(waitForGeometry(windowed));
    ASSERT_NO_FATAL_FAILURE(waitForScreenChange({}));
    // The menu line and the help line: the top 32 lines of the screen, as the window shows them.
    constexpr int kRows = 32;
    platform::RenderedFrame shot;
    ASSERT_NO_FATAL_FAILURE(screenshot(shot));
    std::vector<std::uint32_t> menu;
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < windowed.width; ++x)
            menu.push_back(pelAt(shot, windowed.x + x, windowed.y + y));
    }
    const auto lit =
        std::count_if(menu.begin(), menu.end(), [](std::uint32_t p) { return p != 0; });
    ASSERT_GT(lit, 0);
    // The menu's marker blinks: a twentieth of the lit pels may differ (a menu that is not
    // there, or not at that place and scale, differs in nearly all of them).
    auto menuAt = [&menu, lit](int left, int top, int scale) {
        return [&menu, lit, left, top, scale](const platform::RenderedFrame& s) {
            std::ptrdiff_t differing = 0;
            for (int y = 0; y < kRows * scale; ++y) {
                for (int x = 0; x < 640 * scale; ++x) {
                    differing += pelAt(s, left + x, top + y) !=
                                 menu[static_cast<std::size_t>(y / scale) * 640 + x / scale];
                }
            }
            return differing * 20 <= lit * scale * scale;
        };
    };

    ASSERT_NO_FATAL_FAILURE(xdotool({"key", "F11"}));
    ASSERT_NO_FATAL_FAILURE(waitForGeometry({0, 0, 1280, 1024}));
    EXPECT_TRUE(waitForScreen(menuAt(0, 32, 2))) << "full screen does not show the menu";

    ASSERT_NO_FATAL_FAILURE(xdotool({"key", "F11"}));
    ASSERT_NO_FATAL_FAILURE(waitForGeometry(windowed));
    EXPECT_TRUE(waitForScreen(menuAt(windowed.x, windowed.y, 1)))
        << "the window does not show the menu again";

    ASSERT_NO_FATAL_FAILURE(xdotool({"key", "alt+q"}));
    ASSERT_NO_FATAL_FAILURE(expectFarewell());
}

}  // namespace
}  // namespace talven
