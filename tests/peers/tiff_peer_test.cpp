// TIFF against programs nobody here wrote: files that ImageMagick, libtiff's tiffcp, netpbm and
// pbmtog3 write read into exactly the pels those programs' own readers give, and the files the
// program writes show in them exactly as the page.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "codecs/coding/ccitt_g3.h"
#include "codecs/tiff.h"
#include "codecs/tiff_builder.h"
#include "peers/peer_support.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;
using test::quoted;

// Exchanges TIFF files between the program and outside tools, in both directions. The fixture
// keeps one picture and stores it as SRC.PBM for the tools. The bilevel reading tests make a TIFF,
// and expectReadAsPeerShows decodes it with a tool into REF.PNM and with the program's reader into
// the bench's page, which expectPageShows then compares pel by pel. The last test goes the other
// way, saving a range of the page and comparing it with what the tools decode. A set bit is white
// on the page but black in a PBM.
constexpr int kWidth = 1901;  // odd, and wide enough for the extended make-up codes
constexpr int kHeight = 57;
// 1901 pels take 238 bytes: 237 full ones hold 1896 pels, and the last holds five, with its three
// low bits as padding.
constexpr std::size_t kRowBytes = (kWidth + 7) / 8;

// Rows of long runs (white runs of 1,800 pels and more), short runs and noise, in the page's
// sense (a set bit is white).
std::vector<Bytes> peerPicture() {
    // The standard fixes the numbers mt19937 gives for a seed, and they are reduced with % instead
    // of a library distribution, so the picture is the same with every standard library.
    std::mt19937 random(20240611);
    std::vector<Bytes> rows;
    for (int y = 0; y < kHeight; ++y) {
        Bytes row(kRowBytes, 0);
        std::vector<bool> white(kWidth, false);
        if (y % 5 == 1) {
            for (int x = 0; x < kWidth; ++x)
                white[static_cast<std::size_t>(x)] = (random() & 1) != 0;
        } else {
            bool colour = y % 2 == 0;
            int x = 0;
            // Every fifth row opens with 1800 + y white pels; the largest such y is 55, giving
            // 1855, which stays inside the 1901 pels. The runs after it start black, so the long
            // run is not lengthened.
            if (y % 5 == 0) {
                for (; x < 1800 + y; ++x) white[static_cast<std::size_t>(x)] = true;
                colour = false;
            }
            while (x < kWidth) {
                const int run = 1 + static_cast<int>(random() % 130);
                for (int i = 0; i < run && x < kWidth; ++i, ++x)
                    white[static_cast<std::size_t>(x)] = colour;
                colour = !colour;
            }
        }
        // Packs the pels with the leftmost in the top bit: pel 10 goes to byte 1 as 0x80 >> 2 =
        // 0x20. The padding bits stay 0.
        for (int x = 0; x < kWidth; ++x) {
            if (white[static_cast<std::size_t>(x)])
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> x % 8);
        }
        rows.push_back(row);
    }
    return rows;
}

// Turns page bits into PBM or WhiteIsZero bits, working on its own copy, so the caller's row keeps
// its sense. The padding bits flip too and become 1, which does not matter because the width is
// stated.
Bytes inverted(Bytes row) {
    for (auto& b : row) b = static_cast<std::uint8_t>(~b);
    return row;
}

const FormatEntry& tiffEntry() {
    static const FormatEntry entry = test::entryWith(FormatId::Tiff, tiffReadHeader,
                                                     tiffWriteHeader, tiffReadBody, tiffWriteBody);
    return entry;
}

class TiffPeer : public ::testing::Test {
protected:
    // GoogleTest constructs the fixture anew for each test, so each one has its own bench and a
    // fresh SRC.PBM. bench is declared before picture and is ready when path() is called here.
    TiffPeer()
        : bench(test::TestSystemOptions{3, std::nullopt, 256, {}, false}), picture(peerPicture()) {
        // PBM stores 1 for black.
        Bytes pbm;
        for (const Bytes& row : picture) {
            const Bytes b = inverted(row);
            pbm.insert(pbm.end(), b.begin(), b.end());
        }
        test::writeBytes(path("SRC.PBM"),
                         "P4\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n",
                         pbm);
    }

    std::filesystem::path path(const std::string& name) const { return bench.hostPath(name); }

