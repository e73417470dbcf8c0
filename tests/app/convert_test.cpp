// talven-convert run as a program: conversions between PBM, PNG and PCX through the page, and
// a one-line message with a failing exit status for everything it cannot do.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "app/png_file.h"
#include "peers/peer_support.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace talven {
namespace {

namespace fs = std::filesystem;

// The macro must expand to a string literal, because the compiler joins it with the literal that
// follows.
const std::string kConvert = TALVEN_BINARY_DIR "/talven-convert";

using Scratch = test::ScratchDir;

// The test picture, computed from the coordinates so that no copy has to be kept. The remainder
// repeats every 11 pels, out of step with the 8 pels of a byte, so shifted bytes show. Pel (1, 0)
// gives 5 and is black; (1, 1) gives 8 but is white as part of the diagonal.
bool white(int x, int y) {
    return (x * 5 + y * 3) % 11 < 4 || x == y;
}

std::string pbmP4(int width, int height) {
    // The comment line makes the converter's reader skip one inside the header.
    std::string pbm =
        "P4\n# made by the test\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    for (int y = 0; y < height; ++y) {
        for (int byte = 0; byte < (width + 7) / 8; ++byte) {
            std::uint8_t b = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = byte * 8 + bit;
                // A set bit is black in a PBM, hence the negation, and the leftmost pel is the
                // high bit: row 0 starts with 0x7A. Padding bits past the width stay 0; a row of
                // 1001 pels takes 126 bytes and leaves 7 of them.
                if (x < width && !white(x, y)) b |= static_cast<std::uint8_t>(0x80 >> bit);
            }
            pbm += static_cast<char>(b);
        }
    }
    return pbm;
}

std::string pbmP1(int width, int height) {
    std::string pbm = "P1\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) pbm += white(x, y) ? "0 " : "1 ";
        pbm += "\n";
    }
    return pbm;
}

test::ProgramResult convert(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {kConvert};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::runProgram(argv);
}

