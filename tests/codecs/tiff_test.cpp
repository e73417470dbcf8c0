/*
 * Builds small TIFF files in memory, reads them into a bench page filled with one known byte, and
 * compares whole page rows, so that wrong bytes and bytes placed outside the picture both show.
 * The usual path runs from a Picture through codeStrip and pictureTiff to a TiffFile, whose tags a
 * test may still change before its bytes are read. On the page a set bit is white, so the helpers
 * invert the stored rows wherever the file's sense is the other way. The writer test saves one
 * range with both writers, checks the directory by offset, and reads the file back in a second
 * bench.
 */
#include "codecs/tiff.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "codecs/coding/ccitt_g3.h"
#include "codecs/coding/packbits.h"
#include "codecs/merge_read.h"
#include "codecs/tiff_builder.h"
#include "ui/keys.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;
using test::kTiffAscii;
using test::kTiffLong;
using test::kTiffShort;
using test::TiffFile;

// What the page holds before a read. It is neither 0x00 nor 0xFF, so a byte the reader left alone
// can't be taken for black or white that it filled in.
constexpr std::uint8_t kUntouched = 0xA5;

const FormatEntry& tiffEntry() {
    static const FormatEntry entry = test::entryWith(FormatId::Tiff, tiffReadHeader,
                                                     tiffWriteHeader, tiffReadBody, tiffWriteBody);
    return entry;
}
// Has no read functions: the files this entry writes are read back through tiffEntry().
const FormatEntry& tiffPackEntry() {
    static const FormatEntry entry = test::entryWith(
        FormatId::TiffPackBits, nullptr, tiffPackWriteHeader, nullptr, tiffPackWriteBody);
    return entry;
}

// Reads the file into the whole page, or into a range; false for the header error.
bool readFile(CodecBench& bench, const Bytes& file, const RangeCorners* range = nullptr) {
    // The page is filled anew before each read, so a test may read many files with one bench and
    // no case sees the rows of the one before.
    bench.fillPage(kUntouched);
    bench.writeFile("PIC.TIF", file);
    return range == nullptr ? test::readWhole(bench, tiffEntry(), "PIC.TIF")
                            : test::mergeInto(bench, tiffEntry(), "PIC.TIF", *range);
}

// A picture in the page's sense: rows of distinct bytes, the pels right of the width clear.
struct Picture {
    // In pels; each row in `rows` holds rowBytes() bytes.
    std::uint32_t width = 0;
    std::vector<Bytes> rows;

    // Rounds up to whole bytes: 37 pels give (37 + 7) / 8 = 5.
    std::size_t rowBytes() const { return (width + 7) / 8; }
};

// Row r is taken from seed + r * 97, so that a row landing in another row's place is noticed.
// Tests pass different seeds to get different pictures.
Picture distinctPicture(std::uint32_t width, std::uint32_t rows, std::size_t seed = 0) {
    Picture p;
    p.width = width;
    for (std::uint32_t r = 0; r < rows; ++r) {
        Bytes row = test::streamBytes(p.rowBytes(), seed + r * 97);
        // Clears the pad bits: for 37 pels 0xFF00 >> 5 is 0x07F8, whose low byte F8 keeps the five
        // pels in use. A width that fills its last byte has to skip this, since a shift by 0
        // leaves a low byte of 00 and would wipe eight real pels.
        if (width % 8 != 0) row.back() &= static_cast<std::uint8_t>(0xFF00 >> width % 8);
        p.rows.push_back(row);
    }
    return p;
}

Bytes inverted(Bytes row) {
    for (auto& b : row) b = static_cast<std::uint8_t>(~b);
    return row;
}

// Bit 0 is taken first and is pushed up to bit 7 by the seven shifts after it, so 0x03 becomes
// 0xC0. Doing it twice gives the bytes back.
Bytes reversedBits(Bytes bytes) {
    for (auto& b : bytes) {
        std::uint8_t r = 0;
        for (int i = 0; i < 8; ++i) r = static_cast<std::uint8_t>(r << 1 | (b >> i & 1));
        b = r;
    }
    return bytes;
}

// The ways codeStrip can code a strip. The last two share one Compression value and differ in how
// rows are aligned and in the tag that pictureTiff adds.
enum class Method { None, PackBits, Lzw, FaxRle, FaxEol, FaxEolFill };

