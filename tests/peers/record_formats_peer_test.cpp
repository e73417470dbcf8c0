// WPG, DCX and raw G3 fax against tools nobody here wrote. ImageMagick and GraphicsMagick read
// WPG files the system writes, and a hand-made one with every row code, to the same pels as
// the system; netpbm's pcxtoppm reads each page of a DCX file that ImageMagick writes, cut out
// of it by its offset table, as the system's DCX reader reads that page; netpbm's G3 coder and
// the system's FAX codec read each other's fax code.

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "peers/peer_support.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace talven {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test::PelPicture;

const std::string kConvert = TALVEN_BINARY_DIR "/talven-convert";

using Scratch = test::ScratchDir;

// Runs of many lengths, lone pels and a diagonal: run coding, padding and bit order all show.
bool pictureWhite(int x, int y) {
    if (x == y * 3) return false;
    if ((x / 9 + y / 5) % 3 == 0) return true;
    return (x * 7 + y * 13) % 17 < 5;
}

std::optional<PelPicture> run(const std::vector<std::string>& argv) {
    const test::ProgramResult r = test::runProgram(argv);
    EXPECT_EQ(r.exitCode, 0) << argv[0] << ": " << r.err;
    if (r.exitCode != 0) return std::nullopt;
    return test::parsePnm(r.out);
}

// Ours as a PBM: talven-convert IN - is no option, so through a file.
std::optional<PelPicture> ours(const Scratch& s, std::vector<std::string> args) {
    args.insert(args.begin(), kConvert);
    const std::size_t out = 2;
    const test::ProgramResult r = test::runProgram(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    if (r.exitCode != 0) return std::nullopt;
    return test::parsePnm(s.read(fs::path(args[out]).filename().string()));
}

// Pels of the first `width` × `height` that differ.
int differences(const PelPicture& a, const PelPicture& b, int width, int height) {
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (a.at(x, y) != b.at(x, y) && ++wrong <= 5) {
                ADD_FAILURE() << "pel (" << x << ", " << y << ") differs";
            }
        }
    }
    return wrong;
}

struct Magick {
    std::string name;
    std::vector<std::string> argv;  // the command before IN and OUT
};

std::vector<Magick> magicks() {
    std::vector<Magick> found;
    if (const auto im = test::findImageMagick()) found.push_back({"ImageMagick", {*im}});
    if (const auto gm = test::findTool("gm")) found.push_back({"GraphicsMagick", {*gm, "convert"}});
    return found;
}

TEST(WpgPeers, MagickReadsOurWpgToThePage) {
    const std::vector<Magick> peers = magicks();
    if (peers.empty()) GTEST_SKIP() << "neither ImageMagick nor GraphicsMagick is installed";
    Scratch s;
    constexpr int kWidth = 203;
    constexpr int kHeight = 61;
    s.write("in.pbm", test::pbmOf(kWidth, kHeight, pictureWhite));
    ASSERT_EQ(test::runProgram({kConvert, s.path("in.pbm"), s.path("ours.wpg")}).exitCode, 0);
    const auto want = test::parsePnm(s.read("in.pbm"));
    ASSERT_TRUE(want.has_value());
    for (const Magick& m : peers) {
        SCOPED_TRACE(m.name);
        std::vector<std::string> argv = m.argv;
        argv.insert(argv.end(), {s.path("ours.wpg"), "pbm:-"});
        const auto theirs = run(argv);
        ASSERT_TRUE(theirs.has_value());
        // The file's rows are whole bytes: 208 pels, the last 5 paper (written white).
        ASSERT_EQ(theirs->width, 208);
        ASSERT_EQ(theirs->height, kHeight);
        EXPECT_EQ(differences(*theirs, *want, kWidth, kHeight), 0);
        for (int y = 0; y < kHeight; ++y) EXPECT_TRUE(theirs->at(207, y)) << y;
    }
}

std::string le16(unsigned v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)};
}

