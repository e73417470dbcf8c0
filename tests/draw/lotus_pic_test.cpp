/*
 * Checks a reader that turns move, line and polyline commands into pels on a page. A picture is
 * composed command by command behind a fixed opening, written to a bench as a file and read
 * through a window of the page; the lit pels are then held against runs or counts worked out by
 * hand. The benches that compare pels start from an erased page, as a leftover pel would count as
 * drawn. File y runs upwards and page rows downwards, so expected rows start from 2,310 − y before
 * any scaling.
 */
#include "draw/lotus_pic.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "codecs/merge_read.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;
using Pel = std::pair<int, int>;  // page pel, row

const Bytes kOpening = {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x44,
                        0x00, 0x00, 0x00, 0x00, 0x0C, 0x7F, 0x09, 0x06};

const FormatEntry& lotus() {
    return formatEntry(FormatId::LotusPic);
}

// Commands after the opening; words big-endian.
class Picture {
public:
    // Takes operand bytes and text characters as well as commands. Nothing is checked here, so a
    // test can also compose streams that are cut short.
    Picture& op(std::uint8_t b) {
        bytes_.push_back(b);
        return *this;
    }
    Picture& word(std::uint16_t w) {
        bytes_.push_back(static_cast<std::uint8_t>(w >> 8));
        bytes_.push_back(static_cast<std::uint8_t>(w));
        return *this;
    }
    Picture& point(std::uint16_t x, std::uint16_t y) { return word(x).word(y); }
    Picture& move(std::uint16_t x, std::uint16_t y) { return op(0xA0).point(x, y); }
    Picture& line(std::uint16_t x, std::uint16_t y) { return op(0xA2).point(x, y); }
    // The opening is joined on here, so bytes_ holds the commands alone.
    Bytes bytes() const { return test::concat(kOpening, bytes_); }

private:
    Bytes bytes_;
};

// The set pels of the page.
std::set<Pel> litPels(CodecBench& bench) {
    std::set<Pel> lit;
    for (int r = 0; r < bench.page().pageRows; ++r) {
        const std::uint8_t* row = bench.rowAddress(r);
        for (int b = 0; b < bench.page().rowBytes(); ++b) {
            // Bit 7 is the leftmost pel: 0x08 in byte 12 is pel 8 × 12 + 4 = 100. Testing row[b]
            // in the condition passes over blank bytes at once, which matters on a page of 3,328
            // rows of 512 bytes.
            for (int bit = 0; row[b] != 0 && bit < 8; ++bit) {
                if ((row[b] >> (7 - bit) & 1) != 0) lit.insert({8 * b + bit, r});
            }
        }
    }
    return lit;
}

// Both ends are included and may come in either order. A drawn line leaves out its start, so
// callers begin one pel further on.
void addRun(std::set<Pel>& pels, Pel from, Pel to) {
    for (int x = std::min(from.first, to.first); x <= std::max(from.first, to.first); ++x) {
        for (int r = std::min(from.second, to.second); r <= std::max(from.second, to.second); ++r) {
            pels.insert({x, r});
        }
    }
}

// A page of 4,096 pels and 3,328 rows, read through a window of 3,200 × 2,311 pels: file
// coordinate x is pel x and y is row 2,310 − y.
test::TestSystemOptions coordinatePage() {
    test::TestSystemOptions options;
    options.blocks = 20;
    options.rowBytes = 512;
    options.emsKB = 1024;
    return options;
}

// The coordinate page with its EMS bands, erased.
class CoordinateBench : public CodecBench {
public:
    CoordinateBench() : CodecBench(coordinatePage()) {
        // Order matters: the length is recomputed once the EMS bands are there, and the erase
        // comes last so that it covers the longer page.
        test().allocateEms(1024);
        page().recomputeLength();
        fillPage(0);
    }
};
// 400 bytes are 3,200 pels, the same size as the file's coordinate space, so nothing is scaled and
// expected pels can be read off the coordinates.
const RangeCorners kCoordinateWindow = test::rangeOf(0, 0, 400, 2311);

TEST(LotusPicReader, OpeningMustBeExactAndGivesTheCoordinateSpace) {
    // The last turn, with changed equal to the size, alters nothing and is the one file that must
    // be accepted.
    for (std::size_t changed = 0; changed <= kOpening.size(); ++changed) {
        SCOPED_TRACE(testing::Message() << "byte " << changed << " changed");
        CodecBench bench;
        Bytes file = test::concat(kOpening, {0x60});
        if (changed < kOpening.size()) file[changed] ^= 0x10;
        bench.writeFile("A.PIC", file);
        ASSERT_TRUE(bench.open("A.PIC"));
        const bool accepted = readFileHeader(bench.system(), lotus());
        closeFile(bench.system());
        EXPECT_EQ(accepted, changed == kOpening.size());
        // The check on raw bytes must agree with the header reader for each altered opening, not
        // just for the good one.
        EXPECT_EQ(looksLikeLotusPic(file), accepted);
        if (!accepted) continue;
        EXPECT_EQ(bench.system().codec.fileRowBytes, 400);
        EXPECT_EQ(bench.system().codec.fileRows, 2311);
    }
}

