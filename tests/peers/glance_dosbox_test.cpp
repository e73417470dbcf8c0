// The self-displaying files on a real DOS machine: DOSBox, each run on an X server of its own
// (Xvfb, on a display number found free at run time). A picture saved through the registry's
// writers (talven-convert) is run as a DOS program, or its driver is given an INIT request by a
// small DOS test program as DOS would; the screen is captured with DOSBox's capture key
// (Ctrl-F5 writes an exact PNG of the emulated screen) and compared with the picture, and small
// DOS programs of the tests (tests/peers/dos/) report what the viewer left behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/png_file.h"
#include "peers/peer_support.h"

extern char** environ;

namespace talven {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A child process with its output in a file; ended (politely, then by force) when the object
// goes, so that a failing test leaves nothing running.
class Process {
public:
    // `env` replaces variables of the test's environment by name; `passFd`, when set, is the
    // child's descriptor 3.
    Process(std::vector<std::string> argv, const std::vector<std::string>& env,
            const fs::path& output, int passFd = -1) {
        std::vector<std::string> envStrings;
        envStrings.reserve(env.size() + 64);
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            const bool replaced = std::any_of(env.begin(), env.end(), [&](const std::string& v) {
                return v.compare(0, name.size() + 1, name + "=") == 0;
            });
            if (!replaced) envStrings.push_back(entry);
        }
        envStrings.insert(envStrings.end(), env.begin(), env.end());
        std::vector<char*> envp;
        envp.reserve(envStrings.size() + 1);
        for (auto& e : envStrings) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<char*> argp;
        argp.reserve(argv.size() + 1);
        for (auto& a : argv) argp.push_back(a.data());
        argp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (passFd >= 0) posix_spawn_file_actions_adddup2(&actions, passFd, 3);
        if (posix_spawnp(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process() {
        if (!running()) return;
        kill(pid_, SIGTERM);
        if (!waitFor(3s)) {
            kill(pid_, SIGKILL);
            waitFor(3s);
        }
    }

    bool started() const { return pid_ > 0; }
    bool running() { return started() && !exitCode_ && !reap(); }
    std::optional<int> waitFor(std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (started() && !exitCode_ && !reap()) {
            if (Clock::now() >= deadline) return std::nullopt;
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

// The test picture: bytes that differ from row to row and column to column (so that a shift
// by a row or a byte shows), with bands of runs that PackBits packs as repeats.
std::uint8_t pictureByte(int column, int row) {
    if ((row / 16 + column / 4) % 3 != 0) return static_cast<std::uint8_t>(column * 7 + row * 3);
    return row % 2 != 0 ? 0xFF : 0x00;
}
bool lit(int x, int y) {
    return (pictureByte(x / 8, y) >> (7 - x % 8) & 1) != 0;
}

struct Screen {
    int width = 0;  // pels
    int lines = 0;
};
constexpr Screen kVga{640, 480};
constexpr Screen kEga{640, 350};
constexpr Screen kCga{640, 200};
constexpr Screen kHercules{720, 348};

// One DOSBox on an X server of its own, with drive C and the capture folder in a fresh
// directory.
class DosBox {
public:
    DosBox() {
        char pattern[] = "/tmp/glance-dosbox-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made != nullptr) dir_ = made;
        fs::create_directories(driveC());
        fs::create_directories(captures());
    }
    DosBox(const DosBox&) = delete;
    DosBox& operator=(const DosBox&) = delete;
    ~DosBox() {
        dosbox_.reset();
        xvfb_.reset();
        if (!dir_.empty() && !::testing::Test::HasFailure()) fs::remove_all(dir_);
    }

    // Why these tests cannot run here, or nothing.
    static std::optional<std::string> missingTool() {
        for (const char* tool : {"dosbox", "Xvfb", "xdotool"}) {
            if (!test::findTool(tool)) return std::string(tool) + " is not installed";
        }
        return std::nullopt;
    }

    fs::path driveC() const { return dir_ / "c"; }
    fs::path captures() const { return dir_ / "captures"; }

    // Starts an X server on a display number nobody uses; false when none came up. Two
    // servers that start on one number at the same moment both seem to come up, and the loser
    // takes the winner's socket with it as it goes: ours must still run and answer a moment
    // after it first did, and the numbers tried start at a place of this process's own.
    bool startX() {
        const int first = 500 + static_cast<int>(getpid() % 400);
        for (int n = first; n < first + 40; ++n) {
            const std::string number = std::to_string(n);
            if (fs::exists("/tmp/.X" + number + "-lock") ||
                fs::exists("/tmp/.X11-unix/X" + number)) {
                continue;
            }
            display_ = ":" + number;
            xvfb_ = std::make_unique<Process>(
                std::vector<std::string>{"Xvfb", display_, "-screen", "0", "1024x768x24",
                                         "-nolisten", "tcp"},
                std::vector<std::string>{}, dir_ / "xvfb.log");
            const auto deadline = Clock::now() + 10s;
            while (xvfb_->running() && Clock::now() < deadline) {
                if (toolStatus({"xdotool", "getdisplaygeometry"}) == 0) {
                    std::this_thread::sleep_for(300ms);
                    if (xvfb_->running() && toolStatus({"xdotool", "getdisplaygeometry"}) == 0) {
                        return true;
                    }
                    break;
                }
                std::this_thread::sleep_for(50ms);
            }
            xvfb_.reset();
        }
        return false;
    }
    std::string display() const { return display_; }

    // Starts DOSBox on `machine` running `commands` on drive C, then leaving.
    bool start(const std::string& machine, bool ems, const std::vector<std::string>& commands,
               const std::string& cycles = "auto") {
        std::ofstream conf(dir_ / "dosbox.conf");
        conf << "[sdl]\nusescancodes=false\n[dosbox]\nmachine=" << machine
             << "\ncaptures=" << captures().string() << "\n[cpu]\ncycles=" << cycles
             << "\n[render]\nframeskip=0\n[mixer]\nnosound=true\n[dos]\nems="
             << (ems ? "true" : "false") << "\nxms=" << (ems ? "true" : "false") << "\n";
        conf.close();
        std::vector<std::string> argv = {"dosbox",
                                         "-conf",
                                         (dir_ / "dosbox.conf").string(),
                                         "-c",
                                         "mount c " + driveC().string(),
                                         "-c",
                                         "c:"};
        for (const std::string& c : commands) {
            argv.push_back("-c");
            argv.push_back(c);
        }
        argv.push_back("-c");
        argv.push_back("exit");
        // DOSBox's SDL now and then fails to open a display that every other client opens
        // (it then ends at once, or waits for ever, with no window): such a start is tried
        // again.
        for (int attempt = 0; attempt < 4; ++attempt) {
            dosbox_ = std::make_unique<Process>(argv, environment(), dir_ / "dosbox.log");
            if (!dosbox_->started()) return false;
            const auto deadline = Clock::now() + 8s;
            while (Clock::now() < deadline && dosbox_->running()) {
                if (!tool({"xdotool", "search", "--name", "^DOSBox"}).empty()) return true;
                std::this_thread::sleep_for(20ms);
            }
            dosbox_.reset();
        }
        return false;
    }

    // Waits for DOSBox's title to name `program` (it does once the program runs) and gives
    // the window the keyboard; the time it took, or nothing.
    std::optional<Clock::time_point> waitForProgram(const std::string& program,
                                                    std::chrono::seconds timeout = 20s) {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            const std::string found =
                tool({"xdotool", "search", "--name", "Program: +" + program + "$"});
            if (!found.empty()) {
                window_ = found.substr(0, found.find('\n'));
                const Clock::time_point seen = Clock::now();
                tool({"xdotool", "windowfocus", "--sync", window_});
                return seen;
            }
            std::this_thread::sleep_for(30ms);
        }
        return std::nullopt;
    }

    void key(const std::string& keys) {
        tool({"xdotool", "key", "--delay", "60", keys});
        std::this_thread::sleep_for(150ms);
    }

    // Presses the capture key and reads the PNG DOSBox writes; nothing after a few seconds.
    std::optional<platform::RenderedFrame> capture() {
        const std::set<std::string> before = captureNames();
        tool({"xdotool", "key", "ctrl+F5"});
        const auto deadline = Clock::now() + 5s;
        while (Clock::now() < deadline) {
            std::this_thread::sleep_for(40ms);
            for (const std::string& name : captureNames()) {
                if (before.count(name) != 0) continue;
                // A file still being written does not read yet.
                if (auto frame = app::readPng(captures() / name)) return frame;
            }
        }
        return std::nullopt;
    }

    std::optional<int> waitForExit(std::chrono::seconds timeout = 20s) {
        return dosbox_ ? dosbox_->waitFor(timeout) : std::nullopt;
    }

    std::string file(const std::string& name) const { return slurp(driveC() / name); }
    std::string log() const {
        return "display " + display_ + ", DOSBox said:\n" + slurp(dir_ / "dosbox.log");
    }
    fs::path xvfbLog() const { return dir_ / "xvfb.log"; }

private:
    std::vector<std::string> environment() const {
        return {"DISPLAY=" + display_, "SDL_AUDIODRIVER=dummy", "HOME=" + dir_.string()};
    }

    // Runs a tool to its end on our display and gives its output.
    std::string tool(const std::vector<std::string>& argv) {
        toolStatus(argv);
        return slurp(dir_ / "tool.out");
    }
    // The same, giving its exit code (-1 when it did not end in time).
    int toolStatus(const std::vector<std::string>& argv) {
        Process p(argv, environment(), dir_ / "tool.out");
        return p.waitFor(10s).value_or(-1);
    }

    std::set<std::string> captureNames() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(captures())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    fs::path dir_;
    std::string display_;
    std::string window_;
    std::unique_ptr<Process> xvfb_;
    std::unique_ptr<Process> dosbox_;
};

// Writes the test picture as a PBM and saves it with talven-convert as C:\NAME (COM or SYS by
// its extension, through the registry's writers).
void savePicture(DosBox& box, int width, int height, const std::string& name) {
    const fs::path pbm = box.driveC() / "PICTURE.PBM";
    {
        std::ofstream out(pbm, std::ios::binary);
        out << test::pbmOf(width, height, [](int x, int y) { return lit(x, y); });
    }
    const test::ProgramResult r = test::runProgram(
        {TALVEN_BINARY_DIR "/talven-convert", pbm.string(), (box.driveC() / name).string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    fs::remove(pbm);
}

// The DOS test programs of tests/peers/dos on drive C.
void copyDosPrograms(DosBox& box, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        fs::copy_file(fs::path(TALVEN_DOS_TEST_PROGRAMS) / name, box.driveC() / name,
                      fs::copy_options::overwrite_existing);
    }
}

// Where the capture differs from the picture shown from page row `top` and byte column `left`
// on `screen`; empty when it is exact. A capture twice the screen's height (DOSBox doubles
// the lines of the 200-line modes) is read every second line.
std::string differences(const platform::RenderedFrame& frame, const Screen& screen, int top,
                        int left, int pictureWidth, int pictureHeight, int fromLine = 0) {
    if (frame.width != screen.width ||
        (frame.height != screen.lines && frame.height != 2 * screen.lines)) {
        return "the capture is " + std::to_string(frame.width) + " x " +
               std::to_string(frame.height) + ", not " + std::to_string(screen.width) + " x " +
               std::to_string(screen.lines);
    }
    const int step = frame.height / screen.lines;
    int wrong = 0;
    std::string first;
    for (int y = fromLine; y < screen.lines; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            const int px = left * 8 + x;
            const int py = top + y;
            const bool expected = px < pictureWidth && py < pictureHeight && lit(px, py);
            const std::uint32_t pel =
                frame.pixels[static_cast<std::size_t>(y * step) * frame.width + x] & 0xFFFFFF;
            if ((pel != 0) != expected) {
                if (wrong++ == 0) {
                    first =
                        "first at screen (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                }
            }
        }
    }
    return wrong == 0 ? "" : std::to_string(wrong) + " pels differ, " + first;
}

// Captures until the screen shows the picture from (top, left), for a moment after a key.
std::string showsPicture(DosBox& box, const Screen& screen, int top, int left, int width,
                         int height) {
    std::string last = "no capture";
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto frame = box.capture();
        if (frame) {
            last = differences(*frame, screen, top, left, width, height);
            if (last.empty()) return last;
        }
        std::this_thread::sleep_for(200ms);
    }
    return last;
}

// How long after `started` the screen first showed the picture's top-left, captured again and
// again for up to `budget`; nothing (and the last difference in `last`) when it never did.
std::optional<std::chrono::milliseconds> firstScreen(DosBox& box, const Screen& screen,
                                                     Clock::time_point started, int width,
                                                     int height, std::chrono::seconds budget,
                                                     std::string& last) {
    last = "no capture";
    while (Clock::now() - started < budget) {
        const auto frame = box.capture();
        if (!frame) continue;
        last = differences(*frame, screen, 0, 0, width, height);
        if (last.empty()) {
            return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        }
    }
    return std::nullopt;
}

class GlanceDosBox : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto missing = DosBox::missingTool()) GTEST_SKIP() << *missing;
        ASSERT_TRUE(box.startX()) << "Xvfb gave no display that takes clients: "
                                  << slurp(box.xvfbLog());
    }

    DosBox box;
};

struct MachineCase {
    const char* machine;
    bool ems;
    Screen screen;
    std::uint8_t textMode;  // the BIOS mode of the text screen the viewer goes back to
};

void PrintTo(const MachineCase& c, std::ostream* os) {
    *os << c.machine << (c.ems ? " with EMS" : " without EMS");
}

class GlanceOnAMachine : public GlanceDosBox, public ::testing::WithParamInterface<MachineCase> {};

// The picture's top-left exactly, a scroll by the view-mode steps (Down: four rows; Right:
// eight bytes), Esc back to the text screen with the farewell, and DOS running the next
// program.
TEST_P(GlanceOnAMachine, ShowsTheTopLeftScrollsAndLeavesDosUsable) {
    const MachineCase& c = GetParam();
    const int width = 1024;
    const int height = 600;
    ASSERT_NO_FATAL_FAILURE(savePicture(box, width, height, "PIC.COM"));
    copyDosPrograms(box, {"SCREEN.COM"});
    ASSERT_TRUE(box.start(c.machine, c.ems, {"PIC.COM", "SCREEN.COM"}));
    ASSERT_TRUE(box.waitForProgram("PIC")) << box.log();

    EXPECT_EQ(showsPicture(box, c.screen, 0, 0, width, height), "");
    box.key("Down");
    EXPECT_EQ(showsPicture(box, c.screen, 4, 0, width, height), "");
    box.key("Right");
    EXPECT_EQ(showsPicture(box, c.screen, 4, 8, width, height), "");
    box.key("shift+Up");
    EXPECT_EQ(showsPicture(box, c.screen, 3, 8, width, height), "");

    // F1: the keys in white on black over the top 200 lines, the picture below them; any key
    // brings the picture back. A Hercules card has no BIOS text in graphics: nothing happens.
    box.key("F1");
    const auto help = box.capture();
    ASSERT_TRUE(help);
    if (c.screen.width == kHercules.width) {
        EXPECT_EQ(differences(*help, c.screen, 3, 8, width, height), "");
    } else {
        EXPECT_EQ(differences(*help, c.screen, 3, 8, width, height, 200), "");
        const int step = help->height / c.screen.lines;
        int litPels = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < c.screen.width; ++x) {
                litPels += (help->pixels[static_cast<std::size_t>(y * step) * help->width + x] &
                            0xFFFFFF) != 0;
            }
        }
        EXPECT_GT(litPels, 2000);           // the text
        EXPECT_LT(litPels, 200 * 640 / 8);  // on black
        box.key("space");
        EXPECT_EQ(showsPicture(box, c.screen, 3, 8, width, height), "");
    }
    box.key("Escape");