std::uint16_t compressionOf(Method m) {
    switch (m) {
        case Method::None:
            return 1;
        case Method::PackBits:
            return 32773;
        case Method::Lzw:
            return 5;
        case Method::FaxRle:
            return 2;
        case Method::FaxEol:
        case Method::FaxEolFill:
            return 3;
    }
    // Reached only by a value outside the enumerators, as the switch returns for each of them.
    return 0;
}

// Stored rows coded as one strip. Fax code is written in TIFF's data sense (white runs are
// clear stored bits), as fax writers do.
Bytes codeStrip(Method m, std::uint32_t width, const std::vector<Bytes>& stored) {
    // The rows end to end, with no mark between them. Uncompressed and LZW strips are made from
    // this, so LZW codes take no notice of row ends, while PackBits and fax code below start from
    // the single rows.
    Bytes plain;
    for (const Bytes& row : stored) plain.insert(plain.end(), row.begin(), row.end());
    switch (m) {
        case Method::None:
            return plain;
        case Method::Lzw:
            return test::tiffLzwLiterals(plain);
        case Method::PackBits: {
            Bytes out;
            for (const Bytes& row : stored) {
                // Sized for the worst case and then cut to the length the encoder reports. A row
                // it can't code adds nothing, which leaves the strip short and makes the page
                // comparison fail.
                Bytes packed(coding::packBitsRowBound(row.size()));
                const auto n = coding::encodePackBitsRow(row, packed);
                out.insert(out.end(), packed.begin(),
                           packed.begin() + static_cast<std::ptrdiff_t>(n.value_or(0)));
            }
            return out;
        }
        case Method::FaxRle:
        case Method::FaxEol:
        case Method::FaxEolFill: {
            coding::G3EncoderOptions o;
            o.widthPels = width;
            o.sense = coding::G3Sense::BlackIsOne;
            // Only FaxEol lets a row start in the middle of a byte. FaxRle has no EOL to find the
            // next row by, so its rows have to start on byte boundaries.
            o.alignment = m == Method::FaxEol ? coding::G3Alignment::Unaligned
                                              : coding::G3Alignment::ByteAlignedRows;
            o.eol = m == Method::FaxRle ? coding::G3Eol::None : coding::G3Eol::BeforeEachRow;
            // One encoder serves the whole strip, and a new strip gets a new one, so no coding
            // state passes from strip to strip.
            coding::G3Encoder encoder(o);
            Bytes out;
            Bytes buffer(coding::G3Encoder::rowBound(width));
            for (const Bytes& row : stored) {
                const auto n = encoder.encodeRow(row, buffer);
                out.insert(out.end(), buffer.begin(),
                           buffer.begin() + static_cast<std::ptrdiff_t>(n.value_or(0)));
            }
            // Has to follow the last row: what it hands out still belongs to this strip. The
            // buffer is used again for each call, which is why its contents are copied out at
            // once.
            const auto n = encoder.finish(buffer);
            out.insert(out.end(), buffer.begin(),
                       buffer.begin() + static_cast<std::ptrdiff_t>(n.value_or(0)));
            return out;
        }
    }
    return {};
}

// The picture as a TIFF file in strips of `rowsPerStrip` rows, its stored bits inverted when
// `invertStored` (the sense the file's PhotometricInterpretation, or its absence, calls for).
TiffFile pictureTiff(const Picture& p, Method m, bool invertStored, std::uint32_t rowsPerStrip) {
    std::vector<Bytes> strips;
    // Zero means one strip with all the rows. Nine rows at 4 per strip make strips of 4, 4 and 1.
    // A picture without rows would give a step of 0, but then the loop is not entered.
    const std::size_t perStrip = rowsPerStrip == 0 ? p.rows.size() : rowsPerStrip;
    for (std::size_t first = 0; first < p.rows.size(); first += perStrip) {
        std::vector<Bytes> stored;
        for (std::size_t r = first; r < std::min(p.rows.size(), first + perStrip); ++r) {
            // Inverting also sets the pad bits right of the width; they come out clear again when
            // the reader inverts the row back.
            stored.push_back(invertStored ? inverted(p.rows[r]) : p.rows[r]);
        }
        strips.push_back(codeStrip(m, p.width, stored));
    }
    TiffFile f = test::bilevelTiff(p.width, static_cast<std::uint32_t>(p.rows.size()),
                                   compressionOf(m), std::move(strips), rowsPerStrip);
    // Both EOL methods are stored as compression 3, so this option, the flag for fill bits, is
    // what tells the reader that the rows are aligned.
    if (m == Method::FaxEolFill) f.add(292, kTiffLong, {4});
    return f;
}