TEST(LotusPicReader, DrawsLinesAndPolylinesUpwardsFromTheBottomAndPassesOverTheRest) {
    CoordinateBench bench;
    const Bytes file = Picture()
                           .move(100, 2310)
                           .line(200, 2310)  // row 0: from pel 200 to 100, 100 itself left out
                           .op(0x30)
                           .word(3)
                           .point(300, 2300)
                           .point(300, 2200)
                           .point(350, 2200)
                           .op(0xA7)
                           .op(5)
                           .op(0xA8)
                           .op(1)
                           .op('H')
                           .op('i')
                           .op(0)
                           .op(0xAC)
                           .word(1)
                           .word(2)
                           .op(0xB3)
                           .line(350, 2100)
                           .op(0x60)  // ends the picture
                           .line(0, 0)
                           .bytes();
    bench.writeFile("P.PIC", file);
    ASSERT_TRUE(test::mergeInto(bench, lotus(), "P.PIC", kCoordinateWindow));
    std::set<Pel> want;
    addRun(want, {101, 0}, {200, 0});
    // y 2300 is row 10, the polyline's start and so left out; y 2200 is row 110.
    addRun(want, {300, 11}, {300, 110});
    addRun(want, {301, 110}, {350, 110});
    // This line has no move of its own: it goes on from the polyline's last point at row 110. A
    // passed-over command whose operands were miscounted would lose or shift it.
    addRun(want, {350, 111}, {350, 210});
    const std::set<Pel> lit = litPels(bench);
    for (const Pel& p : lit) EXPECT_TRUE(want.count(p)) << "extra " << p.first << "," << p.second;
    for (const Pel& p : want) EXPECT_TRUE(lit.count(p)) << "missing " << p.first << "," << p.second;
}

TEST(LotusPicReader, LinesOutOfRangeAreClippedToTheWindow) {
    // A window of 160 × 100 pels at byte 10, row 20: x scales by 1/20, y by 100/2311.
    CoordinateBench bench;
    const RangeCorners window = test::rangeOf(10, 20, 20, 100);
    const Bytes file = Picture()
                           .move(1600, 1155)   // pel 160, row 69
                           .line(65535, 1155)  // far right: cut at the window's edge
                           .move(1600, 0)      // pel 160, the window's bottom row
                           .line(1600, 65535)  // far above
                           .move(65535, 65535)
                           .line(60000, 3000)  // outside all along
                           .move(4000, 1155)   // right of the window
                           .line(1600, 3000)   // above it: the line crosses its top right
                           .bytes();
    bench.writeFile("C.PIC", file);
    ASSERT_TRUE(test::mergeInto(bench, lotus(), "C.PIC", window));
    const std::set<Pel> lit = litPels(bench);
    for (const Pel& p : lit) {
        ASSERT_TRUE(p.first >= 80 && p.first < 240 && p.second >= 20 && p.second < 120)
            << "pel " << p.first << ", row " << p.second << " lies outside the window";
    }
    // Pel 160 is the line's start; 240 is the window's right edge, (10 + 20) × 8. The row is 20 +
    // 1155 × 100 / 2311, cut to 69.
    for (int x = 161; x < 240; ++x) EXPECT_TRUE(lit.count({x, 69})) << "pel " << x;
    for (int r = 20; r < 119; ++r) EXPECT_TRUE(lit.count({160, r})) << "row " << r;
    EXPECT_FALSE(lit.count({160, 119})) << "the line's start is left to the segment before";
    // The crossing line: from about pel 206, row 20 to pel 239, row 42.
    int crossing = 0;
    // The crossing line stays within rows 20 to 43 and right of pel 200, so leaving out row 69 and
    // column 160 removes only the two straight lines.
    for (const Pel& p : lit) crossing += p.second != 69 && p.first != 160 ? 1 : 0;
    EXPECT_GE(crossing, 30);
    // A row either way is allowed for rounding where the line is cut at the edge.
    EXPECT_TRUE(lit.count({239, 42}) || lit.count({239, 41}) || lit.count({239, 43}));
}

TEST(LotusPicReader, AWindowAsWideAsTheWidestPageScalesWithoutOverflow) {
    // 3,199 × 8,184 pels overflows 16 bits many times over.
    test::TestSystemOptions options;
    options.blocks = 20;
    options.rowBytes = 1024;
    CodecBench bench(options);
    bench.fillPage(0);
    bench.writeFile("W.PIC", Picture().move(0, 1155).line(3199, 1155).bytes());
    ASSERT_TRUE(test::readWhole(bench, lotus(), "W.PIC"));
    // The whole-page window is 1,023 bytes by 639 rows: y 1,155 is row 319.
    std::set<Pel> want;
    // x 3199 lands on 3199 × 8184 / 3200 = 8181, cut down; pel 0 is the start and stays dark.
    addRun(want, {1, 319}, {8181, 319});
    EXPECT_EQ(litPels(bench), want);
}

TEST(LotusPicReader, AStreamCutShortEndsThePicture) {
    struct Case {
        const char* what;
        Bytes file;
        std::size_t lit;
    };
    const Bytes polyline =
        Picture().op(0x30).word(5).point(0, 2310).point(50, 2310).point(50, 2300).bytes();
    // 0xD0 draws its points like 0x30 but ends the picture, so the line to (0, 0) must add nothing
    // to the 50 pels.
    const Bytes lastPolyline =
        Picture().op(0xD0).word(2).point(0, 2310).point(50, 2310).line(0, 0).bytes();
    const Bytes halfLine = Picture().move(0, 2310).line(50, 2310).op(0xA2).word(70).bytes();
    const Case cases[] = {
        {"a polyline of 5 points with 3 in the file", Bytes(polyline.begin(), polyline.end() - 1),
         50},
        {"a last polyline, then more", lastPolyline, 50},
        {"a line without its y", halfLine, 50},
        {"a text without its end", Picture().op(0xA8).op(1).op('x').bytes(), 0},
        {"nothing after the opening", kOpening, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CoordinateBench bench;
        bench.writeFile("S.PIC", c.file);
        // A cut stream still counts as a successful read, and what was drawn before the cut stays.
        ASSERT_TRUE(test::mergeInto(bench, lotus(), "S.PIC", kCoordinateWindow));
        EXPECT_EQ(litPels(bench).size(), c.lit);
    }
}

}  // namespace
}  // namespace talven