    // The file read through the program's reader; false is the header error.
    bool readOurs(const std::string& name) {
        // The page starts as a mixed pattern, so rows the reader fails to write do not pass for
        // the picture, nor do the rows of an earlier file.
        bench.fillPage(0xA5);
        return test::readWhole(bench, tiffEntry(), name);
    }

    // Every pel of the peer's picture against the page: white in the peer is a set page bit.
    void expectPageShows(const test::Pnm& peer) {
        ASSERT_EQ(peer.width, bench.system().codec.fileWidth);
        ASSERT_EQ(peer.height, bench.system().codec.fileRows);
        int wrong = 0;
        std::string first;
        for (int y = 0; y < peer.height; ++y) {
            const Bytes row = bench.pageRow(y);
            for (int x = 0; x < peer.width; ++x) {
                const bool set = (row[static_cast<std::size_t>(x / 8)] >> (7 - x % 8) & 1) != 0;
                // wrong++ is reached only for a differing pel, so first keeps the earliest one and
                // a badly read file gives a single message in place of thousands.
                if (set != peer.white(x, y) && wrong++ == 0) {
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "pels differ, the first at " << first;
    }

    // Runs the peer's command ({file} stands for the file, {ref} for the picture it decodes
    // to) and reads the file with the program, and compares the two.
    void expectReadAsPeerShows(const std::string& name, const std::string& peerCommand) {
        const std::string command = test::substitute(peerCommand, path(name), path("REF.PNM"));
        // A picture left by the variant before must not stand in for this one if the tool writes
        // nothing.
        std::filesystem::remove(path("REF.PNM"));
        // A failed ASSERT here returns from this helper only, so the calling loop still goes on
        // with its next variant.
        ASSERT_TRUE(test::runTool(command)) << command;
        const std::optional<test::Pnm> peer = test::readPnm(path("REF.PNM"));
        ASSERT_TRUE(peer.has_value()) << command;
        ASSERT_TRUE(readOurs(name)) << "header error";
        expectPageShows(*peer);
    }

    CodecBench bench;
    std::vector<Bytes> picture;
};

// Returns the first tool that is not found, or nothing when all are there. The tests rely on that
// when they dereference findTool's result afterwards without a check.
std::optional<std::string> missing(std::initializer_list<const char*> tools) {
    for (const char* tool : tools) {
        if (!test::findTool(tool)) return std::string(tool);
    }
    return std::nullopt;
}

TEST_F(TiffPeer, ImageMagickFilesReadAsImageMagickShowsThem) {
    if (const auto tool = missing({"convert"}))
        GTEST_SKIP() << *tool << " (ImageMagick) is not installed";
    const std::string convert = *test::findTool("convert");
    // With 7 rows a strip the 57 rows make eight full strips and a last one of a single row, so a
    // short strip is read too; 3 rows a strip divide them evenly into 19.
    const char* variants[] = {
        "-compress none -define tiff:endian=msb",
        "-compress none -define tiff:endian=lsb",
        "-compress none -define tiff:rows-per-strip=7",
        "-compress none -define tiff:fill-order=lsb",
        "-compress RLE -define tiff:endian=msb",
        "-compress RLE -define tiff:rows-per-strip=5 -define tiff:endian=lsb",
        "-compress LZW -define tiff:endian=msb",
        "-compress LZW -define tiff:rows-per-strip=3",
        "-compress Fax",
        "-compress Fax -define tiff:rows-per-strip=10 -define tiff:endian=msb",
        "-compress Group4",
        "-compress Group4 -define tiff:rows-per-strip=9 -define tiff:endian=msb",
        "-compress Group4 -define tiff:fill-order=lsb",
    };
    for (const char* options : variants) {
        SCOPED_TRACE(options);
        std::filesystem::remove(path("IM.TIF"));
        ASSERT_TRUE(test::runTool(convert + " " + quoted(path("SRC.PBM")) + " " + options + " " +
                                  quoted(path("IM.TIF"))));
        expectReadAsPeerShows("IM.TIF", convert + " {file} pbm:{ref}");
    }
}

TEST_F(TiffPeer, LibtiffFilesReadAsLibtiffShowsThem) {
    if (const auto tool = missing({"tiffcp", "tifftopnm"}))
        GTEST_SKIP() << *tool << " is not installed";
    // tiffcp recodes a plain WhiteIsZero file of the picture.
    Bytes plain;
    for (const Bytes& row : picture) {
        const Bytes b = inverted(row);
        plain.insert(plain.end(), b.begin(), b.end());
    }
    // The whole picture goes in as one uncompressed strip. Tag 262 is PhotometricInterpretation,
    // and the 0 given to it below says that a 0 bit is white, which matches the inverted rows.
    test::TiffFile base = test::bilevelTiff(kWidth, kHeight, 1, {plain});
    base.add(262, test::kTiffShort, {0});
    bench.writeFile("BASE.TIF", base.bytes());
    const std::string tiffcp = *test::findTool("tiffcp");
    const std::string tifftopnm = *test::findTool("tifftopnm");
    const char* variants[] = {
        "-c none",
        "-c none -B",
        "-c packbits",
        "-c packbits -r 4 -B",
        "-c g3:1d",
        "-c g3:1d:fill",
        "-c g3:1d -f lsb2msb",
        "-c g3:1d:fill -r 8 -B",
        "-c lzw",
        "-c lzw -r 9 -B",
        "-c none -f lsb2msb -r 1",
        "-c g3:2d",
        "-c g3:2d:fill",
        "-c g3:2d -f lsb2msb -r 11",
        "-c g4",
        "-c g4 -r 8 -B",
        "-c g4 -f lsb2msb",
    };
    for (const char* options : variants) {
        SCOPED_TRACE(options);
        std::filesystem::remove(path("CP.TIF"));
        ASSERT_TRUE(test::runTool(tiffcp + " " + options + " " + quoted(path("BASE.TIF")) + " " +
                                  quoted(path("CP.TIF"))));
        expectReadAsPeerShows("CP.TIF", tifftopnm + " {file} > {ref}");
    }
    // Deflate is a compression the reader has to turn down at the header. tiffcp must succeed
    // first, so the refusal is not that of a missing file.
    for (const char* refused : {"-c zip"}) {
        SCOPED_TRACE(refused);
        std::filesystem::remove(path("NO.TIF"));
        ASSERT_TRUE(test::runTool(tiffcp + " " + refused + " " + quoted(path("BASE.TIF")) + " " +
                                  quoted(path("NO.TIF"))));
        EXPECT_FALSE(readOurs("NO.TIF"));
    }
}

TEST_F(TiffPeer, NetpbmFilesReadAsNetpbmShowsThem) {
    if (const auto tool = missing({"pamtotiff", "tifftopnm"}))
        GTEST_SKIP() << *tool << " (netpbm) is not installed";
    const std::string pamtotiff = *test::findTool("pamtotiff");
    const std::string tifftopnm = *test::findTool("tifftopnm");
    // -miniswhite and -minisblack store the same picture with opposite bit senses, so the reader
    // has to follow the file's photometric tag to match in both.
    const char* variants[] = {
        "-none",
        "-none -minisblack",
        "-packbits",
        "-packbits -miniswhite",
        "-lzw",
        "-g3",
        "-g3 -fill",
        "-g3 -lsb2msb",
        "-g3 -rowsperstrip 6",
        "-none -lsb2msb -rowsperstrip 13",
        "-g4",
        "-g4 -minisblack",
        "-g4 -lsb2msb -rowsperstrip 10",
        "-g3 -2d",
        "-g3 -2d -fill -rowsperstrip 7",
    };
    for (const char* options : variants) {
        SCOPED_TRACE(options);
        std::filesystem::remove(path("NP.TIF"));
        ASSERT_TRUE(test::runTool(pamtotiff + " " + options + " " + quoted(path("SRC.PBM")) +
                                  " > " + quoted(path("NP.TIF"))));
        expectReadAsPeerShows("NP.TIF", tifftopnm + " {file} > {ref}");
    }
}

TEST_F(TiffPeer, Pbmtog3CodeInATiffReadsAsG3topbmShowsIt) {
    if (const auto tool = missing({"pbmtog3", "g3topbm"}))
        GTEST_SKIP() << *tool << " (netpbm) is not installed";
    const std::string pbmtog3 = *test::findTool("pbmtog3");
    const std::string g3topbm = *test::findTool("g3topbm");
    struct Case {
        const char* options;
        std::uint32_t t4Options;
        bool reversed;
    };
    // Tag 292 is T4Options, where the value 4 says that fill bits align the EOLs to bytes, as
    // -align8 makes them. -reversebits puts the first code bit in the lowest bit of a byte, which
    // tag 266 (FillOrder) states as 2.
    for (const Case& c : {Case{"", 0, false}, Case{"-align8", 4, false},
                          Case{"-reversebits", 0, true}, Case{"-align8 -reversebits", 4, true}}) {
        SCOPED_TRACE(c.options);
        const std::string raw = quoted(path("RAW.G3"));
        ASSERT_TRUE(test::runTool(pbmtog3 + " -nofixedwidth " + c.options + " " +
                                  quoted(path("SRC.PBM")) + " > " + raw));
        test::TiffFile f = test::bilevelTiff(kWidth, kHeight, 3, {bench.readFile("RAW.G3")});
        f.add(262, test::kTiffShort, {0}).add(292, test::kTiffLong, {c.t4Options});
        if (c.reversed) f.add(266, test::kTiffShort, {2});
        bench.writeFile("G3.TIF", f.bytes());
        // The command has no {file}: g3topbm decodes the raw code, while the program reads the
        // same bytes wrapped in G3.TIF.
        expectReadAsPeerShows("G3.TIF",
                              g3topbm + (c.reversed ? " -reversebits " : " ") + raw + " > {ref}");
    }
}

TEST_F(TiffPeer, ByteAlignedRowsWithoutEolReadAsLibtiffShowsThem) {
    // Compression 2 as fax programs store it, in strips of 20 rows. No tool here writes it, so
    // the code comes from the program's own coder; libtiff reads it.
    if (const auto tool = missing({"tifftopnm"}))
        GTEST_SKIP() << *tool << " (netpbm) is not installed";
    coding::G3EncoderOptions o;
    o.widthPels = kWidth;
    coding::G3Encoder encoder(o);
    Bytes out(coding::G3Encoder::rowBound(kWidth));
    std::vector<Bytes> strips;
    // The 57 rows make strips of 20, 20 and 17 rows; std::min stops the last at the picture's end.
    for (int first = 0; first < kHeight; first += 20) {
        Bytes strip;
        for (int y = first; y < std::min(kHeight, first + 20); ++y) {
            // encodeRow gives the number of bytes it put in out, so each row starts on a byte
            // boundary in the strip. A row that fails to encode adds nothing and shows up in the
            // comparison.
            const auto n = encoder.encodeRow(picture[static_cast<std::size_t>(y)], out);
            strip.insert(strip.end(), out.begin(),
                         out.begin() + static_cast<std::ptrdiff_t>(n.value_or(0)));
        }
        strips.push_back(strip);
    }
    test::TiffFile f = test::bilevelTiff(kWidth, kHeight, 2, strips, 20);
    f.add(262, test::kTiffShort, {0});  // tifftopnm refuses a file without it
    bench.writeFile("RLE.TIF", f.bytes());
    expectReadAsPeerShows("RLE.TIF", *test::findTool("tifftopnm") + " {file} > {ref}");
}

TEST_F(TiffPeer, FourBitGreyReadsAsImageMagickShowsIt) {
    if (const auto tool = missing({"convert"}))
        GTEST_SKIP() << *tool << " (ImageMagick) is not installed";
    const std::string convert = *test::findTool("convert");
    constexpr int kGreyWidth = 45;
    constexpr int kGreyHeight = 9;
    Bytes grey;
    for (int y = 0; y < kGreyHeight; ++y) {
        for (int x = 0; x < kGreyWidth; ++x)
            grey.push_back(static_cast<std::uint8_t>((x + 3 * y + x * y) % 16));
    }
    // This header repeats kGreyWidth, kGreyHeight and the top level 15 as text, so it has to
    // change with them.
    test::writeBytes(path("GREY.PGM"), "P5\n45 9\n15\n", grey);
    for (const char* options :
         {"-compress none", "-compress RLE", "-compress LZW -define tiff:endian=msb"}) {
        SCOPED_TRACE(options);
        std::filesystem::remove(path("G4B.TIF"));
        std::filesystem::remove(path("REF.PNM"));
        ASSERT_TRUE(test::runTool(convert + " " + quoted(path("GREY.PGM")) + " -depth 4 " +
                                  options + " " + quoted(path("G4B.TIF"))));
        ASSERT_TRUE(test::runTool(convert + " " + quoted(path("G4B.TIF")) +
                                  " pgm:" + quoted(path("REF.PNM"))));
        const std::optional<test::Pnm> peer = test::readPnm(path("REF.PNM"));
        ASSERT_TRUE(peer.has_value());
        ASSERT_TRUE(readOurs("G4B.TIF"));
        // A grey pel becomes four page rows, one for each bit of its level, so 9 rows turn into
        // 36.
        ASSERT_EQ(bench.system().codec.fileRows, 4 * kGreyHeight);
        int wrong = 0;
        for (int y = 0; y < kGreyHeight; ++y) {
            for (int x = 0; x < kGreyWidth; ++x) {
                // Brings a sample of 0 to 255 back to a level of 0 to 15: level 7 is shown as 119,
                // and 119 * 15 / 255 is exactly 7.
                const unsigned level = peer->at(x, y)[0] * 15u / 255u;
                for (unsigned k = 0; k < 4; ++k) {
                    const Bytes row = bench.pageRow(4 * y + static_cast<int>(k));
                    const unsigned bit = row[static_cast<std::size_t>(x / 8)] >> (7 - x % 8) & 1;
                    // Row k of the four holds bit 3 - k, the highest first: level 7 (0111) leaves
                    // the pel clear in the first row and set in the other three.
                    if (bit != (level >> (3 - k) & 1)) ++wrong;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(TiffPeer, FilesWeWriteShowThePageInEveryPeer) {
    // Either tool alone is enough for this test, so the list holds those that are found and the
    // test skips only when it is empty.
    std::vector<std::pair<std::string, std::string>> peers;
    if (const auto tifftopnm = test::findTool("tifftopnm"))
        peers.emplace_back("tifftopnm", *tifftopnm + " {file} > {ref}");
    if (const auto convert = test::findTool("convert"))
        peers.emplace_back("convert", *convert + " {file} pbm:{ref}");
    if (peers.empty())
        GTEST_SKIP() << "neither tifftopnm (netpbm) nor convert (ImageMagick) is installed";
    for (std::size_t y = 0; y < picture.size(); ++y)
        bench.setPageRow(static_cast<int>(y), picture[y]);
    // 157 bytes wide from byte 3 (the right corner's byte has pels in the range), 50 rows.
    const RangeCorners range{3, 0, 2, 159, 1, 52};
    struct Writer {
        const char* what;
        FormatEntry entry;
    };
    for (const Writer& w :
         {Writer{"TIFF UNCOMP", tiffEntry()},
          Writer{"TIFF PACK", test::entryWith(FormatId::TiffPackBits, nullptr, tiffPackWriteHeader,
                                              nullptr, tiffPackWriteBody)}}) {
        SCOPED_TRACE(w.what);
        std::filesystem::remove(path("OURS.TIF"));
        ASSERT_TRUE(test::saveRange(bench, w.entry, "OURS.TIF", range));
        for (const auto& [name, command] : peers) {
            SCOPED_TRACE(name);
            const std::string c = test::substitute(command, path("OURS.TIF"), path("REF.PNM"));
            std::filesystem::remove(path("REF.PNM"));
            ASSERT_TRUE(test::runTool(c)) << c;
            const std::optional<test::Pnm> peer = test::readPnm(path("REF.PNM"));
            ASSERT_TRUE(peer.has_value());
            ASSERT_EQ(peer->width, 157 * 8);
            ASSERT_EQ(peer->height, 50);
            int wrong = 0;
            for (int y = 0; y < 50; ++y) {
                // The file's pel (0, 0) is the first pel of byte 3 in page row 2, so its pel 10 is
                // looked up in byte 3 + 1, bit 5.
                const Bytes row = bench.pageRow(2 + y);
                for (int x = 0; x < peer->width; ++x) {
                    const bool set =
                        (row[static_cast<std::size_t>(3 + x / 8)] >> (7 - x % 8) & 1) != 0;
                    if (set != peer->white(x, y)) ++wrong;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

}  // namespace
}  // namespace talven