// GoogleTest makes a new fixture for each test, so the bench is shared only by the reads inside
// one test.
class TiffReader : public ::testing::Test {
protected:
    CodecBench bench;

    bool read(const Bytes& file, const RangeCorners* window = nullptr) {
        return readFile(bench, file, window);
    }
    // The given page rows start with the given bytes; everything else is untouched.
    void expectRows(const std::map<int, Bytes>& rows) {
        // Goes through the whole page, not just the rows given, so a row placed too low or a byte
        // written right of the picture fails too. ASSERT_EQ leaves only this function at the first
        // wrong row; the calling test goes on.
        const std::size_t pageBytes = bench.page().rowBytes();
        for (int r = 0; r < bench.page().pageRows; ++r) {
            Bytes expected(pageBytes, kUntouched);
            if (const auto it = rows.find(r); it != rows.end()) {
                // A given row may be shorter than the page row, and the bytes after it are then
                // expected untouched. It must not be longer, as the copy has no limit of its own.
                std::copy(it->second.begin(), it->second.end(), expected.begin());
            }
            ASSERT_EQ(bench.pageRow(r), expected) << "page row " << r;
        }
    }
    // The picture at the page's top-left corner and nothing else changed.
    void expectPicture(const Picture& p) {
        std::map<int, Bytes> rows;
        for (std::size_t r = 0; r < p.rows.size(); ++r) rows[static_cast<int>(r)] = p.rows[r];
        expectRows(rows);
    }
};

