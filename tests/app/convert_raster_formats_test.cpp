// talven-convert with the screen dumps and the simple raster formats: each is known by its
// extension or its label, and the ones with a signature by their first bytes whatever the file is
// called.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "peers/peer_support.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace talven {
namespace {

namespace fs = std::filesystem;

const std::string kConvert = TALVEN_BINARY_DIR "/talven-convert";

using Scratch = test::ScratchDir;

bool white(int x, int y) {
    return (x * 3 + y * 7) % 10 < 4 || x == 2 * y;
}

test::ProgramResult convert(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {kConvert};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::runProgram(argv);
}

// A PBM the converter wrote: `width` × `height`, the picture in its first `pictureWidth`
// columns and `pictureHeight` rows, the rest of its last byte white (the converter writes
// paper there), black elsewhere.
void expectPicture(const std::string& pbm, int width, int height, int pictureWidth,
                   int pictureHeight) {
    const auto p = test::parsePnm(pbm);
    ASSERT_TRUE(p.has_value());
    ASSERT_EQ(p->width, width);
    ASSERT_EQ(p->height, height);
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool pad = x >= pictureWidth && x < (pictureWidth + 7) / 8 * 8;
            const bool expected = y < pictureHeight && (pad || (x < pictureWidth && white(x, y)));
            if (p->at(x, y) != expected) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(TalvenConvertRaster, WrittenFormatsGoByTheirExtensionAndComeBack) {
    struct Case {
        const char* file;
        int width, height;  // of the picture read back
        int status;         // of reading it: 3 when the file holds fewer rows than it reads
    };
    // 61 × 23 pels: rows of 8 bytes, the last one partly used.
    const Case cases[] = {
        {"a.pig", 64, 23, 0},    // PIG: whole bytes
        {"a.raw", 64, 23, 0},    // BASIC: 8 pels for each byte of the range
        {"a.art", 64, 23, 0},    // ART: whole bytes
        {"a.ras", 640, 184, 3},  // RAS: always 80 bytes × 184 rows; the file has 23 of them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Scratch s;
        s.write("in.pbm", test::pbmOf(61, 23, white));
        auto r = convert({s.path("in.pbm"), s.path(c.file)});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        r = convert({s.path(c.file), s.path("back.pbm")});
        ASSERT_EQ(r.exitCode, c.status) << r.err;
        expectPicture(s.read("back.pbm"), c.width, c.height, 61, 23);
    }
}

TEST(TalvenConvertRaster, ScreenDumpsAreKnownByTheirHeaderWhateverTheExtension) {
    struct Case {
        const char* label;
        int width, height;
        std::size_t fileBytes;
        int status;  // of reading it back: 3 when the file holds fewer rows than the screen
    };
    const Case cases[] = {
        // Interlaced screens are written whole; the others end with the picture's 97 rows.
        {"BLOAD CGA", 640, 200, 16391, 0},         {"BLOAD EGA", 640, 350, 7 + 97 * 80, 3},
        {"BLOAD HERC", 720, 348, 32775, 0},        {"BLD-800*600", 800, 600, 7 + 97 * 100, 3},
        {"bld 512*512", 512, 512, 7 + 97 * 64, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Scratch s;
        s.write("in.pbm", test::pbmOf(301, 97, white));
        // Every dump is saved as .bas, which as an extension names the CGA layout only.
        auto r = convert({"--to", c.label, s.path("in.pbm"), s.path("screen.bas")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(s.read("screen.bas").size(), c.fileBytes);
        r = convert({s.path("screen.bas"), s.path("back.pbm")});
        ASSERT_EQ(r.exitCode, c.status) << r.err;
        expectPicture(s.read("back.pbm"), c.width, c.height, 301, 97);
    }
    // A dump of another layout given the CGA choice is refused.
    Scratch s;
    s.write("in.pbm", test::pbmOf(16, 4, white));
    ASSERT_EQ(convert({"--to", "BLOAD EGA", s.path("in.pbm"), s.path("ega.bas")}).exitCode, 0);
    const auto r = convert({"--from", "BLOAD CGA", s.path("ega.bas"), s.path("o.pbm")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Error reading file header or unsupported file type"), std::string::npos)
        << r.err;
}

TEST(TalvenConvertRaster, DegasAndNewsroomProFilesAreKnownByTheirHeaderAndLength) {
    Scratch s;
    // DEGAS high resolution: a set bit is black.
    std::string pi3(34, '\0');
    pi3[1] = 2;
    for (int y = 0; y < 400; ++y) {
        for (int b = 0; b < 80; ++b) {
            std::uint8_t v = 0;
            for (int bit = 0; bit < 8; ++bit) {
                if (!white(b * 8 + bit, y)) v |= static_cast<std::uint8_t>(0x80 >> bit);
            }
            pi3 += static_cast<char>(v);
        }
    }
    s.write("screen.pi3", pi3);
    auto r = convert({s.path("screen.pi3"), s.path("degas.pbm")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    expectPicture(s.read("degas.pbm"), 640, 400, 640, 400);

    // Newsroom Pro, numbered: 21 pels (3 bytes) × 4 rows, in the page's sense.
    std::string ca(32, '\0');
    ca[0] = 'T';
    ca[15] = 2;   // rows 2 ...
    ca[17] = 5;   // ... to 5
    ca[19] = 10;  // pels 10 ...
    ca[21] = 30;  // ... to 30
    for (int y = 0; y < 4; ++y) {
        for (int b = 0; b < 3; ++b) {
            std::uint8_t v = 0;
            for (int bit = 0; bit < 8; ++bit) {
                if (white(b * 8 + bit, y)) v |= static_cast<std::uint8_t>(0x80 >> bit);
            }
            ca += static_cast<char>(v);
        }
    }
    s.write("clip.ca3", ca);
    r = convert({s.path("clip.ca3"), s.path("news.pbm")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    expectPicture(s.read("news.pbm"), 21, 4, 21, 4);
    // One byte more and it is no longer taken for one.
    s.write("clip.ca4", ca + '\0');
    r = convert({s.path("clip.ca4"), s.path("o.pbm")});
    EXPECT_EQ(r.exitCode, 1);
}

}  // namespace
}  // namespace talven