    ASSERT_EQ(box.waitForExit(), 0) << box.log();
    const std::string screen = box.file("SCREEN.TXT");
    ASSERT_FALSE(screen.empty()) << "the program after the viewer did not run";
    EXPECT_EQ(static_cast<std::uint8_t>(screen[0]), c.textMode);
    EXPECT_NE(screen.find("Thanks for using GLANCE"), std::string::npos) << screen;
}

INSTANTIATE_TEST_SUITE_P(Machines, GlanceOnAMachine,
                         ::testing::Values(MachineCase{"vgaonly", false, kVga, 3},
                                           MachineCase{"vgaonly", true, kVga, 3},
                                           MachineCase{"ega", true, kEga, 3},
                                           MachineCase{"hercules", true, kHercules, 7},
                                           MachineCase{"cga", false, kCga, 3}),
                         [](const ::testing::TestParamInfo<MachineCase>& param) {
                             return std::string(param.param.machine) +
                                    (param.param.ems ? "WithEms" : "WithoutEms");
                         });

// The window's moves as the workbench's view mode makes them, on a page of 128-byte rows: six
// bands (1,536 rows) at least, so the scroll limit is row 1536 - 480 - 1 and byte column
// 128 - 80 - 1; rows past the picture are black.
TEST_F(GlanceDosBox, MovesTheWindowAsViewModeDoes) {
    struct Step {
        const char* key;
        int top;
        int left;
    };
    const Step steps[] = {
        {"ctrl+Right", 0, 47},  // one screen width, stopped at the right limit
        {"Right", 0, 47},       // at the limit: refused
        {"ctrl+Left", 0, 0},    // back to the margin
        {"Next", 128, 0},       // PgDn: 16,384 bytes
        {"End", 1055, 47},      // the scroll limit
        {"Down", 1054, 47},     // past the limit: up whole rows until before it
        {"ctrl+Home", 0, 47},   // the top, keeping the column
        {"Left", 0, 39},        // 8 bytes
        {"Home", 0, 0},         // the top left
        {"Up", 0, 0},           // at the top: refused
    };
    ASSERT_NO_FATAL_FAILURE(savePicture(box, 1024, 600, "PIC.COM"));
    ASSERT_TRUE(box.start("vgaonly", false, {"PIC.COM"}));
    ASSERT_TRUE(box.waitForProgram("PIC")) << box.log();
    ASSERT_EQ(showsPicture(box, kVga, 0, 0, 1024, 600), "");
    for (const Step& step : steps) {
        box.key(step.key);
        EXPECT_EQ(showsPicture(box, kVga, step.top, step.left, 1024, 600), "")
            << "after " << step.key;
    }
    box.key("Escape");
    EXPECT_EQ(box.waitForExit(), 0) << box.log();
}