TEST_F(TiffReader, ReadsBothByteOrdersAndEveryStripTableAlike) {
    const Picture p = distinctPicture(37, 9);
    struct Case {
        const char* what;
        bool bigEndian;
        std::uint16_t tableType;
        std::uint32_t rowsPerStrip;  // 0: none given, one strip
        Method method;
    };
    // Nine rows make three strips at 4 per strip and two at 5. Two SHORT values take 4 bytes and
    // fit into the entry's value field; three take 6 and must lie elsewhere in the file, so the
    // two counts send the reader down different paths.
    const Case cases[] = {
        {"II, one strip, no RowsPerStrip", false, kTiffLong, 0, Method::None},
        {"MM, one strip, no RowsPerStrip", true, kTiffLong, 0, Method::None},
        {"II, three strips, LONG tables", false, kTiffLong, 4, Method::None},
        {"MM, three strips, LONG tables", true, kTiffLong, 4, Method::PackBits},
        {"II, three strips, SHORT tables", false, kTiffShort, 4, Method::PackBits},
        {"MM, three strips, SHORT tables", true, kTiffShort, 4, Method::None},
        {"MM, two strips, SHORT tables inside the entries", true, kTiffShort, 5, Method::None},
        {"II, two strips, SHORT tables inside the entries", false, kTiffShort, 5, Method::None},
        {"MM, one row per strip", true, kTiffLong, 1, Method::Lzw},
        {"II, RowsPerStrip beyond the picture", false, kTiffShort, 100, Method::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No PhotometricInterpretation is written here, so the stored sense must be the default of
        // the compression: inverted for PackBits, as it is for None and LZW.
        TiffFile f = pictureTiff(p, c.method, c.method == Method::PackBits, c.rowsPerStrip);
        f.bigEndian = c.bigEndian;
        f.stripTables(c.tableType);
        // RowsPerStrip gets the type of the strip tables, so it too is read both as SHORT and as
        // LONG. Cases with 0 leave the tag as pictureTiff made it.
        if (c.rowsPerStrip != 0) f.set(278, c.tableType, {c.rowsPerStrip});
        ASSERT_TRUE(read(f.bytes()));
        // 37 pels in whole bytes.
        EXPECT_EQ(bench.system().codec.fileRowBytes, 5);
        EXPECT_EQ(bench.system().codec.fileRows, 9);
        EXPECT_EQ(bench.system().codec.fileWidth, 37);
        expectPicture(p);
    }
}

TEST_F(TiffReader, HonoursPhotometricInterpretationAndKeepsEachCompressionsDefault) {
    const Picture p = distinctPicture(45, 7, 300);
    // Whether the stored bits are the page's inverted: PhotometricInterpretation 0 inverts, 1
    // does not, and without the tag PackBits and fax code are inverted, the rest not.
    struct Case {
        Method method;
        std::optional<std::uint32_t> photometric;
        bool inverted;
    };
    const Case cases[] = {
        {Method::None, std::nullopt, false},
        {Method::None, 0, true},
        {Method::None, 1, false},
        {Method::PackBits, std::nullopt, true},
        {Method::PackBits, 0, true},
        {Method::PackBits, 1, false},
        {Method::Lzw, std::nullopt, false},
        {Method::Lzw, 0, true},
        {Method::Lzw, 1, false},
        {Method::FaxRle, std::nullopt, true},
        {Method::FaxRle, 0, true},
        {Method::FaxRle, 1, false},
        {Method::FaxEol, std::nullopt, true},
        {Method::FaxEol, 1, false},
        {Method::FaxEolFill, std::nullopt, true},
        {Method::FaxEolFill, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("compression " + std::to_string(compressionOf(c.method)) + ", photometric " +
                     (c.photometric ? std::to_string(*c.photometric) : std::string("absent")));
        // The stored sense comes from the table and not from the tag, so a reader with the wrong
        // default shows every pel inverted. Seven rows at 3 per strip also leave a last strip of
        // one row.
        TiffFile f = pictureTiff(p, c.method, c.inverted, 3);
        if (c.photometric) f.add(262, kTiffShort, {*c.photometric});
        ASSERT_TRUE(read(f.bytes()));
        expectPicture(p);
    }
}

TEST_F(TiffReader, TurnsBitsStoredLeastSignificantFirstRound) {
    const Picture p = distinctPicture(29, 6, 900);
    for (Method m : {Method::None, Method::PackBits, Method::FaxEol, Method::FaxRle}) {
        SCOPED_TRACE(compressionOf(m));
        // Without the photometric tag, PackBits and both fax methods here default to inverted bits
        // and uncompressed data does not.
        const bool invert = m != Method::None;
        TiffFile f = pictureTiff(p, m, invert, 4);
        // Turns the coded bytes, not the rows: PackBits flags and fax code words are reversed as
        // well, so the reader has to turn the bits back before it decodes.
        for (Bytes& strip : f.strips) strip = reversedBits(strip);
        f.add(266, kTiffShort, {2});
        ASSERT_TRUE(read(f.bytes()));
        expectPicture(p);
    }
}

TEST_F(TiffReader, SplitsFourBitSamplesIntoFourPlaneRowsMostSignificantFirst) {
    constexpr std::uint32_t kWidth = 13;
    constexpr std::uint32_t kRows = 3;
    // As 7 is odd, the 13 samples of a row are all different. The first two of row 0 are 3 and 10.
    auto sample = [](std::uint32_t x, std::uint32_t y) { return (x * 7 + y * 5 + 3) % 16; };
    // Plane row k of picture row y holds bit 3 − k of each pel's sample.
    std::vector<Bytes> planes;
    for (std::uint32_t y = 0; y < kRows; ++y) {
        for (unsigned k = 0; k < 4; ++k) {
            // 13 pels fit in two bytes. Sample 3 (0011) at pel 0 sets 0x80 in planes 2 and 3;
            // sample 10 (1010) at pel 1 sets 0x40 in planes 0 and 2.
            Bytes row(2, 0);
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                if ((sample(x, y) >> (3 - k) & 1) != 0)
                    row[x / 8] |= static_cast<std::uint8_t>(0x80 >> x % 8);
            }
            planes.push_back(row);
        }
    }
    struct Case {
        Method method;
        std::uint32_t photometric;
    };
    for (const Case& c : {Case{Method::None, 1}, Case{Method::None, 0}, Case{Method::PackBits, 1},
                          Case{Method::Lzw, 0}}) {
        SCOPED_TRACE(std::to_string(compressionOf(c.method)) + "/" + std::to_string(c.photometric));
        std::vector<Bytes> stored;
        for (std::uint32_t y = 0; y < kRows; ++y) {
            // Two samples to a byte, the even pel in the high half, so 13 pels take 7 bytes.
            // Samples 3 and 10 are stored as 0x3A, or as 0xC5 when photometric 0 turns them into
            // 12 and 5.
            Bytes row(7, 0);
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                const std::uint32_t v = c.photometric == 0 ? 15 - sample(x, y) : sample(x, y);
                row[x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? v << 4 : v);
            }
            stored.push_back(row);
        }
        TiffFile f = test::bilevelTiff(kWidth, kRows, compressionOf(c.method),
                                       {codeStrip(c.method, kWidth, stored)});
        f.set(258, kTiffShort, {4}).add(262, kTiffShort, {c.photometric});
        ASSERT_TRUE(read(f.bytes()));
        // The sizes are those of the page rows after the split: 2 bytes a plane row, and 3 picture
        // rows times 4 planes.
        EXPECT_EQ(bench.system().codec.fileRowBytes, 2);
        EXPECT_EQ(bench.system().codec.fileRows, 12);
        expectPicture(Picture{kWidth, planes});
    }
}

