// The scanner driver on interrupt 7Fh over a back-end of the test's own, the shaping of light
// into pels, and the SANE line assembler fed as sane_read feeds it: lines land in conventional
// memory at ES:DI and nowhere else, whatever a back-end claims; a device that sends more
// lines than it announced ends at the announced count; a frame narrower than the line asked
// for gives a short line.

#include "platform/scanner_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "platform/dos_test_support.h"
#include "platform/machine.h"
#include "platform/sane_lines.h"
#include "platform/scan_shaping.h"

namespace talven::platform::testing {
namespace {

namespace fn = scanner_function;

// A back-end whose lines are given by the test; it may claim more bytes than it was asked for.
class ScriptedPaper final : public ScannerBackEnd {
public:
    std::int16_t resetResult = 0;
    std::int16_t parameterResult = 0;
    std::int16_t claimed = -100;  // the result readLine gives; -100: the line's size
    ScanParameters seen;
    int skipped = 0;
    int read = 0;

    std::int16_t reset() override { return resetResult; }
    std::int16_t setParameters(const ScanParameters& p) override {
        seen = p;
        return parameterResult;
    }
    void skipLine() override { ++skipped; }
    std::int16_t readLine(std::span<std::uint8_t> line) override {
        for (std::size_t i = 0; i < line.size(); ++i) line[i] = static_cast<std::uint8_t>(read + i);
        ++read;
        return claimed == -100 ? static_cast<std::int16_t>(line.size()) : claimed;
    }
};

struct DriverRig {
    TempDirectory dir;
    std::shared_ptr<ScriptedPaper> paper = std::make_shared<ScriptedPaper>();
    std::unique_ptr<Machine> machine;
    std::uint16_t buffer = 0;  // segment of 64 KB of the program's memory

    explicit DriverRig(bool withDriver = true) {
        MachineConfig config;
        config.dos.drives = {DriveMapping{'C', dir.path()}};
        config.dos.consoleOut = [](std::string_view) {};
        config.emsKB.reset();
        if (withDriver) config.scanner = paper;
        machine = std::make_unique<Machine>(std::move(config));
        // The program gives back what it does not use, then takes the buffer.
        Dos& dos = machine->dos();
        EXPECT_TRUE(dos.resize(dos.programSegment(), 0x1000).ok());
        const auto block = dos.allocate(4096);
        EXPECT_TRUE(block.ok());
        buffer = block.value;
    }
    std::uint8_t* memory() { return machine->dos().memory(buffer, 65536); }