// A mode code given with "/m:" is taken when its check passes (EGA 640 x 350 on a VGA), and
// detection decides when it fails (Hercules on a VGA).
TEST_F(GlanceDosBox, TakesTheModeGivenOnTheCommandLineWhenItsCheckPasses) {
    ASSERT_NO_FATAL_FAILURE(savePicture(box, 1024, 600, "PIC.COM"));
    ASSERT_TRUE(box.start("vgaonly", false, {"PIC.COM /m:10", "PIC.COM /M:43"}));
    ASSERT_TRUE(box.waitForProgram("PIC")) << box.log();
    EXPECT_EQ(showsPicture(box, kEga, 0, 0, 1024, 600), "");
    box.key("Escape");
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(showsPicture(box, kVga, 0, 0, 1024, 600), "");
    box.key("Escape");
    EXPECT_EQ(box.waitForExit(), 0) << box.log();
}

// 8192 x 800 is 800 KB of page, more than conventional memory: with EMS the whole picture is
// there, End shows its bottom-right corner (the window's top row 800 - 480 - 1, its left byte
// 1024 - 80 - 1, as the workbench's scroll limit puts it).
TEST_F(GlanceDosBox, ShowsAPictureLargerThanConventionalMemoryFromEms) {
    ASSERT_NO_FATAL_FAILURE(savePicture(box, 8192, 800, "PIC.COM"));
    ASSERT_TRUE(box.start("vgaonly", true, {"PIC.COM"}));
    const auto started = box.waitForProgram("PIC");
    ASSERT_TRUE(started) << box.log();
    std::string last;
    const auto shown = firstScreen(box, kVga, *started, 8192, 800, 10s, last);
    ASSERT_TRUE(shown) << last;
    std::printf("first screen of 8192 x 800 after %d ms\n", static_cast<int>(shown->count()));
    box.key("End");
    EXPECT_EQ(showsPicture(box, kVga, 319, 943, 8192, 800), "");
    box.key("ctrl+Home");
    EXPECT_EQ(showsPicture(box, kVga, 0, 943, 8192, 800), "");
    box.key("Escape");
    EXPECT_EQ(box.waitForExit(), 0) << box.log();
}

