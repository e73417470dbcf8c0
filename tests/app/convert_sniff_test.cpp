// talven-convert knows a picture by its content wherever the extension is missing, wrong or
// shared: files written by netpbm, ImageMagick and the converter itself, renamed, read to the
// picture they hold.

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

// Runs the converter as a separate process on pictures whose names say nothing or mislead, and
// compares what comes back pel by pel with the generator function the source was drawn from. One
// test builds a file per format with a shell command, reads it under four names and expects the
// same picture each time. The other checks which format .img and .tiff select for writing, and
// that unrecognisable .img content is refused. Files pass from step to step through each test's
// own scratch directory, so the order of the steps matters.
const std::string kConvert = TALVEN_BINARY_DIR "/talven-convert";

using Scratch = test::ScratchDir;

// True is a white pel. The sum repeats every 13 pels along a row, out of step with bytes, and the
// diagonal breaks the repetition: at (6, 3) the sum 51 leaves 12, which alone would be black, but
// x == 2 * y makes it white.
bool white(int x, int y) {
    return (x * 7 + y * 3) % 13 < 6 || x == 2 * y;
}

constexpr int kWidth = 72;  // whole bytes, so that every format keeps every pel
constexpr int kHeight = 30;

// Commands run inside the scratch directory, so they can use bare file names.
test::ProgramResult sh(const Scratch& s, const std::string& command) {
    return test::runProgram({"/bin/sh", "-c", "cd " + test::quoted(s.dir) + " && " + command});
}

TEST(TalvenConvertSniffing, RenamedFilesReadByTheirContent) {
    Scratch s;
    {
        // The enclosing block closes the stream, so the file is complete before another process
        // reads it.
        std::ofstream out(s.dir / "src.pbm", std::ios::binary);
        out << test::pbmOf(kWidth, kHeight, white);
    }
    const std::string c = test::quoted(kConvert);
    struct Case {
        const char* name;
        const char* make;  // writes "made" from src.pbm
        const char* tool;  // a peer the command needs, or nothing
    };
    // The converter picks its output format from the extension, so it writes a suitable name first
    // and mv then strips it. EFS and WIPS also need --to, because .img alone means GEM.
    const Case cases[] = {
        {"PCX", "%C src.pbm made.pcx && mv made.pcx made", nullptr},
        {"GEM by netpbm", "pbmtogem src.pbm > made", "pbmtogem"},
        {"EFS", "%C --to EFS src.pbm made.img && mv made.img made", nullptr},
        {"WIPS", "%C --to WIPS src.pbm made.img && mv made.img made", nullptr},
        {"MSP", "%C src.pbm made.msp && mv made.msp made", nullptr},
        {"SQZ", "%C src.pbm made.sqz && mv made.sqz made", nullptr},
        {"PNG", "%C src.pbm made.png && mv made.png made", nullptr},
        {"PBM", "cp src.pbm made", nullptr},
        {"TIFF little-endian", "%C src.pbm made.tif && mv made.tif made", nullptr},
        {"TIFF big-endian", "%IM src.pbm -define tiff:endian=msb tiff:made", "%IM"},
        {"GIF87a", "ppmtogif src.pbm > made", "ppmtogif"},
        {"GIF89a", "%IM src.pbm gif:made", "%IM"},
        {"MacPaint bare", "%C --to 'MAC NoHead' src.pbm made.mac && mv made.mac made", nullptr},
        {"MacPaint with MacBinary", "%C --to 'MAC Head' src.pbm made.mac && mv made.mac made",
         nullptr},
        {"PostScript", "%C --to 'POST SCRIPT' src.pbm made.prn && mv made.prn made", nullptr},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        const std::optional<std::string> imageMagick = test::findImageMagick();
        // A case whose peer is not installed is skipped, not failed. "%IM" is a marker, not a
        // program name, so it must not reach findTool.
        if (cs.tool != nullptr && std::string(cs.tool) == "%IM" && !imageMagick) continue;
        if (cs.tool != nullptr && std::string(cs.tool) != "%IM" && !test::findTool(cs.tool)) {
            continue;
        }
        std::string make = cs.make;
        // Each pass searches from the start again, so the loop ends only if the inserted path does
        // not itself contain the placeholder.
        for (std::size_t at; (at = make.find("%C")) != std::string::npos;) make.replace(at, 2, c);
        if (imageMagick) {
            for (std::size_t at; (at = make.find("%IM")) != std::string::npos;) {
                make.replace(at, 3, test::quoted(*imageMagick));
            }
        }
        // Otherwise the previous case's file could pass for this one's output.
        fs::remove(s.dir / "made");
        const auto made = sh(s, make);
        ASSERT_EQ(made.exitCode, 0) << make << "\n" << made.err;
        // Without an extension, with a wrong one, and (for the IMG family) a shared one.
        for (const char* renamed : {"made", "made.tif", "made.img", "made.pcx"}) {
            SCOPED_TRACE(renamed);
            // "made" is already in place, and copying it onto itself would be an error. The other
            // names remain from the previous case, hence the overwriting.
            if (std::string(renamed) != "made")
                fs::copy_file(s.dir / "made", s.dir / renamed,
                              fs::copy_options::overwrite_existing);
            const auto r = test::runProgram({kConvert, s.path(renamed), s.path("out.pbm")});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            const auto p = test::parsePnm(s.read("out.pbm"));
            ASSERT_TRUE(p.has_value());
            // Formats with a fixed page, such as MacPaint, come back larger; only the top left 72
            // × 30 pels are compared.
            EXPECT_GE(p->width, kWidth);
            EXPECT_GE(p->height, kHeight);
            int wrong = 0;
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) wrong += p->at(x, y) != white(x, y) ? 1 : 0;
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(TalvenConvertSniffing, ImgMeansGemAndTiffIsTif) {
    Scratch s;
    {
        std::ofstream out(s.dir / "src.pbm", std::ios::binary);
        out << test::pbmOf(kWidth, kHeight, white);
    }
    ASSERT_EQ(test::runProgram({kConvert, s.path("src.pbm"), s.path("out.img")}).exitCode, 0);
    const std::string img = s.read("out.img");
    ASSERT_GE(img.size(), 16u);
    EXPECT_EQ(img[0], 0);  // GEM's version word, big-endian 1
    EXPECT_EQ(img[1], 1);
    ASSERT_EQ(test::runProgram({kConvert, s.path("src.pbm"), s.path("out.tiff")}).exitCode, 0);
    // The explicit length keeps the zero byte, where a plain literal would end.
    EXPECT_EQ(s.read("out.tiff").substr(0, 4), std::string("II*\0", 4));
    // A file that is none of the IMG formats says so.
    {
        std::ofstream out(s.dir / "junk.img", std::ios::binary);
        out << std::string(600, 'x');
    }
    const auto r = test::runProgram({kConvert, s.path("junk.img"), s.path("junk.pbm")});
    EXPECT_EQ(r.exitCode, 1);
    // The message must point to the option that names the format by hand.
    EXPECT_NE(r.err.find("--from"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace talven
