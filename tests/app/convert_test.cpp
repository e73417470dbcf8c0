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

namespace talven {
namespace {

namespace fs = std::filesystem;

const std::string kConvert = TALVEN_BINARY_DIR "/talven-convert";

struct Scratch {
    fs::path dir;
    Scratch() {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("talven-convert-test-" + std::to_string(rd()));
        fs::create_directories(dir);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

bool white(int x, int y) {
    return (x * 5 + y * 3) % 11 < 4 || x == y;
}

std::string pbmP4(int width, int height) {
    std::string pbm =
        "P4\n# made by the test\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    for (int y = 0; y < height; ++y) {
        for (int byte = 0; byte < (width + 7) / 8; ++byte) {
            std::uint8_t b = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = byte * 8 + bit;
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
                  1007);  // whole bytes: 1008 pels
        // A picture that may not be written reads all the same.
        fs::permissions(s.dir / "mid.pcx",
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        r = convert({s.path("mid.pcx"), s.path("out.pbm")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        expectPicture(s.read("out.pbm"), 1001, 37, 1008);
    }
}

TEST(TalvenConvert, PngOnEitherSideKeepsTheWidth) {
    Scratch s;
    s.write("in.pbm", pbmP4(333, 20));
    ASSERT_EQ(convert({s.path("in.pbm"), s.path("mid.png")}).exitCode, 0);
    const auto png = app::readPng(s.path("mid.png"));
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width, 333);
    EXPECT_EQ(png->pixels[1], white(1, 0) ? 0xFFFFFFu : 0u);
    ASSERT_EQ(convert({s.path("mid.png"), s.path("out.pbm")}).exitCode, 0);
    expectPicture(s.read("out.pbm"), 333, 20, 333);
}

TEST(TalvenConvert, GreyPngIsThresholdedAtHalfTheScale) {
    Scratch s;
    platform::RenderedFrame frame;
    frame.width = 4;
    frame.height = 1;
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
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("warning"), std::string::npos);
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
        {"a format without its writer yet", {s.path("in.pbm"), s.path("o.pig")}, 1, "writer"},
        {"an unknown label", {"--to", "JPEG", s.path("in.pbm"), s.path("o.x")}, 1, "JPEG"},
        {"a format that cannot be written",
         {"--to", "GIF", s.path("in.pbm"), s.path("o.gif")},
         1,
         "cannot be written"},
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
    // A PBM whose rows end early converts what is there and says so.
    const auto r = convert({s.path("short.pbm"), s.path("cut.pbm")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("ended after 0 of 4 rows"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace talven