// The viewer's messages, each on the text screen: its own file without a picture, an option
// without its ":", and (without EMS, with little memory left) too few bands for the page.
TEST_F(GlanceDosBox, ReportsABadFileACommandLineErrorAndTooLittleMemory) {
    ASSERT_NO_FATAL_FAILURE(savePicture(box, 8192, 800, "PIC.COM"));
    {
        const std::string whole = box.file("PIC.COM");
        std::ofstream out(box.driveC() / "SHORT.COM", std::ios::binary);
        out << whole.substr(0, 5744 + 2);  // the image and half of the geometry
    }
    copyDosPrograms(box, {"SCREEN.COM", "EATMEM.COM"});
    ASSERT_TRUE(box.start("vgaonly", false,
                          {"SHORT.COM", "PIC.COM /m 12", "EATMEM.COM", "PIC.COM", "SCREEN.COM"}));
    ASSERT_EQ(box.waitForExit(30s), 0) << box.log();
    const std::string screen = box.file("SCREEN.TXT");
    const std::size_t badName = screen.find("Bad file name");
    const std::size_t commandLine = screen.find("Command line error");
    const std::size_t memory = screen.find("Memory allocation error");
    ASSERT_NE(badName, std::string::npos) << screen;
    ASSERT_NE(commandLine, std::string::npos) << screen;
    ASSERT_NE(memory, std::string::npos) << screen;
    EXPECT_LT(badName, commandLine);
    EXPECT_LT(commandLine, memory);
    EXPECT_EQ(screen.find("Thanks for using GLANCE"), std::string::npos) << screen;
}

