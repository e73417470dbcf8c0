/*
 * Drives the HP printer reader with small command streams and checks the page bytes it leaves. The
 * flow is the same throughout: the page is filled with 0x5A, a file is written to the bench, a
 * window is set, header and body are read, and the page is compared. The fill comes before the
 * read because a surviving 0x5A is the proof that a byte was not written. Expected rows are given
 * as printed dots and inverted for the page, where a dark pel is a 0 bit. The last test gets its
 * file from the LaserJet driver instead, so writer and reader are held against each other.
 */
#include "output/hp_printer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "files/format_registry.h"
#include "output/print_page.h"
#include "output/printer_drivers.h"
#include "output/strip_engine.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;
using namespace std::string_literals;

const FormatEntry& hpPrinter() {
    return formatEntry(FormatId::HpPrinter);
}

// Copies by the string's length, so zero bytes inside it reach the file. The string itself must
// already hold them: a literal with \x00 in it needs the s suffix, or it ends at its first zero.
Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Reads C:\NAME into the page's full rows from the top, down to the row after `rows`.
bool readRows(CodecBench& bench, const std::string& name, int rows) {
    System& s = bench.system();
    if (!bench.open(name)) return false;
    // The window is one row higher than the rows expected, so a surplus row would land on the page
    // and be noticed instead of being clipped.
    setWindowCorners(s.codec.window, test::rangeOf(0, 0, bench.page().rowBytes(), rows + 1));
    // The body is read only once the header is accepted, while the file is closed either way. A
    // false result therefore also covers a refused header, with nothing placed by the body.
    const bool accepted = readFileHeader(s, hpPrinter());
    if (accepted) readFileBody(s, hpPrinter());
    closeFile(s);
    return accepted;
}

// A raster row as the printer prints it (a set bit a dot), as the page holds it: each byte
// inverted, white (0xFF) to the end of the page row.
Bytes pageRowOf(const Bytes& dots, std::size_t rowBytes) {
    // Starting from white makes short rows come out right: dots {0xF0, 0x0F} give 0x0F, 0xF0, then
    // 0xFF to the end, and an empty row is all white.
    Bytes row(rowBytes, 0xFF);
    for (std::size_t i = 0; i < dots.size() && i < rowBytes; ++i) {
        row[i] = static_cast<std::uint8_t>(~dots[i]);
    }
    return row;
}

// Checks that the page's first rows are the raster rows, and the row after them untouched.
void expectRows(CodecBench& bench, const std::vector<Bytes>& dots) {
    const std::size_t rowBytes = bench.page().rowBytes();
    for (std::size_t r = 0; r < dots.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        const Bytes got = bench.pageRow(static_cast<int>(r));
        const Bytes want = pageRowOf(dots[r], rowBytes);
        for (std::size_t x = 0; x < rowBytes; ++x) {
            if (got[x] == want[x]) continue;
            // One report per row is enough; the break keeps a shifted row from listing all its
            // later bytes.
            ADD_FAILURE() << "byte " << x << " is " << int(got[x]) << ", not " << int(want[x]);
            break;
        }
    }
    // Relies on the caller having filled the page with 0x5A and on readRows having left this row
    // inside the window.
    EXPECT_EQ(bench.pageRow(static_cast<int>(dots.size())), Bytes(rowBytes, 0x5A))
        << "a row past the raster rows was written";
}

// The rows are in printer polarity and may be shorter than the page row; {} stands for a white
// row.
struct RowsCase {
    const char* what;
    std::string file;
    std::vector<Bytes> dots;  // the raster rows the file prints, top first
};

