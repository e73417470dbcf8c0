/*
 * Checks placeBytes, which takes a stream of file rows from the I/O buffer in pieces of any size
 * and writes it into a window of the page. checkPlacement feeds a stream through one geometry and
 * then compares the whole page, inside and outside the window, with expectedAt, which works out
 * each cell independently of the placement code. The window remembers the position between calls,
 * so a piece may end in mid-row. Further tests cover exclusive-or, keys pressed during a transfer
 * and the whole-page window.
 */
#include "codecs/contract/place_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "codecs/codec_bench.h"
#include "codecs/contract/io_buffer.h"
#include "codecs/contract/transfer_window.h"
#include "ui/keys.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;

// Corners list byte, bit and row for each end: {5, 0, 250, 35, 0, 262} is 30 bytes wide and 12
// rows high.
struct Geometry {
    const char* what;
    RangeCorners corners;
    std::uint16_t fileRowBytes;
    std::uint16_t fileRows;
    std::vector<std::size_t> pieces;  // how the reader cuts the stream, repeated to the end
};

// Page content after placing `stream` through the window, worked out cell by cell.
std::uint8_t expectedAt(const Geometry& g, int row, int column, const Bytes& stream,
                        std::uint8_t before, int rowBytes) {
    const RangeCorners& c = g.corners;
    // Columns and rows are put in order separately. When the columns are swapped, the start corner
    // is the right edge, so its bit decides about a partial byte there.
    const bool swapped = c.endByte <= c.startByte;
    const int left = swapped ? c.endByte : c.startByte;
    const int right = swapped ? c.startByte : c.endByte;
    const int rightBits = swapped ? c.startBit : c.endBit;
    const int top = std::min(c.startRow, c.endRow);
    // Pels in the right byte add that whole byte: from 20 to 60 with bit 3 is 41 bytes. A window
    // from 120 to 140 on a 128-byte page is cut to 8.
    const int width = std::min(right - left + (rightBits != 0 ? 1 : 0), rowBytes - left);
    const int height = std::abs(c.endRow - c.startRow);
    const int copy = std::min<int>(g.fileRowBytes, width);
    const int rows = std::min<int>(height, g.fileRows);
    if (row < top || row >= top + rows || column < left || column >= left + copy) return before;
    // The stream advances by the file's full row width, also where the window shows less of it.
    const std::size_t at = static_cast<std::size_t>(row - top) * g.fileRowBytes +
                           static_cast<std::size_t>(column - left);
    return at < stream.size() ? stream[at] : before;
}

void checkPlacement(CodecBench& bench, const Geometry& g, std::size_t streamLength) {
    System& s = bench.system();
    bench.fillPage(0xA5);
    s.codec.fileRowBytes = g.fileRowBytes;
    s.codec.fileRows = g.fileRows;
    setWindowCorners(s.codec.window, g.corners);

    const Bytes stream = test::streamBytes(streamLength);
    const std::span<std::uint8_t> io = ioBuffer(s);
    std::size_t pos = 0;
    std::size_t piece = 0;
    bool going = true;
    // Feeding goes on after placeBytes has returned false, to show that later pieces are refused
    // as well and leave the page alone. For the first geometry, 12 rows of 40 bytes, the return
    // turns false once 480 bytes are in.
    while (pos < stream.size()) {
        const std::size_t n = std::min(g.pieces[piece++ % g.pieces.size()], stream.size() - pos);
        std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(pos), n, io.begin());
        const bool placed = placeBytes(s, n);
        pos += n;
        // Placement fails exactly when the window's last row is complete, and from then on.
        const std::size_t needed = std::size_t{s.codec.window.rowCount} * g.fileRowBytes;
        EXPECT_EQ(placed, pos < needed) << "after " << pos << " bytes";
        if (!going) {
            EXPECT_FALSE(placed);
        }
        going = placed;
    }
    const int rowBytes = bench.page().rowBytes();
    for (int r = 0; r < bench.page().pageRows; ++r) {
        const Bytes row = bench.pageRow(r);
        for (int c = 0; c < rowBytes; ++c) {
            ASSERT_EQ(row[static_cast<std::size_t>(c)], expectedAt(g, r, c, stream, 0xA5, rowBytes))
                << "row " << r << " column " << c;
        }
    }
}

const Geometry kGeometries[] = {
    {"a window narrower than the file's rows, across a band end",
     {5, 0, 250, 35, 0, 262},
     40,
     100,
     {7, 1, 150, 4096}},
    {"a window wider than the file's rows", {2, 0, 3, 100, 0, 9}, 30, 4, {29, 31}},
    {"corners given the other way round, with pels in the right byte",
     {60, 3, 300, 20, 0, 290},
     50,
     50,
     {1}},
    {"a file with more rows than the window", {0, 0, 0, 127, 0, 5}, 127, 1000, {16384}},
    {"a window past the page's right edge", {120, 0, 10, 140, 0, 20}, 16, 10, {3, 5}},
};

