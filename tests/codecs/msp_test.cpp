/*
 * Checks the MSP reader and writer by moving pictures between a bench's page and small files. For
 * the reader, a header built by hand is joined to known data and read onto a page filled with C3h,
 * so that a byte placed outside the picture shows. For the writer, a range of the page is saved
 * and either its header bytes or the picture read back from it is compared. Each case makes its
 * own bench, so no page or codec state carries over.
 */
#include "codecs/msp.h"

#include <gtest/gtest.h>

#include <vector>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "codecs/contract/uncompressed.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;
using test::concat;
using test::rowStart;

FormatEntry msp() {
    return test::entryWith(FormatId::Msp, mspReadHeader, mspWriteHeader, nullptr,
                           writeUncompressed);
}

// Only the mark and the little-endian words at 4 and 6 are set. The check word at 24, which the
// writer does fill in, stays zero, so the reader tests hold only while the reader does not insist
// on it.
Bytes mspHeader(std::uint16_t width, std::uint16_t height) {
    Bytes h(32, 0);
    h[0] = 'D';
    h[1] = 'a';
    h[2] = 'n';
    h[3] = 'M';
    h[4] = static_cast<std::uint8_t>(width);
    h[5] = static_cast<std::uint8_t>(width >> 8);
    h[6] = static_cast<std::uint8_t>(height);
    h[7] = static_cast<std::uint8_t>(height >> 8);
    return h;
}

TEST(MspReader, TakesTheLowTwelveBitsAndWholeBytesOfTheWidth) {
    struct Case {
        const char* what;
        std::uint16_t width, height;
        std::uint16_t rowBytes, rows;
    };
    // The width is cut to 12 bits and then divided by 8, rounding down: 100 pels give 12 bytes,
    // and F010h becomes 010h, 16 pels or 2 bytes. The height 7002h becomes 2 rows.
    const Case cases[] = {
        {"576 x 720", 576, 720, 72, 720},
        {"100 pels: rows of 12 bytes", 100, 3, 12, 3},
        {"high bits of width and height dropped", 0xF010, 0x7002, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        bench.fillPage(0xC3);
        const Bytes data = test::streamBytes(std::size_t{c.rowBytes} * c.rows + 40);
        bench.writeFile("A.MSP", concat(mspHeader(c.width, c.height), data));
        ASSERT_TRUE(test::readWhole(bench, msp(), "A.MSP"));
        EXPECT_EQ(bench.system().codec.fileRowBytes, c.rowBytes);
        EXPECT_EQ(bench.system().codec.fileRows, c.rows);
        for (int r = 0; r < c.rows; ++r) {
            const auto at = data.begin() + r * c.rowBytes;
            ASSERT_EQ(rowStart(bench, r, c.rowBytes + 1u),
                      concat(Bytes(at, at + c.rowBytes), {0xC3}))
                << "row " << r;
        }
        EXPECT_EQ(bench.pageRow(c.rows)[0], 0xC3) << "surplus data is dropped";
    }
}

TEST(MspReader, RefusesAFileShorterThanTheHeader) {
    CodecBench bench;
    const Bytes h = mspHeader(8, 1);
    // Mark and sizes are good and just the 32nd byte is lacking, so the length alone can cause the
    // refusal.
    bench.writeFile("S.MSP", Bytes(h.begin(), h.begin() + 31));
    ASSERT_TRUE(bench.open("S.MSP"));
    EXPECT_FALSE(readFileHeader(bench.system(), msp()));
}

TEST(MspWriter, HeaderOf576By720) {
    CodecBench bench;
    ASSERT_TRUE(test::saveRange(bench, msp(), "H.MSP", test::rangeOf(0, 0, 72, 720)));
    const Bytes f = bench.readFile("H.MSP");
    ASSERT_EQ(f.size(), 32u + 72 * 720);
    // The word 2C29h at 24 is the XOR of the twelve words before it: 6144h ^ 4D6Eh = 2C2Ah, 5 ^ 6
    // = 3, and the equal words cancel.
    const Bytes want = {'D', 'a', 'n',  'M',  0x40, 0x02, 0xD0, 0x02, 14,   0,   14,
                        0,   5,   0,    6,    0,    0x40, 0x02, 0xD0, 0x02, 0,   0,
                        0,   0,   0x29, 0x2C, 0x38, 0x01, 0x4C, 0x00, 0x00, 0x00};
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 32), want);
}

TEST(MspRoundTrip, OddWidthsComeBackExactly) {
    struct Case {
        int left, top, width, height;
    };
    for (const Case& c : {Case{0, 0, 1, 1}, Case{7, 255, 11, 7}, Case{0, 3, 127, 500}}) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " height " << c.height);
        CodecBench bench;
        for (int r = 0; r < bench.page().pageRows; ++r) {
            bench.setPageRow(r, test::streamBytes(128, static_cast<std::size_t>(r) * 211));
        }
        // Copied before the page is overwritten; the read puts the picture at the top left, so row
        // top + r returns as row r.
        std::vector<Bytes> before;
        for (int r = 0; r < c.height; ++r) before.push_back(bench.pageRow(c.top + r));
        ASSERT_TRUE(test::saveRange(bench, msp(), "RT.MSP",
                                    test::rangeOf(c.left, c.top, c.width, c.height)));
        bench.fillPage(0xC3);
        ASSERT_TRUE(test::readWhole(bench, msp(), "RT.MSP"));
        for (int r = 0; r < c.height; ++r) {
            const Bytes& b = before[static_cast<std::size_t>(r)];
            ASSERT_EQ(rowStart(bench, r, static_cast<std::size_t>(c.width) + 1),
                      concat(Bytes(b.begin() + c.left, b.begin() + c.left + c.width), {0xC3}))
                << "row " << r;
        }
        EXPECT_EQ(bench.pageRow(c.height)[0], 0xC3);
    }
}

}  // namespace
}  // namespace talven
