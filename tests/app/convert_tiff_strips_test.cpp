// Fax-coded TIFF strips decoded on worker threads: libtiff's and ImageMagick's files of many
// strips give, through any number of workers, the page the workbench's strip-after-strip reader
// gives (and the picture tifftopnm decodes), and damaged files the same page, warnings and
// status, through the workers where they take the file and the old reader where they do not.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/convert.h"
#include "peers/peer_support.h"
#include "support/scratch_dir.h"

namespace talven {
namespace {

using Scratch = test::ScratchDir;

// Runs of many lengths in both colours, changing from row to row, with a few white rows.
bool black(int x, int y) {
    // Rows 3, 32, 61, 90 and 119 are all white, so a 120-row picture ends in a white row.
    if (y % 29 == 3) return false;
    return ((x / 7 + y / 5) % 3 == 0) != ((x * x + 3 * y * y) % 97 < 20 + y % 13);
}

// Builds a raw PBM: each row is packed eight pixels to a byte, leftmost pixel in the highest bit,
// 1 for black, and padded to a whole byte. A width of 1901 takes 238 bytes a row, with 3 padding
// bits at the end.
std::string pbm(int width, int height) {
    std::string out = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    for (int y = 0; y < height; ++y) {
        for (int byte = 0; byte < (width + 7) / 8; ++byte) {
            std::uint8_t b = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = byte * 8 + bit;
                // The width test keeps the padding bits zero; black() would otherwise give values
                // for columns the picture does not have.
                if (x < width && black(x, y)) b |= static_cast<std::uint8_t>(0x80 >> bit);
            }
            out += static_cast<char>(b);
        }
    }
    return out;
}

struct Outcome {
    app::ConvertResult result;
    std::vector<std::string> warnings;
    std::string pbm;
};

// Converts one file and gathers all that can differ between readers: result, warnings in order,
// and page bytes. The output name carries the thread count, so runs with different counts keep
// separate files, while a repeat with the same count writes the same name again.
Outcome toPbm(const Scratch& s, const std::string& tif, unsigned threads) {
    app::ConvertOptions options;
    options.input = s.path(tif);
    options.output = s.path("out-" + std::to_string(threads) + ".pbm");
    // Zero asks for the old reader. The result's own stripThreads tells how many workers really
    // ran, which is what expectSameEveryWay checks.
    options.stripThreads = threads;
    Outcome o;
    app::ConvertReporter reporter;
    // The warnings go straight into the Outcome by reference, so o has to be declared before the
    // reporter and outlive the conversion.
    reporter.warning = [&o](const std::string& w) { o.warnings.push_back(w); };
    o.result = app::convertPicture(options, reporter);
    o.pbm = s.read("out-" + std::to_string(threads) + ".pbm");
    return o;
}

// The file through the old reader and through 1, 2 and 7 workers (at most one a strip): the same
// in every way. When `parallel`, the workers must have read it; else the old reader.
void expectSameEveryWay(const Scratch& s, const std::string& tif, bool parallel) {
    // The old reader's outcome is the reference for all the runs below, including its error and
    // warnings, so a file that fails has to fail alike everywhere.
    const Outcome old = toPbm(s, tif, 0);
    EXPECT_EQ(old.result.stripThreads, 0u);
    for (const unsigned threads : {1u, 2u, 7u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const Outcome o = toPbm(s, tif, threads);
        // Every such file has two strips or more; no more workers start than it has strips.
        if (parallel && threads > 2) {
            // With 7 asked for, the number depends on the file: 200 rows at 100 a strip make two
            // strips, so only 2 workers may start. The lower bound still proves that the work was
            // shared.
            EXPECT_GE(o.result.stripThreads, 2u);
            EXPECT_LE(o.result.stripThreads, threads);
        } else {
            // One or two workers never exceed the strips of a parallel file, so the number is
            // exact. For a file the workers refuse it must be 0, even though threads were asked
            // for.
            EXPECT_EQ(o.result.stripThreads, parallel ? threads : 0u);
        }
        EXPECT_EQ(o.result.error, old.result.error);
        EXPECT_EQ(o.result.incomplete, old.result.incomplete);
        EXPECT_EQ(o.warnings, old.warnings);
        // Compared as a bool so that a failure prints the short message and not two binary pages.
        EXPECT_TRUE(o.pbm == old.pbm) << "the pages differ";
    }
}

// One strip: the picture as a TIFF that tiffcp can recompress.
void writeSource(const Scratch& s, int width, int height) {
    s.write("in.pbm", pbm(width, height));
    app::ConvertOptions options;
    options.input = s.path("in.pbm");
    options.output = s.path("source.tif");
    options.to = "TIFF UNCOMP";
    // ASSERT_EQ needs a function returning void, and on failure it leaves this helper only, not
    // the test that called it.
    ASSERT_EQ(app::convertPicture(options).error, std::nullopt);
}

TEST(ConvertTiffStrips, PeersFilesGiveTheOldReadersPageOnAnyNumberOfThreads) {
    const auto tiffcp = test::findTool("tiffcp");
    const auto tifftopnm = test::findTool("tifftopnm");
    if (!tiffcp || !tifftopnm) GTEST_SKIP() << "libtiff's tools or netpbm are not installed";
    struct Case {
        const char* name;
        int width;
        int height;
        // Placed between the tool's name and the two file names, so a case can set byte order, bit
        // order, compression and rows per strip.
        std::vector<std::string> tiffcpArguments;
    };
    // Each case gives at least two strips, as expectSameEveryWay needs when parallel is true.
    // Several leave a short last strip: 120 rows at 37 a strip make strips of 37, 37, 37 and 9
    // rows. Widths 1901 and 777 end inside a byte.
    const std::vector<Case> cases = {
        {"G4, 8 rows a strip", 1901, 120, {"-c", "g4", "-r", "8"}},
        {"G4, a row a strip", 640, 40, {"-c", "g4", "-r", "1"}},
        {"G4, big-endian, 37 rows", 1901, 120, {"-B", "-c", "g4", "-r", "37"}},
        {"G4, least significant bit first", 1000, 90, {"-f", "lsb2msb", "-c", "g4", "-r", "8"}},
        {"G4, 8192 wide", 8192, 24, {"-c", "g4", "-r", "8"}},
        {"G3 1-D", 1901, 120, {"-c", "g3", "-r", "16"}},
        {"G3 1-D, strips longer than a read", 1901, 200, {"-c", "g3", "-r", "100"}},
        {"G3 1-D with fill bits", 777, 60, {"-c", "g3:fill", "-r", "8"}},
        {"G3 2-D", 1901, 120, {"-c", "g3:2d", "-r", "8"}},
        {"G3 2-D with fill bits", 1901, 120, {"-c", "g3:2d:fill", "-r", "5"}},
        {"G3 2-D, least significant bit first, big-endian",
         1024,
         64,
         {"-B", "-f", "lsb2msb", "-c", "g3:2d", "-r", "16"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch s;
        writeSource(s, c.width, c.height);
        std::vector<std::string> argv = {*tiffcp};
        argv.insert(argv.end(), c.tiffcpArguments.begin(), c.tiffcpArguments.end());
        argv.insert(argv.end(), {s.path("source.tif"), s.path("fax.tif")});
        const auto made = test::runProgram(argv);
        ASSERT_EQ(made.exitCode, 0) << made.err;

        expectSameEveryWay(s, "fax.tif", true);
        // Agreement with the old reader would not show a mistake both readers share, so the page
        // is also held against an independent decoder. One thread count is enough here, since the
        // pages of the others were just found equal.
        const auto ours = test::parsePnm(toPbm(s, "fax.tif", 2).pbm);
        const auto peer = test::runProgram({*tifftopnm, s.path("fax.tif")});
        ASSERT_EQ(peer.exitCode, 0) << peer.err;
        const auto theirs = test::parsePnm(peer.out);
        ASSERT_TRUE(ours && theirs);
        EXPECT_EQ(ours->width, c.width);
        EXPECT_EQ(ours->height, c.height);
        EXPECT_TRUE(ours->white == theirs->white) << "not tifftopnm's picture";
    }
}

// The strip tables of a little-endian TIFF, to be damaged in place.
class StripTables {
public:
    // Walks the first directory, whose position is in bytes 4 to 7: a 2-byte entry count, then
    // 12-byte entries of tag, type, count and value. It keeps where the two tables lie, not their
    // contents. The string must hold a well-formed little-endian file, outlive this object and
    // keep its layout, as nothing here checks bounds.
    explicit StripTables(std::string& file) : file_(file) {
        const std::uint32_t ifd = u32(4);
        const std::uint16_t entries = u16(ifd);
        for (std::uint32_t e = 0; e < entries; ++e) {
            const std::uint32_t at = ifd + 2 + 12 * e;
            const std::uint16_t tag = u16(at);
            if (tag != 273 && tag != 279) continue;
            Table& t = tag == 273 ? offsets_ : counts_;
            // Type 3 is TIFF's 2-byte SHORT; other types are taken as 4-byte values.
            t.fieldBytes = u16(at + 2) == 3 ? 2 : 4;
            t.count = u32(at + 4);
            // TIFF stores values that fit in 4 bytes inside the entry itself, and otherwise stores
            // their position there. Two SHORT counts are read at the entry's byte 8, while 15 of
            // them take 30 bytes and lie elsewhere in the file.
            t.at = t.count * t.fieldBytes <= 4 ? at + 8 : u32(at + 8);
        }
    }
    std::uint32_t strips() const { return offsets_.count; }
    std::uint32_t offset(std::uint32_t i) const { return get(offsets_, i); }
    std::uint32_t count(std::uint32_t i) const { return get(counts_, i); }
    void setOffset(std::uint32_t i, std::uint32_t v) { set(offsets_, i, v); }
    void setCount(std::uint32_t i, std::uint32_t v) { set(counts_, i, v); }

private:
    struct Table {
        std::uint32_t at = 0;
        std::uint32_t count = 0;
        std::uint32_t fieldBytes = 4;
    };
    std::uint16_t u16(std::uint32_t at) const {
        // The casts to uint8_t matter where char is signed: a byte of 0xFF would otherwise widen
        // to -1 and set all the high bits.
        return static_cast<std::uint16_t>(static_cast<std::uint8_t>(file_[at]) |
                                          static_cast<std::uint8_t>(file_[at + 1]) << 8);
    }
    std::uint32_t u32(std::uint32_t at) const {
        return u16(at) | static_cast<std::uint32_t>(u16(at + 2)) << 16;
    }
    std::uint32_t get(const Table& t, std::uint32_t i) const {
        return t.fieldBytes == 2 ? u16(t.at + 2 * i) : u32(t.at + 4 * i);
    }
    // Writes low byte first and only as many bytes as the field has, so neighbouring entries stay
    // intact. In a 2-byte table the upper half of the value is dropped: 70000 would be stored as
    // 4464.
    void set(const Table& t, std::uint32_t i, std::uint32_t v) {
        for (std::uint32_t b = 0; b < t.fieldBytes; ++b) {
            file_[t.at + t.fieldBytes * i + b] = static_cast<char>(v >> (8 * b));
        }
    }
    // A reference, so that edits land in the caller's string; the test must still write that
    // string back to disk.
    std::string& file_;
    Table offsets_;
    Table counts_;
};

// ImageMagick writes its Group 4 pictures in one strip whatever it is asked: that strip goes to
// the old reader.
TEST(ConvertTiffStrips, ImageMagicksGroup4FilesGiveTheOldReadersPage) {
    const auto magick = test::findTool("convert");
    if (!magick) GTEST_SKIP() << "ImageMagick is not installed";
    Scratch s;
    s.write("in.pbm", pbm(1901, 100));
    const auto made =
        test::runProgram({*magick, s.path("in.pbm"), "-define", "tiff:rows-per-strip=8",
                          "-compress", "Group4", s.path("fax.tif")});
    if (made.exitCode != 0) GTEST_SKIP() << "ImageMagick writes no Group 4 here: " << made.err;
    std::string file = s.read("fax.tif");
    // StripTables reads little-endian files only, and "II" is TIFF's mark for them.
    ASSERT_EQ(file.substr(0, 2), "II");
    const StripTables tables(file);
    // The expectation follows the file as written: with one strip the old reader must take it,
    // with more the workers must.
    expectSameEveryWay(s, "fax.tif", tables.strips() > 1);
}

TEST(ConvertTiffStrips, DamagedFilesGiveTheOldReadersPageWarningsAndStatus) {
    const auto tiffcp = test::findTool("tiffcp");
    if (!tiffcp) GTEST_SKIP() << "libtiff's tiffcp is not installed";
    struct Case {
        const char* name;
        const char* compression;
        bool parallel;  // the workers take the damaged file
        // A plain function pointer, which the lambdas below convert to because they capture
        // nothing.
        void (*damage)(std::string& file, StripTables& t);
    };
    // The cases marked false have tables that are wrong in themselves: a strip reaching past the
    // file's end or a count of zero. In the others the strips stay inside the file and the trouble
    // lies in the coded data.
    const std::vector<Case> cases = {
        {"a strip's offset past the file's end", "g4", false,
         [](std::string& f, StripTables& t) {
             t.setOffset(5, static_cast<std::uint32_t>(f.size()) + 100);
         }},
        {"the last count past the file's end", "g4", false,
         [](std::string& f, StripTables& t) {
             const std::uint32_t last = t.strips() - 1;
             // The file's size less the strip's offset is the largest count that still fits, so
             // one more passes the end by a single byte. With a size of 5000 and an offset of
             // 4900, 100 fits and 101 is written.
             t.setCount(last, static_cast<std::uint32_t>(f.size()) - t.offset(last) + 1);
         }},
        {"a count not known", "g3:2d", false,
         [](std::string&, StripTables& t) { t.setCount(3, 0); }},
        {"a strip's count cut to a third", "g4", true,
         [](std::string&, StripTables& t) { t.setCount(7, t.count(7) / 3); }},
        {"a 1-D strip's count cut to a third", "g3", true,
         [](std::string&, StripTables& t) { t.setCount(4, t.count(4) / 3); }},
        {"a count that takes in the next strip", "g4", true,
         [](std::string&, StripTables& t) { t.setCount(7, t.count(7) + t.count(8)); }},
        {"a strip of codes that match nothing", "g3:2d", true,
         [](std::string& f, StripTables& t) {
             // The strip's first two bytes stay as they were. Every fax code contains a 1 bit, so
             // zeros up to the strip's end never complete one.
             for (std::uint32_t i = 2; i < t.count(10); ++i) f[t.offset(10) + i] = '\0';
         }},
        {"a Group 4 strip of noise", "g4", true,
         [](std::string& f, StripTables& t) {
             for (std::uint32_t i = 0; i < t.count(6); ++i) {
                 // A fixed formula makes the noise the same on each run. The bytes start 13, 110,
                 // 207, 48 and, as 97 is odd, go through all 256 values before repeating.
                 f[t.offset(6) + i] = static_cast<char>(i * 97 + 13);
             }
         }},
        {"two strips at the same offset", "g4", true,
         [](std::string&, StripTables& t) {
             // Offset and count are copied together, so strip 9 decodes exactly the bytes of strip
             // 2, and two workers may read the same part of the file.
             t.setOffset(9, t.offset(2));
             t.setCount(9, t.count(2));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch s;
        writeSource(s, 1901, 120);
        const auto made = test::runProgram(
            {*tiffcp, "-c", c.compression, "-r", "8", s.path("source.tif"), s.path("fax.tif")});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        std::string file = s.read("fax.tif");
        ASSERT_EQ(file.substr(0, 2), "II");
        StripTables tables(file);
        // 120 rows at 8 a strip. The cases name strips by fixed index, up to 10, and rely on this.
        ASSERT_EQ(tables.strips(), 15u);
        // Changes only the string in memory, without altering its length, so the table positions
        // found above stay valid.
        c.damage(file, tables);
        s.write("fax.tif", file);
        expectSameEveryWay(s, "fax.tif", c.parallel);
    }
}

// A damaged strip ends the picture early through the workers as through the old reader: the
// rows after it are still placed, the warning counts them, and the result is incomplete.
TEST(ConvertTiffStrips, AStripCutShortIsAPictureThatEndedEarly) {
    const auto tiffcp = test::findTool("tiffcp");
    if (!tiffcp) GTEST_SKIP() << "libtiff's tiffcp is not installed";
    Scratch s;
    writeSource(s, 640, 64);
    const auto made =
        test::runProgram({*tiffcp, "-c", "g4", "-r", "8", s.path("source.tif"), s.path("fax.tif")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::string file = s.read("fax.tif");
    StripTables tables(file);
    // Strip 2 holds rows 16 to 23; two bytes are left of its codes, while the five strips after it
    // stay whole.
    tables.setCount(2, 2);
    s.write("fax.tif", file);
    const Outcome o = toPbm(s, "fax.tif", 3);
    // Exact, because 64 rows at 8 a strip make 8 strips, more than the 3 workers asked for.
    EXPECT_EQ(o.result.stripThreads, 3u);
    EXPECT_TRUE(o.result.incomplete);
    ASSERT_EQ(o.warnings.size(), 1u);
    EXPECT_NE(o.warnings[0].find("of 64 rows"), std::string::npos) << o.warnings[0];
    const auto page = test::parsePnm(o.pbm);
    ASSERT_TRUE(page.has_value());
    // The last strip's rows are the picture's.
    int wrong = 0;
    // Rows 56 to 63 are strip 7, the last of eight. Finding them in their place shows that the
    // damaged strip did not shift what follows.
    for (int y = 56; y < 64; ++y) {
        // The page's at() is true for white and black() is true for black, so equal values mean a
        // wrong pixel.
        for (int x = 0; x < 640; ++x) wrong += page->at(x, y) == black(x, y) ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace talven
