/*
 * Checks the Printer Magic reader against a second, simple decoder kept in this file. Each test
 * joins a 24-byte header to a stream of codes and reads the file onto a page; expand() turns the
 * same codes into the bytes they stand for, and the page rows are compared with that stream cut at
 * the row width. Rows are not packed separately, so a run may start in one row and end in a later
 * one.
 */
#include "codecs/printer_magic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;
using test::concat;
using test::rowStart;

// The bytes around the width at 10 and the row count at 14 are 11h rather than zero, so a size
// taken from the wrong place would not pass for an empty one.
Bytes pmgHeader(std::uint16_t width, std::uint16_t rows) {
    Bytes h(24, 0x11);
    h[10] = static_cast<std::uint8_t>(width);
    h[11] = static_cast<std::uint8_t>(width >> 8);
    h[14] = static_cast<std::uint8_t>(rows);
    h[15] = static_cast<std::uint8_t>(rows >> 8);
    return h;
}

// What the codes stand for, in the page's sense; a run code cut off by the end stands for
// nothing.
Bytes expand(const Bytes& codes) {
    // Page bytes are the complement of the file's. BFh, 79, 00h gives 80 bytes of FFh, since the
    // count is stored less one, and a literal 12h gives EDh.
    Bytes out;
    for (std::size_t i = 0; i < codes.size();) {
        if (codes[i] != 0xBF) {
            out.push_back(static_cast<std::uint8_t>(~codes[i++]));
        } else if (i + 2 < codes.size()) {
            out.insert(out.end(), codes[i + 1] + 1u, static_cast<std::uint8_t>(~codes[i + 2]));
            i += 3;
        } else {
            break;
        }
    }
    return out;
}

const FormatEntry& pmg() {
    return formatEntry(FormatId::PrinterMagic);
}

// Every page row against the stream cut into rows of `rowBytes`, up to `rows` rows.
void expectRows(CodecBench& bench, const Bytes& stream, std::size_t rowBytes, int rows) {
    // The stream must hold at least rows * rowBytes bytes, or the slices run past its end. All
    // wrong rows are counted, but only the first three are named.
    int wrong = 0;
    for (int r = 0; r < rows; ++r) {
        const auto at = stream.begin() + static_cast<std::ptrdiff_t>(r * rowBytes);
        if (rowStart(bench, r, rowBytes) != Bytes(at, at + static_cast<std::ptrdiff_t>(rowBytes)) &&
            ++wrong < 4) {
            ADD_FAILURE() << "row " << r;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(PrinterMagicReader, A640PelPictureHasRowsOf81BytesAndRunsCrossRowEnds) {
    // 81-byte rows: a run of 80 and a literal, then a run of 256 that covers three rows and a
    // bit, literals that are not run marks, and a run of one.
    const Bytes codes =
        concat(concat({0xBF, 79, 0x00, 0x12, 0xBF, 255, 0xAA}, test::streamBytes(11)),
               Bytes{0xBF, 0, 0x3C, 0x40, 0x41});
    // A row takes 640 / 8 + 1 = 81 bytes. The run of 256 starts at row 1, fills rows 1 to 3 (243
    // bytes) and puts 13 bytes into row 4.
    CodecBench bench;
    bench.fillPage(0xC3);
    bench.writeFile("A.PMG", concat(pmgHeader(640, 5), codes));
    ASSERT_TRUE(test::readWhole(bench, pmg(), "A.PMG"));
    EXPECT_EQ(bench.system().codec.fileRowBytes, 81);
    EXPECT_EQ(bench.system().codec.fileRows, 5);
    EXPECT_EQ(bench.system().codec.fileWidth, 640);
    const Bytes stream = expand(codes);
    // 351 bytes are four rows of 81 and 27 more, which is where the 27 below comes from. A BFh
    // among the 11 literals would change this size.
    ASSERT_EQ(stream.size(), 81u + 256 + 11 + 3);
    EXPECT_EQ(rowStart(bench, 0, 82), concat(concat(Bytes(80, 0xFF), {0xED}), {0xC3}));
    expectRows(bench, stream, 81, 4);
    // The data ends inside row 4; the rest of it keeps what it had.
    const Bytes row4 = rowStart(bench, 4, 81);
    EXPECT_EQ(Bytes(row4.begin(), row4.begin() + 27), Bytes(stream.begin() + 4 * 81, stream.end()));
    EXPECT_EQ(row4[27], 0xC3);
    EXPECT_EQ(bench.pageRow(5)[0], 0xC3);
}

TEST(PrinterMagicReader, ALongFileDecodesAcrossInputRefillsLikeItsCodes) {
    std::mt19937 random(7);
    Bytes codes;
    constexpr std::size_t kRowBytes = 37;  // 290 pels
    constexpr int kRows = 700;
    // Going 300 bytes beyond the picture keeps expectRows inside the stream. The fixed seed gives
    // the same file on every run.
    for (std::size_t out = 0; out < kRowBytes * kRows + 300;) {
        if (random() % 4 == 0) {
            const auto count = static_cast<std::uint8_t>(random() % 90);
            codes.insert(codes.end(), {0xBF, count, static_cast<std::uint8_t>(random())});
            out += count + 1u;
        } else {
            ++out;
            std::uint8_t b = static_cast<std::uint8_t>(random());
            // A literal BFh would be taken for a run mark and put the count in `out` wrong.
            codes.push_back(b == 0xBF ? 0xBE : b);
        }
    }
    CodecBench bench;
    bench.writeFile("L.PMG", concat(pmgHeader(290, kRows), codes));
    ASSERT_TRUE(test::readWhole(bench, pmg(), "L.PMG"));
    expectRows(bench, expand(codes), kRowBytes, kRows);
}

TEST(PrinterMagicReader, HostileEndsAndSizes) {
    struct Case {
        const char* what;
        Bytes file;
        bool accepted;
    };
    const Case cases[] = {
        {"no width", concat(pmgHeader(0, 5), Bytes(10, 1)), false},
        {"no rows", concat(pmgHeader(8, 0), Bytes(10, 1)), false},
        {"a run mark and its count at the end", concat(pmgHeader(8, 5), {0x01, 0xBF, 0x03}), true},
        {"a run mark alone at the end", concat(pmgHeader(8, 5), {0x01, 0x02, 0xBF}), true},
        {"the widest rows", concat(pmgHeader(65535, 3), Bytes(100, 0xBF)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        bench.fillPage(0xC3);
        bench.writeFile("H.PMG", c.file);
        EXPECT_EQ(test::readWhole(bench, pmg(), "H.PMG"), c.accepted);
        if (!c.accepted) continue;
        // For the widest rows, 100 bytes of BFh make 33 whole runs of 192 bytes and a lone mark:
        // 6336 bytes, less than one row of 65535 / 8 + 1 = 8192, so row 1 stays untouched.
        const Bytes stream = expand(Bytes(c.file.begin() + 24, c.file.end()));
        // The whole-page window leaves the page's last byte column out.
        const std::size_t placed = std::min<std::size_t>(stream.size(), 127);
        const Bytes row0 = bench.pageRow(0);
        EXPECT_EQ(Bytes(row0.begin(), row0.begin() + static_cast<std::ptrdiff_t>(placed)),
                  Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(placed)));
        EXPECT_EQ(row0[placed], 0xC3);
        EXPECT_EQ(bench.pageRow(1)[0], 0xC3);
    }
}

}  // namespace
}  // namespace talven