// The driver of a SYS file, given its INIT request by SYSTEST.COM as DOS gives it: it shows
// the picture (with the mode given on its DEVICE line), answers "done" and keeps only its first
// few bytes resident, and the resident part still answers the next request.
TEST_F(GlanceDosBox, SysDriverShowsThePictureFromItsInitRequest) {
    ASSERT_NO_FATAL_FAILURE(savePicture(box, 1024, 600, "PIC.SYS"));
    copyDosPrograms(box, {"SYSTEST.COM"});
    ASSERT_TRUE(box.start("vgaonly", true, {"SYSTEST.COM /m:10"}));
    ASSERT_TRUE(box.waitForProgram("SYSTEST")) << box.log();
    EXPECT_EQ(showsPicture(box, kEga, 0, 0, 1024, 600), "");
    box.key("Next");
    EXPECT_EQ(showsPicture(box, kEga, 128, 0, 1024, 600), "");
    box.key("Escape");
    ASSERT_EQ(box.waitForExit(), 0) << box.log();
    const std::string verdict = box.file("VERDICT.TXT");
    EXPECT_EQ(verdict.substr(0, 4), "PASS") << verdict;
}

// The option scan, run over a table of command tails by OPTSCAN.COM through the viewer's own
// scan routine: mode code, port, and 1 for a command line error.
TEST_F(GlanceDosBox, ScansTheOptionsAsTheTableSays) {
    struct Case {
        const char* tail;
        const char* result;
    };
    const Case cases[] = {
        {"", "00 00 0"},
        {"/", "00 00 0"},                   // fewer than two characters: no scan
        {" /m:12", "12 00 0"},              //
        {" /M:0f", "0F 00 0"},              // the letter in either case, digits too
        {" /m:1A/p:2", "1A 02 0"},          // options back to back
        {" /p:4 /m:10", "10 00 0"},         // another port is ignored, the scan goes on
        {" /p:3 /p:1", "00 01 0"},          // the last port counts
        {" /m:12 /m:06", "06 00 0"},        // and the last mode
        {" /m:12 /x:99 /m:06", "12 00 0"},  // another letter ends the scan
        {" /m:!2 /p:1", "00 00 0"},         // a digit below "0" ends it
        {" /m:1", "00 00 0"},               // the second digit missing: below "0"
        {" /m:G0", "00 00 0"},              // letters count on from "A" = 10: 16 x 16
        {" /m 12", "00 00 1"},              // no ":" after the letter
        {" /p:2 /q", "00 02 1"},            // nor at the end of the tail
        {" PICTURE /m:43", "43 00 0"},      // words that are not options are passed over
    };
    std::string table;
    for (const Case& c : cases) table += std::string(c.tail) + "\n";
    {
        std::ofstream out(box.driveC() / "CASES.TXT", std::ios::binary);
        out << table;
    }
    ASSERT_NO_FATAL_FAILURE(savePicture(box, 64, 8, "PIC.COM"));
    copyDosPrograms(box, {"OPTSCAN.COM"});
    ASSERT_TRUE(box.start("vgaonly", false, {"OPTSCAN.COM"}));
    ASSERT_EQ(box.waitForExit(), 0) << box.log();
    std::istringstream results(box.file("RESULT.TXT"));
    for (const Case& c : cases) {
        std::string line;
        ASSERT_TRUE(std::getline(results, line)) << "no result for \"" << c.tail << "\"";
        if (!line.empty() && line.back() == '\r') line.pop_back();
        EXPECT_EQ(line, c.result) << "tail \"" << c.tail << "\"";
    }
}

// A page of 2400 x 3300 (a letter-size page at 300 dpi, 52 bands) on DOSBox's default speed:
// the first screen is there within two seconds of the program's start.
TEST_F(GlanceDosBox, ShowsTheFirstScreenOfALargePictureWithinTwoSeconds) {
    ASSERT_NO_FATAL_FAILURE(savePicture(box, 2400, 3300, "PIC.COM"));
    ASSERT_TRUE(box.start("vgaonly", true, {"PIC.COM"}, "auto"));
    const auto started = box.waitForProgram("PIC");
    ASSERT_TRUE(started) << box.log();
    std::string last;
    const auto shown = firstScreen(box, kVga, *started, 2400, 3300, 10s, last);
    ASSERT_TRUE(shown) << last;
    RecordProperty("first_screen_ms", static_cast<int>(shown->count()));
    std::printf("first screen of 2400 x 3300 after %d ms\n", static_cast<int>(shown->count()));
    EXPECT_LT(shown->count(), 2000);
    box.key("Escape");
    EXPECT_EQ(box.waitForExit(), 0) << box.log();
}

}  // namespace
}  // namespace talven