TEST(WpgPeers, EveryRowCodeReadsAsTheMagicksReadIt) {
    const std::vector<Magick> peers = magicks();
    if (peers.empty()) GTEST_SKIP() << "neither ImageMagick nor GraphicsMagick is installed";
    // 1016 pels (127 bytes) a row: FFh b is a run of 127, as wide as a row; 80h n is n bytes FFh;
    // 00h n repeats the row before; literals and runs cross the ends of rows.
    std::string code;
    code += "\xFF\x0F"s;                                 // row 0: 127 × 0Fh
    code += "\x80\x7F"s;                                 // row 1: 127 × FFh
    code += "\x00\x03"s;                                 // rows 2-4 as row 1
    code += "\xC0\x33\x7F"s + std::string(127, '\x5A');  // 64 × 33h, then 127 literal bytes
    code += "\x81\x00"s;                                 // one 00h
    code += "\x7E"s;                                     // 126 bytes as they are
    for (int i = 0; i < 126; ++i) code += static_cast<char>(i * 37);
    code += "\x7F"s;
    for (int i = 0; i < 127; ++i) code += static_cast<char>(0x80 | i);
    code += "\xBF\x99"s;  // 63 × 99h: the last row is whole
    std::string bitmap = le16(1016) + le16(9) + le16(1) + le16(300) + le16(300) + code;
    // Colour 1 white, as the page has it, and then black: GraphicsMagick takes colour 1 for
    // white whatever the colour map says, so the second is checked against ImageMagick alone.
    const struct {
        const char* what;
        std::string map;
        bool everyPeer;
    } maps[] = {
        {"colour 1 white", "\x0E\x0A\0\0\x02\0\0\0\0\xFF\xFF\xFF"s, true},
        {"colour 1 black", "\x0E\x0A\0\0\x02\0\xFF\xFF\xFF\0\0\0"s, false},
    };
    for (const auto& map : maps) {
        SCOPED_TRACE(map.what);
        std::string file = "\xFFWPC\x10\0\0\0\x01\x16\x01\0\0\0\0\0"s;
        file += "\x0F\x06\x01\x00\x50\x19\xE0\x2E"s + map.map;
        file += "\x0B\xFF"s + le16(0x8000) + le16(static_cast<unsigned>(bitmap.size())) + bitmap;
        file += "\x10\x00"s;
        Scratch s;
        s.write("codes.wpg", file);
        const auto mine = ours(s, {s.path("codes.wpg"), s.path("ours.pbm")});
        ASSERT_TRUE(mine.has_value());
        ASSERT_EQ(mine->width, 1016);
        ASSERT_EQ(mine->height, 9);
        for (const Magick& m : peers) {
            if (!map.everyPeer && m.name != "ImageMagick") continue;
            SCOPED_TRACE(m.name);
            std::vector<std::string> argv = m.argv;
            argv.insert(argv.end(), {s.path("codes.wpg"), "pbm:-"});
            const auto theirs = run(argv);
            ASSERT_TRUE(theirs.has_value());
            ASSERT_EQ(theirs->width, 1016);
            ASSERT_EQ(theirs->height, 9);
            EXPECT_EQ(differences(*theirs, *mine, 1016, 9), 0);
        }
    }
}

TEST(WpgPeers, WpgTheMagicksWrite) {
    std::vector<Magick> writers;
    Scratch s;
    s.write("in.pbm", test::pbmOf(64, 8, pictureWhite));
    for (const Magick& m : magicks()) {
        std::vector<std::string> argv = m.argv;
        argv.insert(argv.end(), {s.path("in.pbm"), s.path(m.name + ".wpg")});
        // ImageMagick, which has no WPG writer, writes another format under the name.
        if (test::runProgram(argv).exitCode == 0 &&
            s.read(m.name + ".wpg").rfind("\xFFWPC", 0) == 0) {
            writers.push_back(m);
        }
    }
    if (writers.empty()) {
        GTEST_SKIP()
            << "neither ImageMagick nor GraphicsMagick writes WPG here (both only read it)";
    }
    for (const Magick& m : writers) {
        SCOPED_TRACE(m.name);
        const auto mine = ours(s, {s.path(m.name + ".wpg"), s.path("ours.pbm")});
        ASSERT_TRUE(mine.has_value());
        const auto want = test::parsePnm(s.read("in.pbm"));
        EXPECT_EQ(differences(*mine, *want, 64, 8), 0);
    }
}

