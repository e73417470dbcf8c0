// The SANE back-end against SANE's own test backend, on a configuration of the test's own
// (SANE_CONFIG_DIR, so /etc/sane.d is never read): the lines it delivers are the pels that
// scanimage gets from the same device with the same settings, the area asked for past the
// device's width gives short lines, and the read failures of the backend become the driver's
// error results.

#include "platform/sane_scanner.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_test_support.h"

namespace talven::platform::testing {
namespace {

namespace result = scanner_result;

// The test backend's picture is 200 mm wide at most: 590 pels at 75 dpi.
constexpr int kDevicePels = 590;

// A scan cancelled in the middle (Ctrl-Break) makes the test backend cancel its reader thread,
// which leaves that thread's buffer behind; the backend stays loaded (see configDirectory) so
// that LeakSanitizer can name it, and only its leaks are let through.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libsane-test\n";
}

// libsane takes SANE_CONFIG_DIR once, at its first use in the process, so every test shares one
// directory and writes its own dll.conf and test.conf into it before its back-end starts.
const std::filesystem::path& configDirectory() {
    static const TempDirectory* dir = [] {
        auto* d = new TempDirectory;  // lives as long as the process, as libsane's copy does
        ::setenv("SANE_CONFIG_DIR", d->path().c_str(), 1);
        // Where libsane's dll backend looks for its backends.
        for (const char* where :
             {"/usr/lib/x86_64-linux-gnu/sane", "/usr/lib/sane", "/usr/lib64/sane"}) {
            const std::string test = std::string(where) + "/libsane-test.so.1";
            if (::dlopen(test.c_str(), RTLD_NOW | RTLD_NODELETE) != nullptr) break;
        }
        return d;
    }();
    return dir->path();
}

void configureSane(const std::string& extra = "", const char* backends = "test\n") {
    const std::filesystem::path& dir = configDirectory();
    std::ofstream(dir / "dll.conf") << backends;
    std::ofstream(dir / "test.conf")
        << "number_of_devices 1\nmode Gray\ndepth 8\nresolution 50.0\n"
           "test-picture \"Grid\"\nread-limit false\nread-delay false\nnon-blocking false\n"
           "geometry_min 0.0\ngeometry_max 200.0\ngeometry_quant 0.0\n"
        << extra;
}

std::shared_ptr<ScannerBackEnd> saneOrSkip() {
    std::string error;
    return saneBuiltIn() ? makeSaneScanner(std::nullopt, error) : nullptr;
}

// Lines until the end of the paper (or an error): each as delivered, and the last result.
struct Scan {
    std::vector<std::vector<std::uint8_t>> lines;
    std::int16_t end = 0;
};
Scan scanAll(ScannerBackEnd& sane, const ScanParameters& p, int most = 2000) {
    Scan s;
    for (int i = 0; i < most; ++i) {
        std::vector<std::uint8_t> line(p.lineBytes(), 0xEE);
        const std::int16_t r = sane.readLine(line);
        if (r < 0) {
            s.end = r;
            return s;
        }
        line.resize(static_cast<std::size_t>(r));
        s.lines.push_back(line);
    }
    return s;
}

// scanimage's PBM of the same area, rows of bits with 1 black.
struct Pbm {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bits;
    bool black(int x, int y) const {
        const int rowBytes = (width + 7) / 8;
        return ((bits[static_cast<std::size_t>(y * rowBytes + x / 8)] >> (7 - x % 8)) & 1) != 0;
    }
};
std::optional<Pbm> scanimage(const std::string& arguments) {
    const std::string command = "scanimage -d test " + arguments + " --format=pnm 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (int c; (c = std::fgetc(pipe)) != EOF;) bytes.push_back(static_cast<std::uint8_t>(c));
    if (::pclose(pipe) != 0) return std::nullopt;
    Pbm pbm;
    int fields = 0;
    std::size_t at = 2;
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '4') return std::nullopt;
    while (fields < 2 && at < bytes.size()) {
        if (bytes[at] == '#') {
            while (at < bytes.size() && bytes[at] != '\n') ++at;
        } else if (std::isdigit(bytes[at]) != 0) {
            int v = 0;
            while (at < bytes.size() && std::isdigit(bytes[at]) != 0)
                v = v * 10 + (bytes[at++] - '0');
            (fields++ == 0 ? pbm.width : pbm.height) = v;
            continue;
        }
        ++at;
    }
    pbm.bits.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 1), bytes.end());
    return pbm;
}

bool hasScanimage() {
    return std::system("scanimage --version >/dev/null 2>&1") == 0;
}

TEST(SaneScanner, TheGridOfTheTestBackendArrivesAsScanimageSeesIt) {
    const std::shared_ptr<ScannerBackEnd> sane = saneOrSkip();
    if (!sane) GTEST_SKIP() << "built without SANE (libsane-dev missing)";
    if (!hasScanimage()) GTEST_SKIP() << "scanimage (sane-utils) is not installed";
    configureSane();
    ASSERT_EQ(sane->reset(), 0);
    ScanParameters p;  // 75 dpi, normal, standard density
    p.widthPels = 8 * 79;
    ASSERT_EQ(sane->setParameters(p), 0);
    const Scan s = scanAll(*sane, p);
    EXPECT_EQ(s.end, result::kEndOfPaper);

    const std::optional<Pbm> peer = scanimage(
        "--mode Gray --depth 1 --resolution 75 -l 0 -t 0 -x 200 -y 200 --test-picture Grid");
    ASSERT_TRUE(peer) << "scanimage gave no PBM";
    ASSERT_EQ(peer->width, kDevicePels);
    ASSERT_EQ(static_cast<int>(s.lines.size()), peer->height);
    for (int y = 0; y < peer->height; ++y) {
        // The device is 590 pels wide, not the 632 asked for: the line ends where it ends.
        ASSERT_EQ(s.lines[static_cast<std::size_t>(y)].size(), std::size_t{(kDevicePels + 7) / 8});
        for (int x = 0; x < kDevicePels; ++x) {
            const bool white =
                ((s.lines[static_cast<std::size_t>(y)][static_cast<std::size_t>(x / 8)] >>
                  (7 - x % 8)) &
                 1) != 0;
            ASSERT_EQ(white, !peer->black(x, y)) << "pel " << x << " of line " << y;
        }
    }
}