// A PackBits flag of 0x80 is no operation in TIFF: the packets around it decode as if it were
// not there (16 pels: 0x80, two literal bytes, 0x80 again before the end).
TEST_F(TiffReader, TakesPackBitsFlag80AsNoOperation) {
    // The flag 0x01 stands for 1 + 1 literal bytes, which fill the only row.
    const Bytes strip = {0x80, 0x01, 0x0F, 0xF0, 0x80};
    ASSERT_TRUE(read(test::bilevelTiff(16, 1, 32773, {strip}).bytes()));
    // Stored 0 for white without the photometric tag: inverted into the page's sense.
    expectRows({{0, Bytes{0xF0, 0x0F}}});
}

TEST_F(TiffReader, ReadsFaxRowsCutShortByAnEolAsWhiteToTheirEnd) {
    // Compression 3 without fill bits, 16 pels wide: EOL, white 3, black 2, white 11; EOL,
    // white 4 and an EOL that ends the row early; the return to control (six EOLs).
    const std::string eol = "000000000001";
    // The rows are not filled up to bytes: the second EOL begins at bit 12 + 4 + 2 + 5 = 23, the
    // last bit of the third byte.
    std::string code = eol + "1000" + "11" + "01000" + eol + "1011";
    for (int i = 0; i < 6; ++i) code += eol;
    Bytes data;
    std::size_t bitCount = 0;
    for (char ch : code) {
        // Packs the bits from the top of each byte down. The 111 bits make 14 bytes, and the one
        // bit left over stays clear.
        if (bitCount % 8 == 0) data.push_back(0);
        if (ch == '1') data.back() |= static_cast<std::uint8_t>(0x80 >> bitCount % 8);
        ++bitCount;
    }
    ASSERT_TRUE(read(test::bilevelTiff(16, 3, 3, {data}).bytes()));
    // The third row is not in the data and keeps what the page had.
    expectRows({{0, Bytes{0xE7, 0xFF}}, {1, Bytes{0xFF, 0xFF}}});
}

TEST_F(TiffReader, PlacesEachStripAtItsOwnRows) {
    // Strip 1 ends two bytes into its second row: the rest of that row is black, the row after
    // it keeps what the page had, and strip 2 still lands on its own rows.
    const Picture p = distinctPicture(40, 9, 7);
    TiffFile f = pictureTiff(p, Method::None, false, 3);
    // Rows are 5 bytes, so what is left is all of row 3 and two bytes of row 4.
    f.strips[1].resize(5 + 2);
    ASSERT_TRUE(read(f.bytes()));
    std::map<int, Bytes> rows;
    // Row 5 is left out, which makes expectRows demand that it is untouched.
    for (int r : {0, 1, 2, 3, 6, 7, 8}) rows[r] = p.rows[static_cast<std::size_t>(r)];
    rows[4] = Bytes{p.rows[4][0], p.rows[4][1], 0, 0, 0};
    expectRows(rows);
    // The window the read leaves behind counts the rows placed: one is missing.
    EXPECT_EQ(bench.system().codec.window.rowCount, 9);
    EXPECT_EQ(bench.system().codec.window.rowsDone, 8);
}