TEST(HpPrinterReader, ReadsTheRasterRowsOfEachCompression) {
    const std::string esc = "\x1b*b";
    // The literal is split after \x1b because E is a hex digit and would otherwise be taken into
    // the escape.
    const std::string preamble =
        "\x1b"
        "E\x1b*t300R\x1b*r1A";
    // In the delta case a command byte holds the count less one in its top three bits and the
    // offset in its low five. 0x20 puts 11 22 at byte 0, and 0x02 adds 99 at byte 2. The 0W row
    // repeats its seed. Then 0x21 puts AA BB at byte 1, and 0x01 skips byte 3, which turns from 99
    // to 00 only because AA BB
    const RowsCase cases[] = {
        {"plain rows", preamble + esc + "2W\xF0\x0F" + esc + "1W\x80", {{0xF0, 0x0F}, {0x80}}},
        {"a mode 0 command before each row is skipped",
         esc + "0M" + esc + "2W\x12\x34" + esc + "0M" + esc + "1W\x56",
         {{0x12, 0x34}, {0x56}}},
        {"a count of 0 prints a white row", esc + "0W" + esc + "1W\x0F", {{}, {0x0F}}},
        {"other commands are skipped",
         esc + "1W\x01" + esc + "7X\x1b*rB" + esc + "1W\x02",
         {{0x01}, {0x02}}},
        {"a leading zero in the count", esc + "0003W\xAA\xBB\xCC", {{0xAA, 0xBB, 0xCC}}},
        {"run-length pairs",
         esc + "1M" + esc + "4W\x02\xAA\x00\x0F"s + esc + "3W\x01\x33\x44",
         {{0xAA, 0xAA, 0xAA, 0x0F}, {0x33, 0x33}}},
        {"PackBits repeats and literals",
         esc + "2M" + esc + "5W\xFE\x55\x01\x12\x34" + esc + "3W\x80\x00\xC3"s,
         {{0x55, 0x55, 0x55, 0x12, 0x34}, {0xC3}}},
        {"PackBits: a count of 0 is a white row",
         esc + "2M" + esc + "0W" + esc + "2W\x00\x81"s,
         {{}, {0x81}}},
        {"delta rows on their seed row",
         esc + "3M" + esc + "3W\x20\x11\x22" + esc + "2W\x02\x99" + esc + "0W" + esc +
             "5W\x21\xAA\xBB\x01\xCC",
         {{0x11, 0x22}, {0x11, 0x22, 0x99}, {0x11, 0x22, 0x99}, {0x11, 0xAA, 0xBB, 0x00, 0xCC}}},
        {"a delta offset of 31 goes on in the next bytes",
         esc + "3M" + esc + "3W\x1F\x01\x77" + esc + "4W\x1F\xFF\x00\x66"s,
         {Bytes(32, 0x00), Bytes(32, 0x00)}},
        {"a y skip is white rows and clears the seed row",
         esc + "3M" + esc + "2W\x00\x0F"s + esc + "2Y" + esc + "2W\x01\xF0",
         {{0x0F}, {}, {}, {0x00, 0xF0}}},
        {"joined parameters",
         esc + "2m3W\x01\x12\x34" + esc + "1y0m1W\x77",
         {{0x12, 0x34}, {}, {0x77}}},
        {"an unknown mode ends the read", esc + "1W\xFF" + esc + "5M" + esc + "1W\xFF", {{0xFF}}},
        {"a count with no digit ends the read",
         esc + "1W\x01" + esc + "W" + esc + "1W\x02",
         {{0x01}}},
    };
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy, since the table is const. The label is also a key here: without 31 in it, that
        // case would lack its 0x77 byte and fail.
        std::vector<Bytes> dots = c.dots;
        // The two offset-31 rows: 0x77 at byte 31 + 1, then 0x66 at 31 + 255 + 0, past the
        // page's 128 bytes, so the second row is its seed row, the first again.
        if (std::string(c.what).find("31") != std::string::npos) {
            dots[0].push_back(0x77);
            dots[1].push_back(0x77);
        }
        CodecBench bench;
        bench.fillPage(0x5A);
        bench.writeFile("T.PRN", bytesOf(c.file));
        ASSERT_TRUE(readRows(bench, "T.PRN", static_cast<int>(dots.size())));
        // The width reported is the page's, even for files whose rows hold a single byte.
        EXPECT_EQ(bench.system().codec.fileRowBytes, bench.page().rowBytes());
        expectRows(bench, dots);
    }
}

TEST(HpPrinterReader, RefusesAnEmptyFileAndReadsAFileWithoutRowsAsNothing) {
    // One bench and one fill serve both reads, so the last check also shows that the refused file
    // wrote nothing.
    CodecBench bench;
    bench.fillPage(0x5A);
    bench.writeFile("E.PRN", {});
    EXPECT_FALSE(readRows(bench, "E.PRN", 4));
    bench.writeFile("N.PRN", bytesOf("\x1b"
                                     "E\x1b*t75R\x1b*r1A\x1b*rB\f"));
    EXPECT_TRUE(readRows(bench, "N.PRN", 4));
    EXPECT_EQ(bench.pageRow(0), Bytes(bench.page().rowBytes(), 0x5A));
}