std::uint32_t le32At(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

std::string le32(std::uint32_t v) {
    return le16(v & 0xFFFF) + le16(v >> 16);
}

TEST(DcxPeers, EachPageReadsAsPcxtoppmReadsItsPcx) {
    const auto toPcx = test::findTool("ppmtopcx");
    const auto fromPcx = test::findTool("pcxtoppm");
    if (!toPcx || !fromPcx) GTEST_SKIP() << "netpbm's ppmtopcx and pcxtoppm are not installed";
    // Pages of one bit per pel as netpbm writes them, in a DCX file with a table of 1,024.
    Scratch s;
    const int widths[] = {203, 64, 17};
    std::vector<std::string> pages;
    for (int p = 0; p < 3; ++p) {
        s.write("p.pbm", test::pbmOf(widths[p], 20 + 7 * p,
                                     [p](int x, int y) { return pictureWhite(x + p * 11, y); }));
        const test::ProgramResult r = test::runProgram({*toPcx, s.path("p.pbm")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        pages.push_back(r.out);
    }
    std::string dcx = le32(987654321);
    std::uint32_t at = 4 + 4 * 1024;
    for (std::size_t i = 0; i < 1023; ++i) {
        dcx += le32(i < pages.size() ? at : 0);
        if (i < pages.size()) at += static_cast<std::uint32_t>(pages[i].size());
    }
    dcx += le32(0);
    for (const std::string& p : pages) dcx += p;
    s.write("pages.dcx", dcx);

    const auto im = test::findImageMagick();
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        // The page's bytes, cut out of the file by the offset table.
        const std::size_t from = le32At(dcx, 4 * static_cast<std::size_t>(page));
        const std::size_t next = le32At(dcx, 4 * static_cast<std::size_t>(page) + 4);
        s.write("page.pcx", dcx.substr(from, next == 0 ? std::string::npos : next - from));
        const auto theirs = run({*fromPcx, s.path("page.pcx")});
        ASSERT_TRUE(theirs.has_value());
        ASSERT_EQ(theirs->width, widths[page - 1]);
        ASSERT_EQ(theirs->height, 20 + 7 * (page - 1));
        const auto mine =
            ours(s, {s.path("pages.dcx"), s.path("ours.pbm"), "--page", std::to_string(page)});
        ASSERT_TRUE(mine.has_value());
        ASSERT_EQ(mine->height, theirs->height);
        ASSERT_GE(mine->width, theirs->width);
        EXPECT_EQ(differences(*mine, *theirs, theirs->width, theirs->height), 0);
        // ImageMagick finds a page of that size at that place in the file (its pels are not
        // compared: it takes the 1-bit PCX of netpbm for a negative, whatever the palette says).
        if (im) {
            const auto imPage =
                run({*im, s.path("pages.dcx") + "[" + std::to_string(page - 1) + "]", "pbm:-"});
            ASSERT_TRUE(imPage.has_value());
            EXPECT_EQ(imPage->width, theirs->width);
            EXPECT_EQ(imPage->height, theirs->height);
        }
    }
}

TEST(FaxPeers, Pbmtog3CodeReadsAsTheFaxFileAndG3topbmReadsOurs) {
    const auto toG3 = test::findTool("pbmtog3");
    const auto fromG3 = test::findTool("g3topbm");
    if (!toG3 || !fromG3) GTEST_SKIP() << "netpbm's pbmtog3 and g3topbm are not installed";
    Scratch s;
    constexpr int kHeight = 300;
    // As wide as a fax line, with black runs that reach its end.
    s.write("in.pbm", test::pbmOf(1728, kHeight, [](int x, int y) {
                return x < 1700 ? pictureWhite(x, y) : y % 3 != 0;
            }));
    const auto want = test::parsePnm(s.read("in.pbm"));
    ASSERT_TRUE(want.has_value());

    const test::ProgramResult coded = test::runProgram({*toG3, s.path("in.pbm")});
    ASSERT_EQ(coded.exitCode, 0) << coded.err;
    // EZ FAX files may start with fill bytes FFh.
    s.write("netpbm.001", "\xFF\xFF" + coded.out);
    const auto mine = ours(s, {s.path("netpbm.001"), s.path("ours.pbm")});
    ASSERT_TRUE(mine.has_value());
    ASSERT_EQ(mine->width, 1728);
    ASSERT_EQ(mine->height, kHeight);
    EXPECT_EQ(differences(*mine, *want, 1728, kHeight), 0);

    ASSERT_EQ(test::runProgram({kConvert, s.path("in.pbm"), s.path("ours.001")}).exitCode, 0);
    const auto theirs = run({*fromG3, s.path("ours.001")});
    ASSERT_TRUE(theirs.has_value());
    ASSERT_EQ(theirs->width, 1728);
    ASSERT_EQ(theirs->height, kHeight);
    EXPECT_EQ(differences(*theirs, *want, 1728, kHeight), 0);
}

}  // namespace
}  // namespace talven