TEST(SaneScanner, TheLeftOffsetAndHalfReductionAskForTheMatchingArea) {
    const std::shared_ptr<ScannerBackEnd> sane = saneOrSkip();
    if (!sane) GTEST_SKIP() << "built without SANE (libsane-dev missing)";
    if (!hasScanimage()) GTEST_SKIP() << "scanimage (sane-utils) is not installed";
    configureSane();
    ASSERT_EQ(sane->reset(), 0);
    ScanParameters p;
    p.mode = 0x10 | 0x40;  // 150 dpi, half: 128 pels cover 256 of the device's
    p.widthPels = 128;
    p.leftPels = 8 * 30;  // 240 pels at 150 dpi: 40.64 mm
    ASSERT_EQ(sane->setParameters(p), 0);
    sane->skipLine();
    const Scan s = scanAll(*sane, p, 40);
    ASSERT_EQ(s.lines.size(), 40u);
    const std::optional<Pbm> peer = scanimage(
        "--mode Gray --depth 1 --resolution 150 -l 40.64 -t 0 -x 43.35 -y 30 --test-picture Grid");
    ASSERT_TRUE(peer);
    ASSERT_GE(peer->width, 256);
    int differ = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 128; ++x) {
            const bool white =
                ((s.lines[static_cast<std::size_t>(y)][static_cast<std::size_t>(x / 8)] >>
                  (7 - x % 8)) &
                 1) != 0;
            // Normal mode: a pel is white when both device pels under it are.
            const bool peerWhite = !peer->black(2 * x, y + 1) && !peer->black(2 * x + 1, y + 1);
            const bool peerBlack = peer->black(2 * x, y + 1) && peer->black(2 * x + 1, y + 1);
            if ((white && !peerWhite && peerBlack) || (!white && peerWhite)) ++differ;
        }
    }
    EXPECT_EQ(differ, 0);
}

// The read failures are not driven through the test backend: its sane_cancel stops its reader
// thread with pthread_cancel, which under AddressSanitizer can leave the allocator locked and
// the process hung. The status codes are the SANE standard's.
TEST(SaneScanner, ReadFailuresBecomeTheDriversErrorResults) {
    struct Case {
        int status;
        std::int16_t expected;
    };
    const Case cases[] = {
        {5, result::kEndOfPaper},      // EOF
        {7, result::kEndOfPaper},      // NO_DOCS
        {9, result::kTimeOut},         // IO_ERROR
        {3, result::kTimeOut},         // DEVICE_BUSY
        {6, result::kPaperTooLong},    // JAMMED
        {8, result::kNoBoard},         // COVER_OPEN
        {11, result::kNoBoard},        // ACCESS_DENIED
        {10, result::kBadDataLength},  // NO_MEM
        {4, result::kBadDataLength},   // INVAL
        {1, result::kBadDataLength},   // UNSUPPORTED
    };
    for (const Case& c : cases) EXPECT_EQ(saneStatusResult(c.status), c.expected) << c.status;
}

TEST(SaneScanner, NoDeviceIsNoScanner) {
    const std::shared_ptr<ScannerBackEnd> probe = saneOrSkip();
    if (!probe) GTEST_SKIP() << "built without SANE (libsane-dev missing)";
    configureSane("", "\n");
    std::string error;
    const std::shared_ptr<ScannerBackEnd> sane = makeSaneScanner(std::nullopt, error);
    EXPECT_EQ(sane->reset(), result::kNoBoard);
    std::vector<std::uint8_t> line(8);
    EXPECT_EQ(sane->readLine(line), result::kNoBoard);
}

TEST(SaneScanner, CtrlBreakEndsTheWaitForADeviceThatDoesNotAnswer) {
    const std::shared_ptr<ScannerBackEnd> sane = saneOrSkip();
    if (!sane) GTEST_SKIP() << "built without SANE (libsane-dev missing)";
    // Every read of the device takes a second.
    configureSane("read-delay true\nread-delay-duration 1000000\n");
    struct Broken {};
    BreakSignal signal;
    signal.exchangeHandler([] { throw Broken{}; });
    sane->setBreakSignal(&signal);
    ASSERT_EQ(sane->reset(), 0);
    ScanParameters p;
    p.widthPels = 64;
    ASSERT_EQ(sane->setParameters(p), 0);
    std::thread pressing([&signal] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        signal.raise();
    });
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::uint8_t> line(8);
    EXPECT_THROW(sane->readLine(line), Broken);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(800));
    pressing.join();
    // The scanner answers again afterwards.
    configureSane();
    EXPECT_EQ(sane->reset(), 0);
}

}  // namespace
}  // namespace talven::platform::testing