TEST_F(TiffReader, RowsAsWideAsThePageLandInEveryKindOfWindowAsTheyAre) {
    // Uncompressed rows as wide as the page row, in strips of 100 rows across the first band's
    // end; strip 1 ends 50 bytes into its row 41. Windows from byte 0 with no, few and many
    // bytes right of them, and one that starts at byte 1: each shows the rows inside it only.
    const std::size_t pageBytes = bench.page().rowBytes();
    const Picture p = distinctPicture(static_cast<std::uint32_t>(pageBytes * 8), 300, 3);
    TiffFile f = pictureTiff(p, Method::None, false, 100);
    // Forty whole rows and 50 bytes: picture rows 100 to 139 are complete, row 140 is cut, and
    // rows 141 to 199 have no data.
    f.strips[1].resize(pageBytes * 40 + 50);
    // `left`, `width` and `top` say where the picture should show, in bytes and page rows; they
    // are worked out by hand from the range so that the test doesn't repeat the reader's own sums.
    struct Case {
        const char* what;
        std::optional<RangeCorners> range;  // nothing: the whole page, as READ takes it
        int left, width, top;
    };
    const int last = static_cast<int>(pageBytes);
    // A right corner at pel 0 of byte 124 ends before that byte, so 124 bytes show. One at pel 3
    // of byte 127 takes that byte in, so bytes 1 to 127 show. A whole-page read leaves the last
    // byte of the page row alone, hence last - 1.
    const Case cases[] = {
        {"the whole page", std::nullopt, 0, last - 1, 0},
        {"a range 4 bytes short of the right edge", RangeCorners{0, 0, 5, 124, 0, 400}, 0, 124, 5},
        {"a range 28 bytes short", RangeCorners{0, 0, 250, 100, 0, 700}, 0, 100, 250},
        {"a range from byte 1", RangeCorners{1, 0, 0, 127, 3, 700}, 1, 127, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(read(f.bytes(), c.range ? &*c.range : nullptr));
        const int bottom = c.range ? c.range->endRow : bench.page().pageRows - 1;
        for (int r = 0; r < bench.page().pageRows; ++r) {
            Bytes expected(pageBytes, kUntouched);
            const int row = r - c.top;
            // Rows 141 to 199 are missing from strip 1 and must stay untouched, while strip 2 goes
            // on at row 200 as if nothing were missing.
            if (r < bottom && row >= 0 && row < 300 && (row < 141 || row >= 200)) {
                Bytes stored = p.rows[static_cast<std::size_t>(row)];
                if (row == 140) std::fill(stored.begin() + 50, stored.end(), std::uint8_t{0});
                std::copy(stored.begin(), stored.begin() + c.width, expected.begin() + c.left);
            }
            ASSERT_EQ(bench.pageRow(r), expected) << "page row " << r;
        }
    }
}

TEST_F(TiffReader, PlacesStripsInsideARangeOnly) {
    const Picture p = distinctPicture(37, 14, 11);
    const RangeCorners range{2, 0, 10, 6, 0, 20};  // 4 bytes wide, 10 rows from row 10
    // The picture is larger than the range both ways: the fifth byte of its rows is cut off, strip
    // 2 (rows 8 to 11) ends after two rows, and strip 3 lies wholly below the range.
    ASSERT_TRUE(read(pictureTiff(p, Method::PackBits, true, 4).bytes(), &range));
    const std::size_t pageBytes = bench.page().rowBytes();
    for (int r = 0; r < bench.page().pageRows; ++r) {
        Bytes expected(pageBytes, kUntouched);
        if (r >= 10 && r < 20) {
            const Bytes& row = p.rows[static_cast<std::size_t>(r - 10)];
            std::copy(row.begin(), row.begin() + 4, expected.begin() + 2);
        }
        ASSERT_EQ(bench.pageRow(r), expected) << "page row " << r;
    }
}

TEST_F(TiffReader, EscEndsTheReadAndNoLaterStripIsPlaced) {
    // The key is waiting before the read starts. The header is still accepted, so the read returns
    // true, yet not even the first strip reaches the page.
    ASSERT_TRUE(bench.test().machine().keyboard().push(keycode::kEsc));
    ASSERT_TRUE(read(pictureTiff(distinctPicture(40, 9, 2), Method::None, false, 2).bytes()));
    expectRows({});
}

TEST_F(TiffReader, TakesAStripByteCountOf0Or1AsNotKnown) {
    // The program's earlier TIFF PACK files: no PhotometricInterpretation, a byte count of 1.
    const Picture p = distinctPicture(64, 12, 5);
    for (std::uint32_t count : {0u, 1u}) {
        SCOPED_TRACE(count);
        TiffFile f = pictureTiff(p, Method::PackBits, true, 0);
        // Only the tag is changed; the strip keeps all its data. Taken at its word, a count of 1
        // would leave the decoder a single flag byte for 96 bytes of picture.
        f.set(279, kTiffLong, {count});
        ASSERT_TRUE(read(f.bytes()));
        expectPicture(p);
    }
}

TEST_F(TiffReader, StopsTheDirectoryAtTag260AndNotAtTagsAbove301) {
    const Picture p = distinctPicture(24, 4, 3);
    // Tag 260 ends the directory: what came before it counts, what follows does not.
    TiffFile early = pictureTiff(p, Method::None, false, 0);
    // Entries must stay in the order they are added; sorted by tag, the second 257 would come
    // before 260 and count.
    early.sortEntries = false;
    // If this second length of 2 were used, rows 2 and 3 of the picture would be missing.
    early.add(260, kTiffShort, {0}).add(257, kTiffLong, {2});
    ASSERT_TRUE(read(early.bytes()));
    expectPicture(p);

    TiffFile noCompression = pictureTiff(p, Method::None, false, 0);
    noCompression.sortEntries = false;
    noCompression.remove(259).add(260, kTiffShort, {0}).add(259, kTiffShort, {1});
    EXPECT_FALSE(read(noCompression.bytes()));

    // Tags above 301 are passed over: a compression behind them still counts.
    TiffFile late = pictureTiff(p, Method::None, false, 0);
    late.sortEntries = false;
    // Tag 305 now stands ahead of Compression. A reader that ended the directory there would find
    // no compression and refuse the file.
    late.remove(259).add(305, kTiffAscii, {'x', 0}).add(259, kTiffShort, {1});
    ASSERT_TRUE(read(late.bytes()));
    expectPicture(p);
}

TEST_F(TiffReader, RefusesFilesItCannotReadWithTheHeaderError) {
    const Picture p = distinctPicture(16, 4, 1);
    auto base = [&] { return pictureTiff(p, Method::None, false, 2); };
    struct Case {
        const char* what;
        std::function<Bytes()> file;
    };
    // For faults that can be put as tags or as a cut: it changes the TiffFile before its bytes are
    // made. The file is built only when the loop calls the function, from a fresh base each time.
    auto with = [&](std::function<void(TiffFile&)> change) {
        return [=] {
            TiffFile f = base();
            change(f);
            return f.bytes();
        };
    };
    // For faults in the fixed header and the entry count, it overwrites finished bytes. The
    // numbers have their low byte first, so {0, 0, 1, 0} at offset 4 is a directory at 65536 and
    // {0, 0, 0, 0x90} one at 0x90000000.
    auto patched = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        return [=] {
            Bytes b = base().bytes();
            std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
            return b;
        };
    };
    // Some values sit just past a limit: 16384 four-bit rows make 65536 page rows, one more than
    // 65535, and 2049 strips are one too many. The short directory keeps the 8-byte header, the
    // 2-byte count and three 12-byte entries.
    const Case cases[] = {
        {"neither II nor MM", patched(0, {'I', 'M'})},
        {"not 42", patched(2, {43, 0})},
        {"directory past the end", patched(4, {0, 0, 1, 0})},
        {"directory offset beyond 2 GB", patched(4, {0, 0, 0, 0x90})},
        {"no entries", patched(8, {0, 0})},
        {"directory cut short", with([](TiffFile& f) { f.truncateTo = 8 + 2 + 12 * 3; })},
        {"no Compression", with([](TiffFile& f) { f.remove(259); })},
        {"Group 3 uncompressed mode",
         with([](TiffFile& f) { f.set(259, kTiffShort, {3}).add(292, kTiffLong, {2}); })},
        {"JPEG", with([](TiffFile& f) { f.set(259, kTiffShort, {7}); })},
        {"Deflate", with([](TiffFile& f) { f.set(259, kTiffShort, {8}); })},
        {"LZW with differencing",
         with([](TiffFile& f) { f.set(259, kTiffShort, {5}).add(317, kTiffShort, {2}); })},
        {"8 bits per sample", with([](TiffFile& f) { f.set(258, kTiffShort, {8}); })},
        {"4-bit fax code",
         with([](TiffFile& f) { f.set(258, kTiffShort, {4}).set(259, kTiffShort, {2}); })},
        {"three samples per pel", with([](TiffFile& f) { f.add(277, kTiffShort, {3}); })},
        {"RGB", with([](TiffFile& f) { f.add(262, kTiffShort, {2}); })},
        {"no width", with([](TiffFile& f) { f.remove(256); })},
        {"width 0", with([](TiffFile& f) { f.set(256, kTiffLong, {0}); })},
        {"width beyond 65535", with([](TiffFile& f) { f.set(256, kTiffLong, {65536}); })},
        {"length 0", with([](TiffFile& f) { f.set(257, kTiffLong, {0}); })},
        {"4-bit rows beyond 65535 page rows",
         with([](TiffFile& f) { f.set(258, kTiffShort, {4}).set(257, kTiffLong, {16384}); })},
        {"4-bit rows too wide to split",
         with([](TiffFile& f) { f.set(258, kTiffShort, {4}).set(256, kTiffLong, {30000}); })},
        {"no StripOffsets", with([](TiffFile& f) { f.remove(273); })},
        {"StripOffsets of type RATIONAL", with([](TiffFile& f) {
             f.set(273, test::kTiffRational, {8, 1});
         })},
        {"strip tables past the end",
         with([](TiffFile& f) { f.truncateTo = f.bytes().size() - 18; })},
        {"more strips than the table holds",
         with([](TiffFile& f) { f.set(273, kTiffLong, std::vector<std::uint32_t>(2049, 8)); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(read(c.file()));
    }
}

class TiffWriters : public ::testing::Test {
protected:
    CodecBench bench;
};

std::uint32_t le32(const Bytes& b, std::size_t at) {
    // Widened before the shifts, since a byte promoted to a signed int could overflow when moved
    // up by 24. The caller makes sure that four bytes are there.
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}
std::uint16_t le16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

TEST_F(TiffWriters, WriteTheRealStripByteCountAndBlackIsZeroAndReadBackAsSaved) {
    struct Case {
        const char* what;
        FormatEntry writer;
        std::uint16_t compression;
    };
    const Case cases[] = {
        {"TIFF UNCOMP", tiffEntry(), 1},
        {"TIFF PACK", tiffPackEntry(), 32773},
    };
    // 7 bytes wide (the right corner's byte has pels in the range), 11 rows; rows with runs
    // and rows of distinct bytes, so that both packet kinds are written.
    const RangeCorners range{3, 0, 5, 9, 5, 16};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int r = 0; r < bench.page().pageRows; ++r) {
            Bytes row =
                test::streamBytes(bench.page().rowBytes(), static_cast<std::size_t>(r) * 13);
            // Bytes 4 to 8 lie inside the saved bytes 3 to 9, so every third row is one byte, a
            // run of five, and one more byte.
            if (r % 3 == 0) std::fill(row.begin() + 4, row.begin() + 9, std::uint8_t{0x3C});
            bench.setPageRow(r, row);
        }
        std::vector<Bytes> saved;
        for (int r = 5; r < 16; ++r) {
            const Bytes row = bench.pageRow(r);
            // Whole bytes are kept, though the range ends at pel 5 of byte 9: the writers save
            // that byte complete, giving a width of 7 * 8 = 56 pels.
            saved.emplace_back(row.begin() + 3, row.begin() + 10);
        }
        // Both writers use the same name, so the first one's file is removed before the second
        // saves. On the first pass there may be nothing to remove, which is no error.
        std::filesystem::remove(bench.hostPath("OUT.TIF"));
        ASSERT_TRUE(test::saveRange(bench, c.writer, "OUT.TIF", range));
        const Bytes file = bench.readFile("OUT.TIF");
        // Has to stop the test if it fails: the reads below go up to byte 165 without a check of
        // their own.
        ASSERT_GT(file.size(), 174u);
        EXPECT_EQ(le16(file, 8), 13);  // entries
        // Each entry: tag, then the value at +8 (SHORT values in the low half).
        std::map<std::uint16_t, std::uint32_t> values;
        for (std::size_t i = 0; i < 13; ++i) {
            const std::size_t at = 10 + 12 * i;
            // A tag the writer left out is simply not in the map; looking it up below then gives
            // 0, which none of the expected values is.
            values[le16(file, at)] =
                le16(file, at + 2) == kTiffShort ? le16(file, at + 8) : le32(file, at + 8);
        }
        EXPECT_EQ(values[256], 56u);
        EXPECT_EQ(values[257], 11u);
        EXPECT_EQ(values[259], c.compression);
        EXPECT_EQ(values[262], 1u);
        EXPECT_EQ(values[273], 174u);
        // The strip is the last thing in the file, so its true length is whatever follows offset
        // 174.
        EXPECT_EQ(values[279], file.size() - 174);
        if (c.compression == 1) {
            EXPECT_EQ(file.size(), 174u + 7 * 11);
        }

        // A second bench, because the first one's page still holds the picture. The range came
        // from byte 3 and row 5 but is read back at the top-left corner.
        CodecBench reader;
        ASSERT_TRUE(readFile(reader, file));
        // One row more than was saved, to see that the read stops after row 10.
        for (int r = 0; r < 12; ++r) {
            Bytes expected(reader.page().rowBytes(), kUntouched);
            if (r < 11)
                std::copy(saved[static_cast<std::size_t>(r)].begin(),
                          saved[static_cast<std::size_t>(r)].end(), expected.begin());
            ASSERT_EQ(reader.pageRow(r), expected) << "row " << r;
        }
    }
}

}  // namespace
}  // namespace talven