// Rows as wide as the file says, but only the page's row is placed.
TEST(HpPrinterReader, DropsTheBytesPastThePageRow) {
    // Each mode encodes the same 300 bytes, of which the page row takes 128.
    for (const int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        CodecBench bench;
        bench.fillPage(0x5A);
        const Bytes row = test::streamBytes(300, 17);
        std::string data(row.begin(), row.end());
        if (mode == 1) {
            data.clear();
            // A count byte of 0 means one copy, so each byte becomes a pair and the row takes 600
            // bytes.
            for (const std::uint8_t b : row) data += std::string{'\0', static_cast<char>(b)};
        } else if (mode == 2) {
            // PackBits literals carry their length less one: 0x7F takes 128 bytes twice, and 0x2B
            // (43) takes the last 44, 303 bytes in all.
            data = std::string(1, '\x7F') + data.substr(0, 128) + '\x7F' + data.substr(128, 128) +
                   '\x2B' + data.substr(256);
        }
        const std::string raster = "\x1b*b" + std::to_string(data.size()) + "W" + data;
        // The row is sent twice because the second one comes out right only if the first one's
        // surplus bytes were consumed and not read as commands.
        bench.writeFile("W.PRN", bytesOf("\x1b*b" + std::to_string(mode) + "M" + raster + raster));
        ASSERT_TRUE(readRows(bench, "W.PRN", 2));
        const Bytes first(row.begin(), row.begin() + 128);
        expectRows(bench, {first, first});
    }
}

// Files that lie: what is placed stays inside the range, whatever the counts say.
TEST(HpPrinterReader, LyingFilesStayInsideTheRange) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<int> dark;  // for each range row written, its dark bytes; the rest white
    };
    const std::string dark200(200, '\xFF');
    // The range is 4 bytes by 3 rows, which caps the numbers. A run-length pair FF FF asks for 256
    // dark bytes and gives 4. PackBits 7F FF promises 128 literals but has one, so one byte is
    // dark. The skip of 9999 rows whitens all 3 rows and leaves no place for the row after it.
    const Case cases[] = {
        {"a count past the end", "\x1b*b50W\xFF\xFF\xFF", {3}},
        {"a huge count", "\x1b*b9999W" + dark200, {4}},
        {"five digits are no count", "\x1b*b10000W" + dark200, {}},
        {"a huge y skip", "\x1b*b9999Y\x1b*b4W\xFF\xFF\xFF\xFF", {0, 0, 0}},
        {"run-length counts past the row", "\x1b*b1M\x1b*b4W\xFF\xFF\xFF\xFF", {4}},
        {"PackBits past its data", "\x1b*b2M\x1b*b2W\x7F\xFF\x1b*b2W\x7F\xFF", {1, 1}},
        {"delta offsets far past the row",
         "\x1b*b3M\x1b*b6W\x1F\xFF\xFF\xFF\xFF\xFF\x1b*b2W\x60\xFF",
         {0, 1}},
        {"more rows than the range",
         "\x1b*b1W\xFF\x1b*b1W\xFF\x1b*b1W\xFF\x1b*b1W\xFF\x1b*b1W\xFF",
         {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        bench.fillPage(0x5A);
        bench.writeFile("L.PRN", bytesOf(c.file));
        ASSERT_TRUE(bench.open("L.PRN"));
        // Bytes 2 to 5 of rows 1 to 3. The range stands clear of the page's corner so that writes
        // to its left or above it would show, which is why readRows is not used.
        setWindowCorners(bench.system().codec.window, test::rangeOf(2, 1, 4, 3));
        ASSERT_TRUE(readFileHeader(bench.system(), hpPrinter()));
        readFileBody(bench.system(), hpPrinter());
        closeFile(bench.system());
        const int rowBytes = bench.page().rowBytes();
        for (int r = 0; r < 8; ++r) {
            const Bytes row = bench.pageRow(r);
            for (int x = 0; x < rowBytes; ++x) {
                const int written = static_cast<int>(c.dark.size());
                // Range rows beyond those listed in dark must still hold the fill, just like bytes
                // outside the range.
                const bool inRange = r >= 1 && r < 1 + written && x >= 2 && x < 6;
                std::uint8_t want = 0x5A;
                // With a dark count of 3, bytes 2 to 4 are 0x00 and byte 5 is 0xFF.
                if (inRange) want = x - 2 < c.dark[std::size_t(r - 1)] ? 0x00 : 0xFF;
                if (row[std::size_t(x)] != want) {
                    ADD_FAILURE() << "row " << r << " byte " << x << " is "
                                  << int(row[std::size_t(x)]);
                    break;
                }
            }
        }
    }
}

TEST(HpPrinterReader, ReadsAtMost4000Rows) {
    test::TestSystemOptions options;
    options.blocks = 17;  // 4,352 rows of 128 bytes
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "y skips" : "raster rows");
        CodecBench bench(options);
        // The window reaches down to row 4001, so the limit seen below is the reader's and not the
        // page's.
        ASSERT_GT(bench.page().pageRows, 4001);
        bench.fillPage(0x5A);
        std::string file;
        if (skip) {
            // The skip covers rows 0 to 3998, the first raster row is row 3999, the last one
            // allowed, and the second would be row 4000. Skipped rows thus count towards the limit
            // like printed ones.
            file = "\x1b*b3999Y\x1b*b1W\x0F\x1b*b1W\x0F";
        } else {
            for (int r = 0; r < 4001; ++r) file += "\x1b*b1W\x0F";
        }
        bench.writeFile("M.PRN", bytesOf(file));
        ASSERT_TRUE(readRows(bench, "M.PRN", 4001));
        EXPECT_EQ(test::rowStart(bench, 3999, 2), Bytes({0xF0, 0xFF}));
        EXPECT_EQ(test::rowStart(bench, 4000, 2), Bytes(2, 0x5A));
        if (skip) {
            EXPECT_EQ(test::rowStart(bench, 3998, 1), Bytes(1, 0xFF));
        }
    }
}