TEST(PlaceBytes, CutsTheStreamIntoRowsAndClipsToTheWindow) {
    for (const Geometry& g : kGeometries) {
        SCOPED_TRACE(g.what);
        CodecBench bench;
        // The stream runs 100 bytes past the file's last row. In the geometry with a six-row
        // window and a four-row file, those bytes would show up in the fifth row if the file's row
        // count didn't limit placement.
        checkPlacement(bench, g, std::size_t{g.fileRowBytes} * g.fileRows + 100);
    }
}

TEST(PlaceBytes, CrossesFromConventionalBandsIntoEmsBands) {
    // Three conventional bands of 256 rows each, then EMS bands seen through the page frame.
    test::TestSystemOptions options;
    options.emsKB = 256;
    CodecBench bench(options);
    ASSERT_TRUE(bench.test().allocateEms(128));
    ASSERT_GT(bench.page().bandCount(), 3);
    // Rows 700 to 767 lie in the third band and 768 to 1099 beyond it, so the transfer crosses
    // into EMS partway through.
    const Geometry g{"into EMS", {3, 0, 700, 90, 0, 1100}, 100, 400, {333, 1000}};
    checkPlacement(bench, g, 100 * 400);
}

TEST(PlaceBytes, ShortStreamLeavesTheRestOfTheWindowAsItWas) {
    CodecBench bench;
    const Geometry g{"short", {0, 0, 0, 20, 0, 10}, 20, 10, {13}};
    // 87 bytes make four rows and 7 bytes of the fifth. Those 7 have to be on the page too, not
    // held back until their row is complete.
    checkPlacement(bench, g, 20 * 4 + 7);
}

TEST(PlaceBytes, ExclusiveOrCombinesWithThePage) {
    CodecBench bench;
    System& s = bench.system();
    bench.fillPage(0x0F);
    s.codec.fileRowBytes = 4;
    s.codec.fileRows = 2;
    s.codec.xorPlacement = true;
    // The window covers columns 1 to 4 of rows 3 and 4, so columns 0 and 5 keep 0x0F. Inside it,
    // 0x0F with 0xFF gives 0xF0, and with 0x01 gives 0x0E.
    setWindowCorners(s.codec.window, {1, 0, 3, 5, 0, 5});
    const Bytes data = {0xFF, 0x00, 0xF0, 0x0F, 0x01, 0x02, 0x04, 0x08};
    std::copy(data.begin(), data.end(), ioBuffer(s).begin());
    EXPECT_FALSE(placeBytes(s, data.size()));
    const Bytes row3 = bench.pageRow(3);
    const Bytes row4 = bench.pageRow(4);
    EXPECT_EQ(Bytes(row3.begin(), row3.begin() + 6), (Bytes{0x0F, 0xF0, 0x0F, 0xFF, 0x00, 0x0F}));
    EXPECT_EQ(Bytes(row4.begin(), row4.begin() + 6), (Bytes{0x0F, 0x0E, 0x0D, 0x0B, 0x07, 0x0F}));
    EXPECT_EQ(bench.pageRow(5)[1], 0x0F);
}

TEST(PlaceBytes, EscFinishesTheWindowAndKeepsWhatWasPlaced) {
    CodecBench bench;
    System& s = bench.system();
    bench.fillPage(0);
    s.codec.fileRowBytes = 10;
    s.codec.fileRows = 10;
    setWindowCorners(s.codec.window, {0, 0, 0, 10, 0, 10});
    std::fill_n(ioBuffer(s).begin(), 30, std::uint8_t{0x77});
    ASSERT_TRUE(placeBytes(s, 30));
    bench.test().machine().keyboard().push(keycode::kEsc);
    // Three rows are down by now. The piece passed with Esc waiting is not placed, so row 3 stays
    // zero.
    EXPECT_FALSE(placeBytes(s, 30));
    EXPECT_EQ(s.codec.window.state, WindowState::Finished);
    EXPECT_FALSE(placeBytes(s, 30));
    EXPECT_EQ(bench.pageRow(2)[9], 0x77);
    EXPECT_EQ(bench.pageRow(3)[0], 0x00);
}

TEST(PlaceBytes, OtherKeysDuringATransferAreDiscarded) {
    CodecBench bench;
    System& s = bench.system();
    s.codec.fileRowBytes = 10;
    s.codec.fileRows = 10;
    setWindowCorners(s.codec.window, {0, 0, 0, 10, 0, 10});
    bench.test().machine().keyboard().push(0x1E61);  // "a"
    EXPECT_TRUE(placeBytes(s, 10));
    // The key is taken off the queue during the call, so it can't reach whatever reads the
    // keyboard after the transfer.
    EXPECT_FALSE(bench.test().machine().keyboard().peekKey());
}

TEST(TransferWindow, WholePageLeavesOutTheLastColumnAndRow) {
    CodecBench bench;
    System& s = bench.system();
    setWholePageWindow(s);
    EXPECT_EQ(windowWidthBytes(s.codec.window), bench.page().rowBytes() - 1);
    EXPECT_EQ(windowHeightRows(s.codec.window), bench.page().pageRows - 1);
}

}  // namespace
}  // namespace talven
