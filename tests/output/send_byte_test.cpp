// sendByte over the virtual PC's real ports: the 128 tries of a parallel printer that is off,
// the single try of a serial port, the keyboard check before every byte, and the print file.

#include "output/send_byte.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/file_access.h"
#include "core/settings.h"
#include "core/unwinds.h"
#include "support/test_system.h"
#include "ui/tone_sequence.h"

namespace talven {
namespace {

// Tests compare this with the whole tone string of a run, so a sixth blop or a stray tone fails as
// surely as a missing one.
constexpr char kFiveBlops[] = "blop blop blop blop blop";
// High byte is the scan code, low byte the ASCII code, as the PC BIOS hands keys over: 0x01 and
// 0x1B for Esc.
constexpr std::uint16_t kEscKey = 0x011B;
constexpr std::uint16_t kKeyA = 0x1E61;
constexpr std::uint16_t kKeyEnter = 0x1C0D;

// Owns a fresh directory on the host for one test and removes it with its contents on destruction.
// Copying is deleted because two owners would both delete the same path.
class HostDirectory {
public:
    HostDirectory() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "talven-out-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, hence the writable string; only afterwards does
        // pattern hold the real path.
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~HostDirectory() {
        std::error_code ignored;
        // The error_code overload reports a failed removal through its argument, so a leftover
        // file can't throw out of the destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    HostDirectory(const HostDirectory&) = delete;
    HostDirectory& operator=(const HostDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Binary mode keeps CR and LF bytes as they are. A file that can't be opened reads as an empty
// string, so comparing with "" accepts both a missing and an empty file.
std::string readHost(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string tones(test::TestSystem& t) {
    return test::toneSequence(t.machine().speaker().takeEvents());
}

// Runs sendByte and says whether it ended the command.
bool endsTheCommand(System& system, std::uint8_t byte) {
    try {
        sendByte(system, byte);
    } catch (const EndCommand&) {
        return true;
    }
    return false;
}

TEST(SendByte, AnUnmappedParallelPortIsTriedExactly128TimesThenFiveBlopsEndTheCommand) {
    for (const std::uint16_t port : {0, 1, 2}) {
        SCOPED_TRACE(port);
        // A new system for each port starts the call counts at zero, so the 128 below belongs to
        // this port alone.
        test::TestSystem t;
        t.system().settings.setWordAt(Settings::kPrinterPort, port);
        EXPECT_TRUE(endsTheCommand(t.system(), 0x0C));
        EXPECT_TRUE(t.system().print.aborted);
        EXPECT_EQ(tones(t), kFiveBlops);
        for (const std::uint16_t other : {0, 1, 2}) {
            EXPECT_EQ(t.machine().printers().characterCalls(other), other == port ? 128u : 0u);
        }
    }
}

TEST(SendByte, ASerialPortThatTimesOutIsTriedOnceAndEndsTheCommand) {
    // Printer port settings 3 to 5 stand for serial ports 0 to 2: with port 4, com 1 must show one
    // call and the other two none.
    for (const std::uint16_t port : {3, 4, 5}) {
        SCOPED_TRACE(port);
        test::TestSystem t;
        t.system().settings.setWordAt(Settings::kPrinterPort, port);
        EXPECT_TRUE(endsTheCommand(t.system(), 0x20));
        EXPECT_EQ(tones(t), kFiveBlops);
        for (const std::uint16_t com : {0, 1, 2}) {
            EXPECT_EQ(t.machine().serial().characterCalls(com), com == port - 3 ? 1u : 0u);
        }
        EXPECT_EQ(t.machine().printers().characterCalls(0), 0u);
    }
}

TEST(SendByte, APrinterFileTargetGetsEveryByteAppendedInBlocks) {
    HostDirectory dir;
    const std::filesystem::path out = dir.path() / "lpt2.prn";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // system starts. It must survive in front of the output, which proves appending rather than
    // truncating.
    std::ofstream(out, std::ios::binary) << "before|";
    platform::PortConfig ports;
    ports.lpt[1] = platform::PortTarget{platform::PortTarget::Kind::Path, out.string()};
    test::TestSystem t({}, std::move(ports));
    t.system().settings.setWordAt(Settings::kPrinterPort, 1);

    std::string sent;
    for (int i = 0; i < 2000; ++i) {
        // Seven is odd, so each run of 256 bytes holds all 256 values, and i / 256 shifts the
        // pattern by one per run: byte 0 is 0, byte 256 is 1. A dropped or repeated 256-byte block
        // therefore shows up.
        const auto byte = static_cast<std::uint8_t>((i * 7 + i / 256) & 0xFF);
        sendByte(t.system(), byte);
        sent += static_cast<char>(byte);
    }
    t.machine().input().pause();  // the system waits for a key: what is held goes out
    EXPECT_EQ(readHost(out), "before|" + sent);
    EXPECT_EQ(t.machine().printers().characterCalls(1), 2000u);  // each byte taken at once
    // Integer division gives 3, plus 1 makes 4: three full blocks of 512 bytes and one for the
    // remaining 464.
    EXPECT_LE(t.machine().printers().hostWrites(1), 2000u / 512 + 1);
    EXPECT_EQ(tones(t), "");
}

TEST(SendByte, EscWaitingBeforeAByteStopsTheJobBeforeTheByteIsSent) {
    struct Case {
        const char* name;
        std::vector<std::uint16_t> keys;
        bool stops;
    };
    // Esc stands alone, last and first, so a check that looked just at the next waiting key would
    // fail the second case.
    const Case cases[] = {
        {"Esc alone", {kEscKey}, true},
        {"Esc behind other keys", {kKeyA, kKeyEnter, kEscKey}, true},
        {"Esc before other keys", {kEscKey, kKeyA}, true},
        {"other keys only", {kKeyA, kKeyEnter}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostDirectory dir;
        const std::filesystem::path out = dir.path() / "lpt1.prn";
        platform::PortConfig ports;
        ports.lpt[0] = platform::PortTarget{platform::PortTarget::Kind::Path, out.string()};
        test::TestSystem t({}, std::move(ports));
        // Keys must be queued before sendByte runs, since its check comes ahead of the byte.
        for (const std::uint16_t key : c.keys) ASSERT_TRUE(t.machine().keyboard().push(key));
        EXPECT_EQ(endsTheCommand(t.system(), 'x'), c.stops);
        EXPECT_EQ(t.machine().keyboard().waiting(), 0u);  // every waiting key was read
        EXPECT_EQ(t.machine().printers().characterCalls(0), c.stops ? 0u : 1u);
        EXPECT_EQ(tones(t), c.stops ? kFiveBlops : "");
        t.machine().input().pause();
        EXPECT_EQ(readHost(out), c.stops ? "" : "x");
    }
}

TEST(SendByte, PrintFileTakesEachByteIntoTheCurrentFileAndStopsWithoutOne) {
    test::TestSystem t;
    t.system().print.toFile = true;
    // The name has to be set before createFile, and the file has to be open before the first byte
    // is sent.
    ASSERT_TRUE(setFileSpec(t.system(), "C:\\JOB.PRN"));
    ASSERT_TRUE(createFile(t.system()));
    for (const std::uint8_t byte : {0x1B, 0x40, 0x0D, 0x0A}) sendByte(t.system(), byte);
    closeFile(t.system());
    EXPECT_EQ(readHost(t.driveC() / "JOB.PRN"), "\x1B@\r\n");
    // With toFile set, bytes bypass the printer port altogether, although the port setting was
    // never changed.
    EXPECT_EQ(t.machine().printers().characterCalls(0), 0u);

    // With the file closed the byte has nowhere to go: the job stops as at a printer that is off.
    EXPECT_TRUE(endsTheCommand(t.system(), 0x0C));
    EXPECT_EQ(tones(t), kFiveBlops);
    EXPECT_EQ(readHost(t.driveC() / "JOB.PRN"), "\x1B@\r\n");
}

TEST(SendByte, AbortedIsClearedByTheNextByte) {
    HostDirectory dir;
    const std::filesystem::path out = dir.path() / "lpt1.prn";
    platform::PortConfig ports;
    ports.lpt[0] = platform::PortTarget{platform::PortTarget::Kind::Path, out.string()};
    test::TestSystem t({}, std::move(ports));
    t.system().print.aborted = true;  // left over from an earlier job
    SendByteSink sink(t.system());
    // Three bytes go through the sink in one call; the stale flag must neither stop them nor still
    // be set afterwards.
    sink.send(std::array<std::uint8_t, 3>{'a', 'b', 'c'});
    EXPECT_FALSE(t.system().print.aborted);
    t.machine().input().pause();
    EXPECT_EQ(readHost(out), "abc");
}

}  // namespace
}  // namespace talven
