// Pictures of several colour planes through talven-convert: to PNG in their own colours, to
// PBM by their colours' lightness as netpbm's ppmtopgm | pgmtopbm -threshold takes them, and a
// depth the readers cannot take refused by name.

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

test::ProgramResult sh(const Scratch& s, const std::string& command) {
    return test::runProgram({"/bin/sh", "-c", "cd " + test::quoted(s.dir) + " && " + command});
}

// A PPM of 45 × 17 pels in ten colours, none of them near the middle grey (so that any
// rounding of the lightness gives the same black and white).
void writeColourPpm(const fs::path& path) {
    const int colours[][3] = {{0, 0, 0},       {255, 255, 255}, {200, 30, 30},  {30, 200, 30},
                              {30, 30, 200},   {250, 250, 40},  {40, 220, 220}, {60, 60, 60},
                              {190, 190, 190}, {130, 20, 160}};
    std::ofstream out(path, std::ios::binary);
    out << "P6\n45 17\n255\n";
    for (int y = 0; y < 17; ++y) {
        for (int x = 0; x < 45; ++x) {
            const int* c = colours[(x / 5 + y / 3) % 10];
            out << static_cast<char>(c[0]) << static_cast<char>(c[1]) << static_cast<char>(c[2]);
        }
    }
}

TEST(TalvenConvertColour, PlanesBecomeColoursAndLightness) {
    for (const char* tool :
         {"ppmtogif", "giftopnm", "ppmtopcx", "pcxtoppm", "ppmtoilbm", "ilbmtoppm", "ppmtopi1",
          "pi1toppm", "pamdepth", "pnmpad", "pngtopnm", "ppmtopgm", "pgmtopbm", "pnmtopnm"}) {
        if (!test::findTool(tool)) GTEST_SKIP() << tool << " (netpbm) is not installed";
    }
    Scratch s;
    writeColourPpm(s.dir / "src.ppm");
    const std::string c = test::quoted(kConvert);
    struct Case {
        const char* name;
        const char* make;    // from src.ppm
        const char* decode;  // the peer's reading of it, as PPM
    };
    const Case cases[] = {
        {"GIF", "ppmtogif src.ppm > in.gif", "giftopnm in.gif"},
        {"PCX of four planes", "ppmtopcx -planes 4 src.ppm > in.pcx", "pcxtoppm in.pcx"},
        {"ILBM of four planes", "ppmtoilbm -maxplanes 4 src.ppm > in.iff", "ilbmtoppm in.iff"},
        // DEGAS's colours have three bits each: compared at the peer's depth of 7.
        {"DEGAS low resolution", "pnmpad -width 320 -height 200 src.ppm | ppmtopi1 > in.pi1",
         "pi1toppm in.pi1"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(sh(s, k.make).exitCode, 0);
        const std::string input = std::string(k.make).substr(std::string(k.make).rfind(' ') + 1);
        // To PNG: the picture in its colours, as the peer shows it.
        const std::string depth = input == "in.pi1" ? "pamdepth 7 | " : "";
        auto r = sh(s, c + " " + input + " out.png && pngtopnm out.png | " + depth +
                           "pnmtopnm -plain > a.ppm && " + k.decode +
                           " | pnmtopnm -plain > b.ppm && cmp a.ppm b.ppm");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // To PBM: dark pels black, as netpbm's lightness and threshold give them.
        r = sh(s, c + " " + input + " out.pbm && " + k.decode +
                      " | ppmtopgm | pgmtopbm -threshold | pnmtopnm -plain > b.pbm && "
                      "pnmtopnm -plain out.pbm > a.pbm && cmp a.pbm b.pbm");
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    // 24-bit and 256-colour PCX are refused, naming the depth.
    const auto imageMagick = test::findImageMagick();
    if (!imageMagick) return;
    ASSERT_EQ(sh(s, test::quoted(*imageMagick) + " src.ppm -type truecolor true.pcx").exitCode, 0);
    auto r =
        test::runProgram({kConvert, (s.dir / "true.pcx").string(), (s.dir / "t.pbm").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("24-bit true colour"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(s.dir / "t.pbm"));
}

// One plane of two colours maps whole bytes at a time, a group of rows after another: random
// pels at a width that ends inside a byte and more rows than two groups hold, for a dark and a
// light colour in either order and for two dark and two light ones, must come out as netpbm's
// lightness and threshold give them, pel for pel.
TEST(TalvenConvertColour, TwoColourPlanesTakeTheirLightnessPelForPel) {
    for (const char* tool : {"ppmtogif", "giftopnm", "ppmtopgm", "pgmtopbm", "pnmtopnm"}) {
        if (!test::findTool(tool)) GTEST_SKIP() << tool << " (netpbm) is not installed";
    }
    Scratch s;
    const std::string c = test::quoted(kConvert);
    const int pairs[][2][3] = {{{0, 0, 0}, {255, 255, 255}},
                               {{240, 240, 240}, {20, 20, 90}},
                               {{130, 20, 20}, {10, 60, 10}},
                               {{250, 250, 40}, {255, 255, 255}}};
    std::mt19937 random(3);
    for (const auto& pair : pairs) {
        {
            std::ofstream out(s.dir / "two.ppm", std::ios::binary);
            out << "P6\n83 3100\n255\n";
            for (int i = 0; i < 83 * 3100; ++i) {
                const int* colour = pair[random() & 1];
                for (int k = 0; k < 3; ++k) out << static_cast<char>(colour[k]);
            }
        }
        const auto r = sh(s, "ppmtogif two.ppm > two.gif && " + c +
                                 " two.gif out.pbm && giftopnm two.gif | ppmtopgm | "
                                 "pgmtopbm -threshold | pnmtopnm -plain > b.pbm && "
                                 "pnmtopnm -plain out.pbm > a.pbm && cmp a.pbm b.pbm");
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
}

}  // namespace
}  // namespace talven