    Regs call(std::uint8_t function, std::uint8_t low, std::uint16_t cx = 0, std::uint16_t dx = 0,
              std::uint16_t bx = kScannerDevice, std::uint16_t di = 0) {
        Regs r;
        r.setAh(function);
        r.setAl(low);
        r.bx = bx;
        r.cx = cx;
        r.dx = dx;
        machine->scanner().call(r, buffer, di);
        return r;
    }
};

TEST(ScannerDriver, TheVectorIsZeroOnlyWithoutABackEnd) {
    DriverRig without(false);
    EXPECT_EQ(without.machine->scanner().vectorSegment(), 0);
    Regs r;
    r.ax = 0x0201;
    without.machine->scanner().call(r, without.buffer, 0);
    EXPECT_EQ(r.ax, 0x0201);  // nothing answers

    DriverRig with;
    EXPECT_NE(with.machine->scanner().vectorSegment(), 0);
}

TEST(ScannerDriver, FunctionsReportInAlAndPassTheParametersOn) {
    DriverRig rig;
    EXPECT_EQ(rig.call(fn::kReset, 0xFF).al() & 0x80, 0);
    EXPECT_EQ(rig.call(fn::kVersion, 0).al(), kScannerDriverVersion);
    EXPECT_EQ(rig.call(fn::kSetParameters, 0x74, 632, 80).al() & 0x80, 0);
    EXPECT_EQ(rig.paper->seen.mode, 0x74);
    EXPECT_EQ(rig.paper->seen.widthPels, 632);
    EXPECT_EQ(rig.paper->seen.leftPels, 80);
    EXPECT_EQ(rig.paper->seen.dpi(), 300);
    EXPECT_EQ(rig.paper->seen.reduction(), 2);
    EXPECT_EQ(rig.paper->seen.method(), ScanMethod::Or);

    // A device other than 3 is no scanner; a failing back-end shows in AL.
    EXPECT_NE(rig.call(fn::kSetParameters, 0, 632, 0, 2).al() & 0x80, 0);
    rig.paper->resetResult = scanner_result::kNoBoard;
    EXPECT_NE(rig.call(fn::kReset, 0xFF).al() & 0x80, 0);
}

TEST(ScannerDriver, ALineGoesToEsDiAndNoFurtherThanItsWidthWhateverTheBackEndClaims) {
    DriverRig rig;
    std::fill_n(rig.memory(), 256, std::uint8_t{0xEE});
    rig.call(fn::kReset, 0xFF);
    rig.call(fn::kSetParameters, 0, 80, 0);  // 10 bytes a line
    rig.call(fn::kSkipLine, 0);
    EXPECT_EQ(rig.paper->skipped, 1);

    rig.paper->claimed = 500;
    const Regs r = rig.call(fn::kReadLine, 1, 0, 0, kScannerDevice, 16);
    EXPECT_EQ(r.ax, 10);
    const std::uint8_t* m = rig.memory();
    EXPECT_EQ(m[15], 0xEE);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(m[16 + i], i);
    EXPECT_EQ(m[26], 0xEE);

    // A short line: only what was delivered is written.
    rig.paper->claimed = 3;
    EXPECT_EQ(rig.call(fn::kReadLine, 1, 0, 0, kScannerDevice, 100).ax, 3);
    EXPECT_EQ(m[102], 3);
    EXPECT_EQ(m[103], 0xEE);

    // Errors pass through as the signed word.
    rig.paper->claimed = scanner_result::kOverheat;
    EXPECT_EQ(static_cast<std::int16_t>(rig.call(fn::kReadLine, 1).ax), scanner_result::kOverheat);
}

TEST(ScannerDriver, ABufferOutsideTheProgramsMemoryIsABadDataLength) {
    DriverRig rig;
    rig.call(fn::kReset, 0xFF);
    rig.call(fn::kSetParameters, 0, 80, 0);
    Regs r;
    r.setAh(fn::kReadLine);
    r.setAl(1);
    r.bx = kScannerDevice;
    rig.machine->scanner().call(r, 0xF000, 0);
    EXPECT_EQ(static_cast<std::int16_t>(r.ax), scanner_result::kBadDataLength);
    EXPECT_EQ(rig.paper->read, 0);
}

TEST(ScanShaping, ModeAndDensityDecideEachPel) {
    // Four pels of four samples each: all white, one black sample (mean 191), a mean of 150,
    // a mean of 100.
    const std::vector<std::uint8_t> samples = {255, 255, 255, 255, 255, 255, 255, 0,
                                               255, 255, 45,  45,  100, 100, 100, 100};
    struct Case {
        std::uint8_t mode;
        std::uint8_t expected;  // the four pels, then the pad pels white
    };
    const Case cases[] = {
        {0x00, 0b1110'1111},  // normal: the means against 128
        {0x04, 0b1000'1111},  // 2-OR: any sample below 128 makes the pel black
        {0x01, 0b1111'1111},  // dark: the threshold 96
        {0x02, 0b1100'1111},  // light: 160
    };
    for (const Case& c : cases) {
        ScanParameters p;
        p.mode = c.mode;
        std::uint8_t out = 0;
        binariseLine(p, samples, 4, 0, std::span(&out, 1));
        EXPECT_EQ(out, c.expected) << "mode " << int{c.mode};
    }
}

TEST(ScanShaping, DitherRendersGreyAsItsShareOfDots) {
    ScanParameters p;
    p.mode = 0x08;
    for (const int grey : {0, 64, 128, 192, 255}) {
        int white = 0;
        for (int line = 0; line < 4; ++line) {
            std::vector<std::uint8_t> samples(16, static_cast<std::uint8_t>(grey));
            std::array<std::uint8_t, 2> out{};
            binariseLine(p, samples, 1, line, out);
            white += __builtin_popcount(out[0]) + __builtin_popcount(out[1]);
        }
        EXPECT_NEAR(white, grey * 64 / 255, 4) << "grey " << grey;
    }
}

SaneFrameShape greyFrame(int depth, int pixels, int lines) {
    SaneFrameShape f;
    f.depth = depth;
    f.pixelsPerLine = pixels;
    f.bytesPerLine = depth == 1 ? (pixels + 7) / 8 : pixels * depth / 8;
    f.lines = lines;
    f.deviceDpi = 75;
    return f;
}

TEST(SaneLines, OneBitGreyIsInvertedAndLinesArriveInAnyPieces) {
    ScanParameters p;  // 75 dpi
    p.widthPels = 16;
    SaneLineAssembler a(greyFrame(1, 16, 3), p);
    ASSERT_TRUE(a.usable());
    const std::vector<std::uint8_t> bytes = {0xF0, 0x0F, 0x00, 0xFF, 0x81, 0x18};
    std::deque<DeliveredLine> out;
    for (const std::uint8_t b : bytes) a.feed(std::span(&b, 1), out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].bytes, (std::vector<std::uint8_t>{0x0F, 0xF0}));
    EXPECT_EQ(out[1].bytes, (std::vector<std::uint8_t>{0xFF, 0x00}));
    EXPECT_EQ(out[2].bytes, (std::vector<std::uint8_t>{0x7E, 0xE7}));
    EXPECT_TRUE(a.complete());
}

TEST(SaneLines, ADeviceSendingMoreLinesThanAnnouncedEndsAtTheAnnouncedCount) {
    ScanParameters p;
    p.widthPels = 8;
    SaneLineAssembler a(greyFrame(8, 8, 2), p);
    std::deque<DeliveredLine> out;
    const std::vector<std::uint8_t> five(5 * 8, 200);
    a.feed(five, out);
    EXPECT_EQ(out.size(), 2u);
    EXPECT_EQ(a.linesDone(), 2);
    EXPECT_TRUE(a.complete());
}

TEST(SaneLines, AFrameNarrowerThanTheLineGivesAShortLine) {
    ScanParameters p;
    p.widthPels = 64;  // 8 bytes asked for
    SaneLineAssembler a(greyFrame(8, 20, -1), p);
    std::deque<DeliveredLine> out;
    const std::vector<std::uint8_t> black(20, 0);
    a.feed(black, out);
    ASSERT_EQ(out.size(), 1u);
    // 20 pels reach into the third byte; its last four pels are white.
    EXPECT_EQ(out[0].bytes, (std::vector<std::uint8_t>{0x00, 0x00, 0x0F}));
    EXPECT_FALSE(a.complete());
}

TEST(SaneLines, ReductionAndResolutionMapFramePixelsOntoPels) {
    // Asked at 75 dpi with HALF reduction; the device scans at 150 dpi: four frame pixels per
    // pel. Pel 0 all black, pel 1 one black pixel (black under 2-OR only).
    ScanParameters p;
    p.widthPels = 2;
    p.mode = 0x40 | 0x04;
    SaneFrameShape f = greyFrame(8, 8, 1);
    f.deviceDpi = 150;
    SaneLineAssembler a(f, p);
    std::deque<DeliveredLine> out;
    const std::vector<std::uint8_t> pixels = {0, 0, 0, 0, 255, 255, 0, 255};
    a.feed(pixels, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes[0], 0x3F);
}

TEST(SaneLines, UnhandledLayoutsAreRefused) {
    ScanParameters p;
    p.widthPels = 8;
    SaneFrameShape f = greyFrame(8, 8, 1);
    f.depth = 4;
    EXPECT_FALSE(SaneLineAssembler(f, p).usable());
    f = greyFrame(8, 100, 1);
    f.bytesPerLine = 50;  // fewer bytes than the pixels need
    EXPECT_FALSE(SaneLineAssembler(f, p).usable());
    f = greyFrame(8, 100, 1);
    f.bytesPerLine = 0x7FFFFFFF;  // a line no scanner has: refused before anything is sized
    EXPECT_FALSE(SaneLineAssembler(f, p).usable());
}

}  // namespace
}  // namespace talven::platform::testing