// What the LaserJet model prints, read back: the range's rows at the top of the page.
TEST(HpPrinterReader, ReadsBackWhatTheLaserJetModelPrints) {
    struct Case {
        const char* what;
        int left;
        int widthBytes;
        int top;
        int height;
        std::uint8_t density;
    };
    const Case cases[] = {
        {"a narrow range across a band boundary", 3, 5, 229, 41, 0},
        {"the whole page width", 0, 128, 0, 300, 3},
        {"one byte at the page's right edge", 127, 1, 600, 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        System& system = bench.system();
        for (int r = 0; r < bench.page().pageRows; ++r) {
            bench.setPageRow(r, test::streamBytes(bench.page().rowBytes(), std::size_t(r) * 131));
        }
        // Must come before the range is copied, so that the solid dark row is part of what is
        // expected back.
        bench.setPageRow(c.top, Bytes(bench.page().rowBytes(), 0x00));
        // Kept apart from the page, which is overwritten before the file is read back.
        std::vector<Bytes> range;
        for (int r = 0; r < c.height; ++r) {
            const Bytes row = bench.pageRow(c.top + r);
            range.emplace_back(row.begin() + c.left, row.begin() + c.left + c.widthBytes);
        }
        PrintArea area;
        area.left = c.left;
        area.widthBytes = c.widthBytes;
        area.top = c.top;
        area.height = c.height;
        area.paperRow = system.page.pageRows;
        area.paperPel = system.page.rowBytes() * 8;
        PrintSetup setup;
        setup.density = c.density;
        const std::optional<PrintJob> job =
            preparePrintJob(*printerDriver(printer_model::kHpLaserJet), area, setup);
        ASSERT_TRUE(job.has_value());
        print_test::BufferSink sink;
        runPrintJob(system, *job, sink);
        bench.writeFile("J.PRN", sink.bytes);
        // Wipes the source picture once the job has run; otherwise rows left in place could pass
        // for rows read back.
        bench.fillPage(0x5A);
        ASSERT_TRUE(readRows(bench, "J.PRN", c.height));
        for (int r = 0; r < c.height; ++r) {
            SCOPED_TRACE(r);
            const Bytes row = bench.pageRow(r);
            // The bytes return in page polarity and at byte 0, whatever the range's left edge was;
            // the rest of the row is white.
            ASSERT_EQ(Bytes(row.begin(), row.begin() + c.widthBytes), range[std::size_t(r)]);
            ASSERT_EQ(Bytes(row.begin() + c.widthBytes, row.end()),
                      Bytes(row.size() - std::size_t(c.widthBytes), 0xFF));
        }
        EXPECT_EQ(bench.pageRow(c.height), Bytes(bench.page().rowBytes(), 0x5A));
    }
}

}  // namespace
}  // namespace talven
