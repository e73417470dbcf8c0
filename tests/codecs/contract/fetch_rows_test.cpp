/*
 * Checks fetchRows, which copies a window of the page into the I/O buffer as rows of the file's
 * width and returns the byte count of each batch, or nothing at the end. The tests set the file's
 * row size and count and the window corners, call setUpWindow, then fetch until nothing comes
 * back. The page holds a distinct pattern, so a misplaced row or column shows up in the
 * comparison.
 */
#include "codecs/contract/fetch_rows.h"

#include <gtest/gtest.h>

#include "codecs/codec_bench.h"
#include "codecs/contract/io_buffer.h"
#include "codecs/contract/transfer_window.h"
#include "ui/keys.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;

// Fills every page row with bytes that tell row and column apart.
void patternPage(CodecBench& bench) {
    for (int r = 0; r < bench.page().pageRows; ++r) {
        bench.setPageRow(
            r, test::streamBytes(bench.page().rowBytes(), static_cast<std::size_t>(r) * 1000));
    }
}

// All batches of a window, concatenated, with the size of each batch.
Bytes fetchAll(System& s, std::vector<std::size_t>& batches) {
    Bytes all;
    const std::span<const std::uint8_t> io = ioBuffer(s);
    while (const auto count = fetchRows(s)) {
        batches.push_back(*count);
        // The batches all arrive in the same buffer, so each is appended here before the next call
        // replaces it.
        all.insert(all.end(), io.begin(), io.begin() + *count);
    }
    return all;
}

TEST(FetchRows, HandsOverWholeRowsWithTheirZeroFill) {
    struct Case {
        const char* what;
        RangeCorners corners;
        std::uint16_t fileRowBytes;
        std::uint16_t fileRows;
        int copy;  // page bytes per row
        int rows;
    };
    // Corners give byte, bit and row for each end, so the first window is 20 bytes by 3 rows. In
    // the third, bytes 120 to 127 are on the page, which gives 8 copied bytes and 12 zeros per
    // row. The fourth holds 30,000 bytes and needs more than one batch.
    const Case cases[] = {
        {"rows as wide as the window", {4, 0, 10, 24, 0, 13}, 20, 3, 20, 3},
        {"file rows wider than the window are filled with zeros",
         {4, 0, 250, 14, 0, 270},
         72,
         720,
         10,
         20},
        {"a window past the page's right edge is filled with zeros",
         {120, 0, 0, 140, 0, 5},
         20,
         5,
         8,
         5},
        {"the file's rows end before the window's bottom",
         {0, 0, 0, 127, 0, 700},
         100,
         300,
         100,
         300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        System& s = bench.system();
        patternPage(bench);
        s.codec.fileRowBytes = c.fileRowBytes;
        s.codec.fileRows = c.fileRows;
        setWindowCorners(s.codec.window, c.corners);
        setUpWindow(s);

        std::vector<std::size_t> batches;
        const Bytes all = fetchAll(s, batches);
        ASSERT_EQ(all.size(), std::size_t{c.fileRowBytes} * c.rows);
        for (int r = 0; r < c.rows; ++r) {
            const Bytes page = bench.pageRow(c.corners.startRow + r);
            for (int i = 0; i < c.fileRowBytes; ++i) {
                const std::uint8_t want =
                    i < c.copy ? page[static_cast<std::size_t>(c.corners.startByte + i)] : 0;
                ASSERT_EQ(
                    all[static_cast<std::size_t>(r) * c.fileRowBytes + static_cast<std::size_t>(i)],
                    want)
                    << "row " << r << " byte " << i;
            }
        }
        // Batches are whole rows and end after the row that reaches 15,872 bytes.
        for (std::size_t b = 0; b < batches.size(); ++b) {
            EXPECT_EQ(batches[b] % c.fileRowBytes, 0u);
            if (b + 1 < batches.size()) {
                EXPECT_GE(batches[b], kFetchBatchBytes);
                // Without its last row a batch would still be under the limit, which proves it
                // stopped at the first chance. With rows of 100 bytes that is 159 rows: 15,900
                // bytes, where 158 give 15,800.
                EXPECT_LT(batches[b] - c.fileRowBytes, kFetchBatchBytes);
            }
        }
        EXPECT_FALSE(fetchRows(s).has_value());
    }
}

TEST(FetchRows, EscEndsTheFetch) {
    CodecBench bench;
    System& s = bench.system();
    s.codec.fileRowBytes = 100;
    // 50,000 bytes don't fit one batch, so rows are still waiting when Esc is pressed.
    s.codec.fileRows = 500;
    setWindowCorners(s.codec.window, {0, 0, 0, 100, 0, 500});
    setUpWindow(s);
    ASSERT_TRUE(fetchRows(s).has_value());
    bench.test().machine().keyboard().push(keycode::kEsc);
    EXPECT_FALSE(fetchRows(s).has_value());
    // The end holds for later calls without another key press.
    EXPECT_FALSE(fetchRows(s).has_value());
}

}  // namespace
}  // namespace talven
