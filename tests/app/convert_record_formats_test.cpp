// talven-convert with the run-length and record formats: each by its extension both ways where
// it is written, known by its first bytes where it has a signature, and DCX pages by --page.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "peers/peer_support.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace talven {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const std::string kConvert = TALVEN_BINARY_DIR "/talven-convert";

using Scratch = test::ScratchDir;

test::ProgramResult convert(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {kConvert};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::runProgram(argv);
}

bool white(int x, int y, int seed) {
    return (x * 5 + y * 3 + seed) % 11 < 4 || x / 9 == y / 4;
}

std::string pbm(int width, int height, int seed = 0) {
    std::string p = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    for (int y = 0; y < height; ++y) {
        for (int byte = 0; byte < (width + 7) / 8; ++byte) {
            std::uint8_t b = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = byte * 8 + bit;
                if (x < width && !white(x, y, seed)) b |= static_cast<std::uint8_t>(0x80 >> bit);
            }
            p += static_cast<char>(b);
        }
    }
    return p;
}

// The pels the converter wrote: the picture in the first `width` columns and `height` rows,
// and `pad` (true: white) right of it.
void expectPicture(const std::string& out, int width, int height, int widthOut, int heightOut,
                   bool padWhite, int seed = 0) {
    const auto p = test::parsePnm(out);
    ASSERT_TRUE(p.has_value());
    ASSERT_EQ(p->width, widthOut);
    ASSERT_EQ(p->height, heightOut);
    int wrong = 0;
    for (int y = 0; y < heightOut; ++y) {
        for (int x = 0; x < widthOut; ++x) {
            const bool want = x < width && y < height ? white(x, y, seed) : padWhite;
            if (p->at(x, y) != want) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(TalvenConvertRecordFormats, WrittenFormatsRoundTripByTheirExtensions) {
    struct Case {
        const char* file;
        int widthOut;   // the width the read gives back
        bool padWhite;  // what lies right of the picture
    };
    for (const Case& c :
         {Case{"x.cut", 304, false}, Case{"x.wpg", 304, false}, Case{"x.001", 1728, true}}) {
        SCOPED_TRACE(c.file);
        Scratch s;
        s.write("in.pbm", pbm(301, 45));
        auto r = convert({s.path("in.pbm"), s.path(c.file)});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        r = convert({s.path(c.file), s.path("out.pbm")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // Whole bytes of the page: the 3 pels right of 301 in its last byte are paper (the
        // converter writes them white).
        const auto p = test::parsePnm(s.read("out.pbm"));
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->width, c.widthOut);
        EXPECT_EQ(p->height, 45);
        int wrong = 0;
        for (int y = 0; y < 45; ++y) {
            for (int x = 0; x < c.widthOut; ++x) {
                const bool want = x < 301 ? white(x, y, 0) : (x < 304 ? true : c.padWhite);
                if (p->at(x, y) != want) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

std::string le32(std::uint32_t v) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    return b;
}

TEST(TalvenConvertRecordFormats, DcxPagesByPageAndSignature) {
    Scratch s;
    std::vector<std::string> pages;
    for (int seed = 0; seed < 3; ++seed) {
        s.write("p.pbm", pbm(64, 10 + seed, seed));
        ASSERT_EQ(convert({s.path("p.pbm"), s.path("p.pcx")}).exitCode, 0);
        pages.push_back(s.read("p.pcx"));
    }
    std::string dcx = le32(987654321);
    std::uint32_t at = 4 + 4 * 1024;
    for (int i = 0; i < 1023; ++i) {
        dcx += le32(i < 3 ? at : 0);
        if (i < 3) at += static_cast<std::uint32_t>(pages[static_cast<std::size_t>(i)].size());
    }
    dcx += le32(0);
    for (const std::string& p : pages) dcx += p;
    s.write("fax.bin", dcx);  // no extension a format has: known by its magic number
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        std::vector<std::string> args = {s.path("fax.bin"), s.path("out.pbm")};
        if (page != 1) {
            args.push_back("--page");
            args.push_back(std::to_string(page));
        }
        const auto r = convert(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        expectPicture(s.read("out.pbm"), 64, 9 + page, 64, 9 + page, false, page - 1);
    }
    auto r = convert({s.path("fax.bin"), s.path("out.pbm"), "--page", "4"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Error reading file header"), std::string::npos) << r.err;
    r = convert({s.path("fax.bin"), s.path("out.pbm"), "--page", "0"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--page"), std::string::npos) << r.err;
}

TEST(TalvenConvertRecordFormats, SignaturesNameTheFormat) {
    Scratch s;
    // A WPG written by the converter, a CompuServe RLE and an ISF picture, under names that
    // say nothing.
    s.write("in.pbm", pbm(40, 6));
    ASSERT_EQ(convert({s.path("in.pbm"), s.path("w.wpg")}).exitCode, 0);
    s.write("w.bin", s.read("w.wpg"));
    std::string rle = "\x1bGM";
    rle += static_cast<char>(32 + 8);
    rle += static_cast<char>(32 + 120);
    s.write("r.bin", rle);
    std::string isf = "\x70\x04\0\0\0\0"s;
    isf += "\x94\x09\0\0\0\0\0\0\x10\0\x02"s;  // 16 pels, 2 rows
    isf += "\xFE\x92\0\0\x0F\xF0\xAA\x55"s;
    s.write("i.bin", isf);
    for (const auto& [file, width, height] :
         {std::tuple{"w.bin", 40, 6}, std::tuple{"r.bin", 128, 96}, std::tuple{"i.bin", 16, 2}}) {
        SCOPED_TRACE(file);
        const auto r = convert({s.path(file), s.path("out.pbm")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto p = test::parsePnm(s.read("out.pbm"));
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->width, width);
        EXPECT_EQ(p->height, height);
    }
    const auto p = test::parsePnm(s.read("out.pbm"));
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->at(0, 0), false);
    EXPECT_EQ(p->at(4, 0), true);
    EXPECT_EQ(p->at(0, 1), true);
}

}  // namespace
}  // namespace talven
