// The talven program in a real window on an X server of its own (Xvfb): it shows the menu, takes
// keys from the X keyboard (xdotool types them) and leaves through the system's exit path.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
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

        pid_ = fork();
        if (pid_ == 0) {
            const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (outFd < 0 || errFd < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0) _exit(126);
            if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
            setpgid(0, 0);
            execve(argp[0], argp.data(), envp.data());
            _exit(127);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    ~Child() {
        if (!running()) return;
        kill(pid_, SIGTERM);  // Xvfb removes its lock and socket on SIGTERM
        if (!waitFor(3s)) {
            kill(pid_, SIGKILL);
            waitFor(3s);
        }
    }

    bool started() const { return pid_ > 0; }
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

class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool"}) {
            if (!findProgram(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
        }
        // ImageMagick's own import: a `convert` or `import` earlier on PATH may be a stand-in.
        if (access(kImport, X_OK) != 0) GTEST_SKIP() << kImport << " (ImageMagick) is not installed";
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
    bool startServer() {
        const int first = 100 + static_cast<int>(getpid() % 400);
        for (int n = first; n < first + 40; ++n) {
            const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") || fs::exists(socket)) continue;
            display_ = ":" + std::to_string(n);
            xvfb_ = std::make_unique<Child>(
                std::vector<std::string>{"Xvfb", display_, "-screen", "0", "1024x768x24",
                                         "-nolisten", "tcp"},
                std::map<std::string, std::string>{}, dir_ / "xvfb.out", dir_ / "xvfb.err");
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            while (xvfb_->running() && !fs::exists(socket) && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(20ms);
            }
            if (xvfb_->running() && fs::exists(socket)) return true;
            xvfb_.reset();  // another server took the number meanwhile, or it did not come up
        }
        return false;
    }

    std::map<std::string, std::string> xEnvironment() const {
        return {{"DISPLAY", display_}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"},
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

    std::string talvenOutput() const { return slurp(dir_ / "talven.out"); }
    std::string talvenErrors() const { return slurp(dir_ / "talven.err"); }

    static constexpr const char* kImport = "/usr/bin/import";
    fs::path dir_;
    std::string display_;
    std::unique_ptr<Child> xvfb_;
    std::unique_ptr<Child> talven_;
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

// Lit pels of the screenshot within the top `share` of the window's area.
int litPelsInTopOfWindow(const platform::RenderedFrame& shot, const Geometry& window, double share) {
    int lit = 0;
    const int bottom = window.y + static_cast<int>(window.height * share);
    for (int y = std::max(window.y, 0); y < std::min(bottom, shot.height); ++y) {
        for (int x = std::max(window.x, 0); x < std::min(window.x + window.width, shot.width); ++x) {
            lit += shot.pixels[static_cast<std::size_t>(y) * shot.width + x] != 0;
        }
    }
    return lit;
}

TEST_F(SdlWindow, ShowsTheMenuAndLeavesOnAltQTypedOnTheXKeyboard) {
    ASSERT_EQ(access(TALVEN_BINARY_DIR "/talven", X_OK), 0) << "talven is not built in " TALVEN_BINARY_DIR;
    ASSERT_TRUE(startServer()) << "no Xvfb display could be started: " << slurp(dir_ / "xvfb.err");

    talven_ = std::make_unique<Child>(
        std::vector<std::string>{TALVEN_BINARY_DIR "/talven", "--drive", "C=" + dir_.string()}, xEnvironment(),
        dir_ / "talven.out", dir_ / "talven.err", dir_);
    ASSERT_TRUE(talven_->started());

    // The window, once mapped.
    std::string window;
    for (auto deadline = std::chrono::steady_clock::now() + 30s;
         window.empty() && std::chrono::steady_clock::now() < deadline;) {
        ASSERT_TRUE(talven_->running()) << "talven ended before its window showed: " << talvenErrors();
        const ToolResult found = tool({"xdotool", "search", "--onlyvisible", "--name", "^TALVEN$"});
        if (found.exitCode == 0) window = found.out.substr(0, found.out.find('\n'));
        if (window.empty()) std::this_thread::sleep_for(100ms);
    }
    ASSERT_FALSE(window.empty()) << "no window titled TALVEN appeared";

    const ToolResult geometryText = tool({"xdotool", "getwindowgeometry", "--shell", window});
    ASSERT_EQ(geometryText.exitCode, 0) << geometryText.err;
    const auto geometry = parseGeometry(geometryText.out);
    ASSERT_TRUE(geometry.has_value()) << geometryText.out;
    ASSERT_GT(geometry->width, 0);
    ASSERT_GT(geometry->height, 0);

    // The menu is drawn on the top lines of the screen: the top of the window lights up.
    const fs::path shotPath = dir_ / "root.png";
    int lit = 0;
    for (auto deadline = std::chrono::steady_clock::now() + 30s;
         lit == 0 && std::chrono::steady_clock::now() < deadline;) {
        const ToolResult shot = tool({kImport, "-window", "root", shotPath.string()}, 20s);
        ASSERT_EQ(shot.exitCode, 0) << shot.err;
        const auto picture = app::readPng(shotPath);
        ASSERT_TRUE(picture.has_value()) << "import wrote no readable PNG";
        ASSERT_EQ(picture->width, 1024);
        ASSERT_EQ(picture->height, 768);
        lit = litPelsInTopOfWindow(*picture, *geometry, 1.0 / 8);
        if (lit == 0) std::this_thread::sleep_for(200ms);
    }
    EXPECT_GT(lit, 0) << "the window's top stayed black";

    const ToolResult focus = tool({"xdotool", "windowfocus", "--sync", window});
    ASSERT_EQ(focus.exitCode, 0) << focus.err;
    const ToolResult key = tool({"xdotool", "key", "alt+q"});
    ASSERT_EQ(key.exitCode, 0) << key.err;

    const auto exitCode = talven_->waitFor(30s);
    ASSERT_TRUE(exitCode.has_value()) << "talven did not leave after Alt-Q";
    EXPECT_EQ(*exitCode, 0) << talvenErrors();
    EXPECT_NE(talvenOutput().find("Thank you for using TALVEN"), std::string::npos) << talvenOutput();
}

}  // namespace
}  // namespace talven