// The pels of a PBM written by the converter, checked against the picture: the first `width`
// columns are the picture, the rest up to `widthOut` the black of an empty page.
void expectPicture(const std::string& pbm, int width, int height, int widthOut) {
    // A failed ASSERT leaves only this helper, and the calling test goes on. Wrong pels are
    // counted so that a bad picture gives one failure instead of thousands.
    const auto p = test::parsePnm(pbm);
    ASSERT_TRUE(p.has_value());
    ASSERT_EQ(p->width, widthOut);
    ASSERT_EQ(p->height, height);
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < widthOut; ++x) {
            if (p->at(x, y) != (x < width && white(x, y))) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(TalvenConvert, PbmToPcxAndBackKeepsEveryPel) {
    for (const bool ascii : {false, true}) {
        SCOPED_TRACE(ascii ? "P1" : "P4");
        Scratch s;
        s.write("in.pbm", ascii ? pbmP1(1001, 37) : pbmP4(1001, 37));
        auto r = convert({s.path("in.pbm"), s.path("mid.pcx")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::string pcx = s.read("mid.pcx");
        ASSERT_GE(pcx.size(), 128u);
        EXPECT_EQ(static_cast<std::uint8_t>(pcx[8]) | static_cast<std::uint8_t>(pcx[9]) << 8,
                  1000);  // the picture's own width
        // A picture that may not be written reads all the same.
        fs::permissions(s.dir / "mid.pcx",
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        r = convert({s.path("mid.pcx"), s.path("out.pbm")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        expectPicture(s.read("out.pbm"), 1001, 37, 1001);
    }
}

// A picture of 89 pels keeps its width through every writer that stores one, read back by us
// and by the peers that read the format; the pad pels of a format of whole bytes are white.
TEST(TalvenConvert, TrueWidthsThroughEveryWriter) {
    Scratch s;
    s.write("in.pbm", pbmP4(89, 21));
    struct Case {
        const char* label;
        const char* file;
        const char* peer;  // a command that writes the picture as PNM on standard output
    };
    const Case cases[] = {
        {"ZSOFT PCX", "o.pcx", "pcxtoppm {} | ppmtopgm | pgmtopbm -threshold"},
        {"GEM", "o.img", nullptr},
        {"TIFF UNCOMP", "o.tif", "tifftopnm {}"},
        {"TIFF PACK", "p.tif", "tifftopnm {}"},
        {"TIFF G4", "g4.tif", "tifftopnm {}"},
        {"EFS", "o.efs", nullptr},
        {"POST SCRIPT", "o.prn",
         "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r72 -sDEVICE=pbmraw -o - {}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto r = convert({"--to", c.label, s.path("in.pbm"), s.path(c.file)});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Read back by its content.
        r = convert({s.path(c.file), s.path("back.pbm")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        expectPicture(s.read("back.pbm"), 89, 21, 89);
        if (c.peer == nullptr) continue;
        std::string command = c.peer;
        command.replace(command.find("{}"), 2, test::quoted(s.path(c.file)));
        const std::string tool = command.substr(0, command.find(' '));
        if (!test::findTool(tool)) continue;
        const auto peer = test::runProgram({"/bin/sh", "-c", command});
        ASSERT_EQ(peer.exitCode, 0) << command << peer.err;
        expectPicture(peer.out, 89, 21, 89);
    }
    // MSP stores whole bytes: the pels right of the picture are paper.
    ASSERT_EQ(convert({s.path("in.pbm"), s.path("o.msp")}).exitCode, 0);
    ASSERT_EQ(convert({s.path("o.msp"), s.path("msp.pbm")}).exitCode, 0);
    const auto p = test::parsePnm(s.read("msp.pbm"));
    ASSERT_TRUE(p.has_value());
    ASSERT_EQ(p->width, 96);
    int wrong = 0;
    for (int y = 0; y < 21; ++y) {
        for (int x = 0; x < 96; ++x) wrong += p->at(x, y) != (x >= 89 || white(x, y)) ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(TalvenConvert, PngOnEitherSideKeepsTheWidth) {
    Scratch s;
    // 333 is no multiple of 8, so a width rounded to whole bytes would come out as 336 and fail.
    s.write("in.pbm", pbmP4(333, 20));
    ASSERT_EQ(convert({s.path("in.pbm"), s.path("mid.png")}).exitCode, 0);
    const auto png = app::readPng(s.path("mid.png"));
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width, 333);
    EXPECT_EQ(png->pixels[1], white(1, 0) ? 0xFFFFFFu : 0u);
    ASSERT_EQ(convert({s.path("mid.png"), s.path("out.pbm")}).exitCode, 0);
    expectPicture(s.read("out.pbm"), 333, 20, 333);
}

// Group 4 and two-dimensional Group 3 TIFFs of odd widths: libtiff reads them to the picture
// without a complaint, and the converter reads them back to the same pels.
TEST(TalvenConvert, FaxTiffsAreReadByLibtiffAndBackByUs) {
    const auto tifftopnm = test::findTool("tifftopnm");
    const auto tiffinfo = test::findTool("tiffinfo");
    if (!tifftopnm || !tiffinfo) GTEST_SKIP() << "libtiff's tools or netpbm are not installed";
    Scratch s;
    for (const int width : {1, 89, 1901, 2700}) {
        s.write("in.pbm", pbmP4(width, 23));
        for (const char* label : {"TIFF G4", "tiff-g3"}) {
            SCOPED_TRACE(std::string(label) + " " + std::to_string(width));
            auto r = convert({"--to", label, s.path("in.pbm"), s.path("fax.tif")});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            const auto info = test::runProgram({*tiffinfo, "-D", s.path("fax.tif")});
            EXPECT_EQ(info.exitCode, 0);
            EXPECT_EQ(info.err, "");
            EXPECT_NE(
                info.out.find(std::string(label) == "TIFF G4" ? "CCITT Group 4" : "CCITT Group 3"),
                std::string::npos)
                << info.out;
            const auto peer = test::runProgram({*tifftopnm, s.path("fax.tif")});
            ASSERT_EQ(peer.exitCode, 0) << peer.err;
            expectPicture(peer.out, width, 23, width);
            r = convert({s.path("fax.tif"), s.path("back.pbm")});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            expectPicture(s.read("back.pbm"), width, 23, width);
        }
    }
}

TEST(TalvenConvert, GreyPngIsThresholdedAtHalfTheScale) {
    Scratch s;
    platform::RenderedFrame frame;
    frame.width = 4;
    frame.height = 1;
    // The first two greys lie on either side of the threshold. Red has one channel at full scale,
    // but its average is only 85, so a test of the strongest channel alone would wrongly make it
    // white.
    frame.pixels = {0x7F7F7F, 0x808080, 0x000000, 0xFF0000};  // pure red is dark
    std::string error;
    ASSERT_TRUE(app::writePng(s.path("grey.png"), frame, error)) << error;
    ASSERT_EQ(convert({s.path("grey.png"), s.path("out.pbm")}).exitCode, 0);
    const auto p = test::parsePnm(s.read("out.pbm"));
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->white, (std::vector<bool>{false, true, false, false}));
}

TEST(TalvenConvert, APbmHasRowsOfItsWidthWhenTheSourceRowsAreWider) {
    // A PCX of 100 pels whose lines are 16 bytes, not the 13 the pels take: the PBM's rows are
    // 13 bytes, as its header says, and so are the PNG's.
    std::string pcx(128, '\0');
    pcx[0] = 10;  // ZSoft
    pcx[1] = 5;
    pcx[2] = 1;   // run-length coded
    pcx[3] = 1;   // one bit per pel
    pcx[8] = 99;  // xmax; ymax = 1
    pcx[10] = 1;
    pcx[65] = 1;   // one plane
    pcx[66] = 16;  // bytes per line
    std::vector<std::uint8_t> lines;
    for (int i = 0; i < 32; ++i) lines.push_back(static_cast<std::uint8_t>(0x40 | (i * 7 % 64)));
    pcx.append(lines.begin(), lines.end());  // below C0h: every byte stands for itself
    Scratch s;
    s.write("odd.pcx", pcx);
    auto expectLines = [&](const std::string& pbm) {
        EXPECT_EQ(pbm.size(), std::string("P4\n100 2\n").size() + 2 * 13);
        const auto p = test::parsePnm(pbm);
        ASSERT_TRUE(p.has_value());
        ASSERT_EQ(p->width, 100);
        ASSERT_EQ(p->height, 2);
        int wrong = 0;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 100; ++x) {
                const std::uint8_t byte = lines[static_cast<std::size_t>(y * 16 + x / 8)];
                if (p->at(x, y) != ((byte << (x % 8) & 0x80) != 0)) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
    };
    ASSERT_EQ(convert({s.path("odd.pcx"), s.path("odd.pbm")}).exitCode, 0);
    expectLines(s.read("odd.pbm"));
    ASSERT_EQ(convert({s.path("odd.pcx"), s.path("odd.png")}).exitCode, 0);
    ASSERT_EQ(convert({s.path("odd.png"), s.path("back.pbm")}).exitCode, 0);
    expectLines(s.read("back.pbm"));
}

TEST(TalvenConvert, LabelsNameFormatsWhateverTheExtension) {
    Scratch s;
    s.write("in.dat", pbmP4(64, 8));
    auto r = convert({"--from", "pbm", "--to", "zsoft-pcx", s.path("in.dat"), s.path("out.bin")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = convert({"--from", "ZSOFT PCX", s.path("out.bin"), s.path("back.pbm")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    expectPicture(s.read("back.pbm"), 64, 8, 64);
    // PostScript both ways, by its label.
    r = convert({"--to", "post-script", s.path("back.pbm"), s.path("out.ps")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(s.read("out.ps").rfind("%!PS-Adobe", 0), 0u);
    r = convert({"--from", "POST SCRIPT", s.path("out.ps"), s.path("again.pbm")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    expectPicture(s.read("again.pbm"), 64, 8, 64);
}

TEST(TalvenConvert, FirstBytesTellIlbmLotusPicAndHaloPic) {
    Scratch s;
    // A one-plane ILBM, 16 × 2 pels, colour 0 black.
    const std::string ilbm = std::string(
                                 "FORM\0\0\0\x3A"
                                 "ILBMBMHD\0\0\0\x14",
                                 20) +
                             std::string("\0\x10\0\x02\0\0\0\0\x01\0\0\0\0\0\x0A\x0B\0\0\0\0", 20) +
                             std::string("CMAP\0\0\0\x06\0\0\0\xFF\xFF\xFF", 14) +
                             std::string("BODY\0\0\0\x04\xF0\x0F\x00\xFF", 12);
    s.write("pic.dat", ilbm);
    auto r = convert({s.path("pic.dat"), s.path("ilbm.pbm")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::optional<test::Pnm> picture = test::decodePnm(s.read("ilbm.pbm"));
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 16);
    ASSERT_EQ(picture->height, 2);
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(picture->white(x, 0), x < 4 || (x >= 12)) << x;
        EXPECT_EQ(picture->white(x, 1), x >= 8) << x;
    }
    // A LOTUS PIC graph is known from HALO PIC and MOUSE, which share its extension: one line
    // across the bottom of the coordinate space.
    s.write("graph.pic", std::string("\x01\0\0\0\x01\0\x08\0\x44\0\0\0\0\x0C\x7F\x09\x06", 17) +
                             std::string("\xA0\0\0\0\0\xA2\x0C\x7F\0\0\x60", 11));
    r = convert({s.path("graph.pic"), s.path("graph.pbm")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::optional<test::Pnm> graph = test::decodePnm(s.read("graph.pbm"));
    ASSERT_TRUE(graph);
    ASSERT_EQ(graph->width, 3200);
    ASSERT_EQ(graph->height, 2311);
    EXPECT_TRUE(graph->white(3199, 2310));
    EXPECT_FALSE(graph->white(0, 2310));
    EXPECT_FALSE(graph->white(3199, 2309));
    // A HALO PIC has a geometry but no decoded picture: no output, and a message that says so.
    s.write("screen.pic", std::string("AH\0\0\0\0\x06\0\0\0\0\0\0\0\0\0\0\0", 18));
    r = convert({s.path("screen.pic"), s.path("screen.pbm")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("HALO PIC files is not decoded"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(s.path("screen.pbm")));
    // ASCII by its label: two characters of the 8 × 14 font.
    s.write("note.txt", "AB\r\n");
    r = convert({"--from", "ascii", s.path("note.txt"), s.path("note.pbm")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::optional<test::Pnm> note = test::decodePnm(s.read("note.pbm"));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->width, 16);
    EXPECT_EQ(note->height, 14);
    int lit = 0;
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 16; ++x) lit += note->white(x, y) ? 1 : 0;
    }
    EXPECT_GT(lit, 20);
}

TEST(TalvenConvert, VectorFormatsByTheirExtensionsAndSlidesBack) {
    Scratch s;
    s.write("in.pbm", pbmP4(64, 8));
    const std::pair<const char*, std::string> outputs[] = {
        {"out.dxf", "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nLINE\r\n"},
        {"out.dxb", std::string("AutoCAD DXB 1.0\r\n\x1A\0\x01", 20)},
        {"out.sld", std::string("AutoCAD Slide\r\n\x1A\0\x56\x02\x40\0\x08\0", 23)},
        {"out.gem", std::string("\xFF\xFF\x0E\0\x65\0\x02\0\0\0\0\0\x40\0\x08\0", 16)},
    };
    for (const auto& [name, start] : outputs) {
        SCOPED_TRACE(name);
        const auto r = convert({s.path("in.pbm"), s.path(name)});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(s.read(name).rfind(start, 0), 0u);
    }
    // The slide's lines come back lit on the erased page where the picture was black.
    const auto r = convert({"--from", "acad-sld", s.path("out.sld"), s.path("back.pbm")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto p = test::parsePnm(s.read("back.pbm"));
    ASSERT_TRUE(p.has_value());
    ASSERT_EQ(p->width, 64);
    ASSERT_EQ(p->height, 8);
    int wrong = 0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (p->at(x, y) == white(x, y)) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(TalvenConvert, APictureWiderThanThePageIsCutWithAWarning) {
    Scratch s;
    s.write("wide.pbm", pbmP4(1500, 3));
    const auto r = convert({"--width", "1024", s.path("wide.pbm"), s.path("out.pbm")});
    // Written, but less than the input: the status says so.
    ASSERT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.err.find("warning: the picture is 1500 pels wide"), std::string::npos) << r.err;
    expectPicture(s.read("out.pbm"), 1024, 3, 1024);
}

TEST(TalvenConvert, UnderTnemsThePageGrowsByTnemssPagesOnly) {
    // 6000 rows of 1024 pels want 25 bands: the 20 conventional ones and 12 EMS pages. Under a
    // tnems of 8 pages the converter finds tnems's driver, as talven does, and its page keeps
    // the conventional bands only; with its built-in driver the page holds the whole picture.
    Scratch s;
    s.write("tall.pbm", pbmP4(1024, 6000));
    const std::string command = kConvert + " " + s.path("tall.pbm") + " " + s.path("cut.pbm");
    const auto r = test::runProgram({TALVEN_BINARY_DIR "/tnems", "/8", "/c:", command},
                                    {"TALVEN_DRIVES=C=" + s.dir.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("the picture has 6000 rows; the page keeps 5120"), std::string::npos)
        << r.err;
    expectPicture(s.read("cut.pbm"), 1024, 5120, 1024);

    const auto alone = convert({s.path("tall.pbm"), s.path("all.pbm")});
    ASSERT_EQ(alone.exitCode, 0) << alone.err;
    EXPECT_EQ(alone.err, "");
    expectPicture(s.read("all.pbm"), 1024, 6000, 1024);
}

// A small file system of its own for the output (a tmpfs of `kilobytes`), or nothing where
// this machine cannot mount one (the test then says why it skips).
struct SmallDisk {
    fs::path dir;
    bool mounted = false;
    explicit SmallDisk(int kilobytes) {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("talven-small-disk-" + std::to_string(rd()));
        fs::create_directories(dir);
        const std::string command = "mount -t tmpfs -o size=" + std::to_string(kilobytes) +
                                    "k tmpfs " + dir.string() + " 2>/dev/null";
        mounted = std::system(command.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted) std::system(("umount " + dir.string() + " 2>/dev/null").c_str());
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// The output goes onto another file system than the converter's scratch folder: a rename
// cannot move it there. It arrives whole, and when the disk is full the old output stays as
// it was and nothing is left beside it.
TEST(TalvenConvert, AnOutputOnAnotherFileSystemIsReplacedWholeOrNotAtAll) {
    SmallDisk disk(200);
    if (!disk.mounted) GTEST_SKIP() << "no tmpfs can be mounted here (mounting needs root)";
    Scratch s;
    s.write("small.pbm", pbmP4(64, 32));
    s.write("big.pbm", pbmP4(1024, 2000));  // 250 KB as PBM: more than the disk holds
    const std::string out = (disk.dir / "out.pbm").string();

    auto r = convert({s.path("small.pbm"), out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string old;
    {
        std::ifstream in(out, std::ios::binary);
        std::stringstream b;
        b << in.rdbuf();
        old = b.str();
    }
    expectPicture(old, 64, 32, 64);

    r = convert({s.path("big.pbm"), out});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("out.pbm"), std::string::npos) << r.err;
    std::ifstream in(out, std::ios::binary);
    std::stringstream now;
    now << in.rdbuf();
    EXPECT_EQ(now.str(), old);
    std::vector<fs::path> left;
    for (const auto& e : fs::directory_iterator(disk.dir)) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<fs::path>{"out.pbm"});
}

// HP LETTER's character is the one --letter names: a character stands for itself, two digits
// or more are its code.
TEST(TalvenConvert, HpLetterTakesItsCharacterFromTheLetterOption) {
    Scratch s;
    const std::string pbm = pbmP4(16, 20);
    s.write("in.pbm", pbm);
    const struct {
        std::string letter;
        std::string code;
    } letters[] = {{"A", "065"},  {"65", "065"}, {"065", "065"}, {"7", "055"},
                   {"07", "007"}, {"0", "048"},  {"255", "255"}, {"\xc3\xa9", "130"}};
    for (const auto& l : letters) {
        SCOPED_TRACE(l.letter);
        const auto r = convert({s.path("in.pbm"), s.path("a.sfl"), "--letter", l.letter});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string file = s.read("a.sfl");
        ASSERT_EQ(file.size(), 31u + 40u);
        EXPECT_EQ(file.substr(0, 15), "\x1b*c" + l.code + "E\x1b(s0056W");
        // The page's bytes: a PBM's black pel is a clear bit of the page.
        for (std::size_t i = 0; i < 40; ++i) {
            EXPECT_EQ(static_cast<std::uint8_t>(file[31 + i]),
                      static_cast<std::uint8_t>(~pbm[pbm.size() - 40 + i]))
                << "raster byte " << i;
        }
    }

    s.write("big.pbm", pbmP4(800, 100));  // 16 + 100 x 100 bytes
    s.write("tall.pbm", pbmP4(8, 10000));
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string says;
    } failures[] = {
        {"no --letter", {s.path("in.pbm"), s.path("o.sfl")}, 1, "--letter"},
        {"no --letter, the label named",
         {s.path("in.pbm"), s.path("o.x"), "--to", "hp-letter"},
         1,
         "--letter"},
        {"two characters", {s.path("in.pbm"), s.path("o.sfl"), "--letter", "AB"}, 2, "--letter"},
        {"a code past 255", {s.path("in.pbm"), s.path("o.sfl"), "--letter", "256"}, 2, "256"},
        {"--letter with --print",
         {s.path("in.pbm"), s.path("o.sfl"), "--letter", "A", "--print", "HPLJ"},
         2,
         "--letter"},
        {"--letter for another format",
         {s.path("in.pbm"), s.path("o.pcx"), "--letter", "A"},
         1,
         "HP LETTER"},
        {"too many bytes", {s.path("big.pbm"), s.path("o.sfl"), "--letter", "A"}, 1, "9999"},
        {"too many rows", {s.path("tall.pbm"), s.path("o.sfl"), "--letter", "A"}, 1, "9999"},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.what);
        const auto r = convert(c.args);
        EXPECT_EQ(r.exitCode, c.status);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_FALSE(fs::exists(s.dir / "o.sfl"));
    EXPECT_FALSE(fs::exists(s.dir / "o.x"));
    EXPECT_FALSE(fs::exists(s.dir / "o.pcx"));
    // --help tells of it.
    EXPECT_NE(convert({"--help"}).out.find("--letter C"), std::string::npos);
}

// HP PRINTER files have no width of their own: a row is the page's, which --width sets.
TEST(TalvenConvert, HpPrinterRowsAreAsWideAsWidthAsks) {
    Scratch s;
    std::string pcl = "\x1b*b200W" + std::string(199, '\0') + "\x81";  // dots at 1592 and 1599
    pcl += "\x1b*b0W";                                                 // a white row
    s.write("wide.prn", pcl);
    const auto r =
        convert({s.path("wide.prn"), s.path("o.pbm"), "--from", "HP PRINTER", "--width", "2048"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string pbm = s.read("o.pbm");
    // As wide as --width, as tall as the file's rows (LaserJet output has no height).
    ASSERT_EQ(pbm.rfind("P4\n2048 2\n", 0), 0u) << pbm.substr(0, 12);
    const std::size_t data = pbm.size() - 2u * 256;
    EXPECT_EQ(static_cast<std::uint8_t>(pbm[data + 199]), 0x81);
    EXPECT_EQ(static_cast<std::uint8_t>(pbm[data + 198]), 0x00);
    EXPECT_EQ(static_cast<std::uint8_t>(pbm[data + 256 + 199]), 0x00);
}

TEST(TalvenConvert, FailuresExitWithOneLine) {
    Scratch s;
    s.write("in.pbm", pbmP4(16, 2));
    s.write("bad.pcx", std::string(200, '\x0B'));
    s.write("short.pbm", "P4\n16 4\n\x01");
    s.write("huge.pbm", "P4 524280 65535\n");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"no files", {}, 2, "wants an input and an output file"},
        {"a page width that does not exist", {"--width", "1000", "a.pbm", "b.pbm"}, 2, "--width"},
        {"an unknown option", {"--fast", "a.pbm", "b.pbm"}, 2, "unknown option"},
        {"a missing input", {s.path("none.pbm"), s.path("o.pbm")}, 1, "none.pbm"},
        {"an extension nobody knows", {s.path("in.pbm"), s.path("o.xyz")}, 1, "--to"},
        {"an unknown label", {"--to", "JPEG", s.path("in.pbm"), s.path("o.x")}, 1, "JPEG"},
        {"a format that cannot be written",
         {"--to", "GIF", s.path("in.pbm"), s.path("o.gif")},
         1,
         "GIF is read only"},
        {"a read-only format by its extension",
         {s.path("in.pbm"), s.path("o.gif")},
         1,
         "GIF is read only"},
        {"a file that is no PCX",
         {s.path("bad.pcx"), s.path("o.pbm")},
         1,
         "Error reading file header or unsupported file type"},
        {"a PBM header larger than a page", {s.path("huge.pbm"), s.path("o.pbm")}, 1, "too large"},
        {"an interlaced PNG header larger than a page",
         {TALVEN_TEST_DATA "/png/regression/interlaced_524280x65535.png", s.path("o.pbm")},
         1,
         "too large"},
        {"a file that is no PBM",
         {s.path("bad.pcx"), s.path("o.pbm"), "--from", "PBM"},
         1,
         "not a PBM"},
        {"an output directory that does not exist",
         {s.path("in.pbm"), s.path("no/o.pcx")},
         1,
         "o.pcx"},
        {"a directory as input", {s.dir.string(), s.path("o.pbm")}, 1, "is a directory"},
        {"a directory as output", {s.path("in.pbm"), s.dir.string()}, 1, "is a directory"},
        {"three files",
         {s.path("in.pbm"), s.path("o.pbm"), s.path("x.pbm")},
         2,
         "too many arguments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = convert(c.args);
        EXPECT_EQ(r.exitCode, c.status);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.rfind("talven-convert: ", 0), 0u) << r.err;
    }
    EXPECT_FALSE(fs::exists(s.dir / "o.pbm"));
    // A PBM whose rows end early converts what is there and says so, with a status of its own.
    const auto r = convert({s.path("short.pbm"), s.path("cut.pbm")});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(fs::exists(s.dir / "cut.pbm"));
    EXPECT_NE(r.err.find("ended after 0 of 4 rows"), std::string::npos) << r.err;
}

// Pipes as netpbm tools take them: "-" is standard input (the format from the content) and
// standard output (PBM unless --to names another), also when neither can be sought in.
TEST(TalvenConvert, DashIsStandardInputAndOutputThroughPipes) {
    Scratch s;
    s.write("in.pbm", pbmP4(89, 21));
    ASSERT_EQ(convert({s.path("in.pbm"), s.path("in.pcx")}).exitCode, 0);
    const std::string c = test::quoted(kConvert);
    const auto pipeline = [&](const std::string& commands) {
        return test::runProgram({"/bin/sh", "-c", "cd " + test::quoted(s.dir) + " && " + commands});
    };
    auto r = pipeline("cat in.pcx | " + c + " - out.pbm");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    expectPicture(s.read("out.pbm"), 89, 21, 89);
    r = pipeline("cat in.pcx | " + c + " - - | cat > piped.pbm");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(s.read("piped.pbm"), s.read("out.pbm"));
    r = pipeline("cat in.pbm | " + c + " - - --to GEM | cat > piped.img && " + c +
                 " --from GEM piped.img back.pbm");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    expectPicture(s.read("back.pbm"), 89, 21, 89);
    if (const auto pngtopnm = test::findTool("pngtopnm")) {
        ASSERT_EQ(convert({s.path("in.pbm"), s.path("in.png")}).exitCode, 0);
        r = pipeline(*pngtopnm + " in.png | " + c + " - - | cat > fromnetpbm.pbm");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        expectPicture(s.read("fromnetpbm.pbm"), 89, 21, 89);
    }
}

TEST(TalvenConvert, VersionAndStrictMacPaint) {
    const auto v = convert({"--version"});
    EXPECT_EQ(v.exitCode, 0);
    EXPECT_EQ(v.out.rfind("talven-convert ", 0), 0u) << v.out;

    // A file that is neither MacBinary nor bare MacPaint: read with a warning, never a wait for
    // a key; refused under --strict.
    Scratch s;
    std::string odd(128 + 512, '\0');
    odd[0] = 9;  // no MacBinary version, no name, no MacPaint version
    odd[2] = 1;
    for (int row = 0; row < 720; ++row) odd += '\x47' + std::string(72, '\x55');
    s.write("odd.mac", odd);
    auto r = convert({s.path("odd.mac"), s.path("odd.pbm")});
    EXPECT_NE(r.err.find("does not look like a MacPaint file"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("key"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(s.dir / "odd.pbm"));
    r = convert({"--strict", s.path("odd.mac"), s.path("strict.pbm")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("--strict"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(s.dir / "strict.pbm"));

    // The MacBinary header names the output file, and a smaller picture is padded with a word.
    s.write("in.pbm", pbmP4(89, 21));
    r = convert({s.path("in.pbm"), s.path("Holiday.mac")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("padded"), std::string::npos) << r.err;
    const std::string mac = s.read("Holiday.mac");
    ASSERT_GT(mac.size(), 20u);
    EXPECT_EQ(mac.substr(1, 12), std::string("\x0BHoliday.mac"));
}

// Many files at once: each converted by its own conversion, a bad one failing alone, the names
// kept with the output format's extension, a summary at the end and a failing status.
TEST(TalvenConvert, OutDirConvertsEveryFileAndSumsUp) {
    Scratch s;
    fs::create_directories(s.dir / "in" / "sub");
    std::vector<std::string> args = {"--to", "ZSOFT PCX", "-j", "3", "--out-dir", s.path("out")};
    for (int i = 0; i < 7; ++i) {
        const std::string name = "in/p" + std::to_string(i) + ".pbm";
        s.write(name, pbmP4(40 + i, 9));
        args.push_back(s.path(name));
    }
    s.write("in/bad.pbm", "P4\n");
    s.write("in/sub/p0.png", "");  // the same output name as in/p0.pbm
    args.push_back(s.path("in/bad.pbm"));
    args.push_back(s.path("in/sub/p0.png"));
    auto r = convert(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("7 of 9 converted"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("bad.pbm: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("same output"), std::string::npos) << r.err;
    for (int i = 0; i < 7; ++i) {
        const std::string out = "out/p" + std::to_string(i) + ".pcx";
        ASSERT_TRUE(fs::exists(s.dir / out)) << out;
        r = convert({s.path(out), s.path("back.pbm")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        expectPicture(s.read("back.pbm"), 40 + i, 9, 40 + i);
    }
    // All good: status 0.
    r = convert(
        {"--to", "PNG", "--out-dir", s.path("png"), s.path("in/p1.pbm"), s.path("in/p2.pbm")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(s.dir / "png" / "p2.png"));
    EXPECT_EQ(convert({"--out-dir", s.path("png"), s.path("in/p1.pbm")}).exitCode, 2);
}

// Nothing is left in the temporary directory: after a conversion, a failure, or a conversion
// stopped by a signal.
TEST(TalvenConvert, LeavesNothingInTheTemporaryDirectory) {
    Scratch s;
    Scratch temp;
    s.write("in.pbm", pbmP4(2000, 3000));
    const std::vector<std::string> env = {"TMPDIR=" + temp.dir.string()};
    auto r = test::runProgram({kConvert, s.path("in.pbm"), s.path("out.pcx")}, env);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    r = test::runProgram({kConvert, s.path("in.pbm"), s.path("no/out.pcx")}, env);
    EXPECT_EQ(r.exitCode, 1);
    // Stopped while it waits for standard input from a pipe that stays open.
    for (const char* signal : {"INT", "TERM"}) {
        SCOPED_TRACE(signal);
        r = test::runProgram(
            {"/bin/sh", "-c",
             "cd " + test::quoted(s.dir) +
                 " && rm -f fifo && mkfifo fifo && "
                 "(exec 3>fifo; exec sleep 30 >/dev/null 2>&1) & w=$!; " +
                 test::quoted(kConvert) + " - x.pbm < fifo & c=$!; sleep 1; kill -" + signal +
                 " $c; wait $c; st=$?; kill $w; exit $st"},
            env);
        EXPECT_NE(r.exitCode, 0);
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(temp.dir))
        left.push_back(entry.path().string());
    EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace
}  // namespace talven
