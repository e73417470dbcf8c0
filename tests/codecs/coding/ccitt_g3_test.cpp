/*
 * Checks the Group 3 fax encoder and decoder against hand-written code strings, against broken
 * input and against each other. Rows are built from run lengths, and codes from strings of 0 and
 * 1. encodeRows collects one encoder's output into a single stream, and decodeRows feeds a stream
 * back in chunks of a chosen size, recording each row and status. Small chunks matter because they
 * make the decoder stop and resume inside a code, so its state between calls is tested as well as
 * its tables. Random rows then go through both directions in several layouts.
 */
#include "codecs/coding/ccitt_g3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "codecs/coding/coding_test_support.h"

namespace talven::coding {
namespace {

using test::bits;
using Bytes = std::vector<std::uint8_t>;
using Status = G3Decoder::Status;

// Mirrors the bits within each byte and keeps the byte order, which turns a stream filled from the
// most significant bit into one filled from the least. Bit 0 is read first and shifted up seven
// times, so 0x01 becomes 0x80 and 0x79 becomes 0x9E.
Bytes reversedBits(Bytes bytes) {
    for (auto& b : bytes) {
        std::uint8_t r = 0;
        for (int i = 0; i < 8; ++i) r = static_cast<std::uint8_t>(r << 1 | (b >> i & 1));
        b = r;
    }
    return bytes;
}

// A packed row (set bit = white) from runs, white first.
Bytes rowOfRuns(std::uint32_t width, const std::vector<std::uint32_t>& runs) {
    // The runs must not add up to more than width, since nothing here checks pel against the
    // buffer. Unused bits after the last pel stay 0. For width 16 and runs 2, 3, 11, pels 0-1 and
    // 5-15 are set, giving C7 FF.
    Bytes row((width + 7) / 8, 0);
    std::uint32_t pel = 0;
    bool white = true;
    for (std::uint32_t run : runs) {
        for (std::uint32_t i = 0; i < run; ++i, ++pel) {
            if (white) row[pel / 8] |= static_cast<std::uint8_t>(0x80 >> pel % 8);
        }
        // The colour flips even after a run of 0, which is how a list starting with 0 describes a
        // row that begins in black.
        white = !white;
    }
    return row;
}

// One encoder takes all the rows, so bits left over from one row can carry into the next. out is
// scratch space of rowBound bytes that is reused for each call, and only the first n bytes of it
// are appended.
Bytes encodeRows(const G3EncoderOptions& options, const std::vector<Bytes>& rows) {
    G3Encoder encoder(options);
    Bytes stream;
    Bytes out(G3Encoder::rowBound(options.widthPels));
    for (const Bytes& row : rows) {
        const auto n = encoder.encodeRow(row, out);
        EXPECT_TRUE(n.has_value());
        // A refused row has already failed the expectation; value_or(0) then appends nothing, so
        // the test goes on to report the mismatch instead of reading an empty result.
        stream.insert(stream.end(), out.begin(),
                      out.begin() + static_cast<std::ptrdiff_t>(n.value_or(0)));
    }
    // finish comes once, after the last row, and its bytes belong to the stream too: an unaligned
    // row may end in the middle of a byte.
    const auto n = encoder.finish(out);
    EXPECT_TRUE(n.has_value());
    stream.insert(stream.end(), out.begin(),
                  out.begin() + static_cast<std::ptrdiff_t>(n.value_or(0)));
    return stream;
}

// After a normal stop, statuses is one entry longer than rows.
struct Decoded {
    std::vector<Bytes> rows;
    std::vector<Status> statuses;  // one per row, then the status that stopped the decoding
};

// Decodes rows until the data ends or the decoder stops, `chunk` input bytes at a time.
Decoded decodeRows(const G3DecoderOptions& options, const Bytes& stream, std::size_t chunk) {
    G3Decoder decoder(options);
    Decoded decoded;
    // The buffer lives outside the loop because a row fed in small chunks takes several calls, and
    // each of them must get the same buffer. push_back stores a copy, so the next row can
    // overwrite it.
    Bytes row((options.widthPels + 7) / 8);
    std::size_t pos = 0;
    // The cap makes a decoder that keeps reporting rows without using input fail the test instead
    // of hanging it.
    while (decoded.rows.size() < 100000) {
        // Once the stream is used up n is 0, and the decoder is still called with an empty span.
        // That call yields the closing NeedInput.
        const std::size_t n = std::min(chunk, stream.size() - pos);
        const auto step = decoder.decodeRow(std::span(stream).subspan(pos, n), row);
        // Only the consumed bytes are skipped. A row may end before its chunk does, and the rest
        // must be offered again for the next row.
        pos += step.consumed;
        const bool rowEnded = step.status == Status::RowComplete ||
                              step.status == Status::RowEndedByEol ||
                              step.status == Status::RowOverrun;
        if (rowEnded) {
            decoded.rows.push_back(row);
            decoded.statuses.push_back(step.status);
        } else if (step.status != Status::NeedInput || pos == stream.size()) {
            // Reached on BadCode or EndOfPage, or on NeedInput with no bytes left. NeedInput with
            // bytes left takes neither branch and goes round for the next chunk.
            decoded.statuses.push_back(step.status);
            return decoded;
        }
    }
    ADD_FAILURE() << "the decoder did not stop";
    return decoded;
}

// One row in both forms: runs are pel counts starting with white, and code is text for bits(),
// where spaces only separate the code words and the last byte is filled with zeros.
struct KnownRow {
    const char* what;
    std::uint32_t width;
    std::vector<std::uint32_t> runs;
    const char* code;
};

// Rows and their codes as T.4's tables give them, each row on a byte boundary.
const KnownRow kKnownRows[] = {
    {"8 white", 8, {8}, "10011"},
    {"2 white, 3 black, 11 white", 16, {2, 3, 11}, "0111 10 01000"},
    {"a black row starts with white 0", 8, {0, 8}, "00110101 000101"},
    {"one black pel", 1, {0, 1}, "00110101 010"},
    {"white 64 is a make-up and white 0", 64, {64}, "11011 00110101"},
    {"white 1728", 1728, {1728}, "010011011 00110101"},
    {"black 1000 = 960 + 40", 1000, {0, 1000}, "00110101 0000001110011 000001101100"},
    {"white 1856, a shared make-up", 1856, {1856}, "00000001100 00110101"},
    {"white 2600 = 2560 + 40", 2600, {2600}, "000000011111 00101001"},
    {"black 5200 = 2560 + 2560 + 64 + 16",
     5200,
     {0, 5200},
     "00110101 000000011111 000000011111 0000001111 0000010111"},
    {"white 61, black 63", 124, {61, 63}, "00110010 000001100111"},
};

// Only the width is set, so this also pins the default layout: no EOL, and zero fill up to the
// byte boundary, as bits() produces.
TEST(G3Encoder, WritesTheCodesOfTheRecommendation) {
    for (const KnownRow& k : kKnownRows) {
        SCOPED_TRACE(k.what);
        G3EncoderOptions options;
        options.widthPels = k.width;
        EXPECT_EQ(encodeRows(options, {rowOfRuns(k.width, k.runs)}), bits(k.code));
    }
}

TEST(G3Decoder, ReadsTheCodesOfTheRecommendation) {
    for (const KnownRow& k : kKnownRows) {
        SCOPED_TRACE(k.what);
        G3DecoderOptions options;
        options.widthPels = k.width;
        // One byte at a time splits codes across calls. The 5200-pel row has 8+12+12+10+10 = 52
        // bits, so it arrives in 7 pieces.
        const Decoded decoded = decodeRows(options, bits(k.code), 1);
        // This must be an ASSERT, because the next lines index the first row and status.
        ASSERT_EQ(decoded.rows.size(), 1u);
        EXPECT_EQ(decoded.rows[0], rowOfRuns(k.width, k.runs));
        EXPECT_EQ(decoded.statuses[0], Status::RowComplete);
    }
}

TEST(G3Coder, FillOrderAndSenseChangeOnlyTheBytes) {
    const Bytes code = bits("0111 10 01000");  // 2 white, 3 black, 11 white
    const Bytes row = rowOfRuns(16, {2, 3, 11});
    // The row is C7 FF, so the inverse is 38 00. The width is a multiple of 8, which leaves no
    // unused tail bits whose value inversion would put in question. The casts are needed because ~
    // works on int.
    const Bytes inverted = {static_cast<std::uint8_t>(~row[0]), static_cast<std::uint8_t>(~row[1])};

    G3DecoderOptions decoding;
    decoding.widthPels = 16;
    decoding.fillOrder = G3FillOrder::LsbFirst;
    decoding.sense = G3Sense::BlackIsOne;
    EXPECT_EQ(decodeRows(decoding, reversedBits(code), 1).rows, std::vector<Bytes>{inverted});

    G3EncoderOptions encoding;
    encoding.widthPels = 16;
    encoding.fillOrder = G3FillOrder::LsbFirst;
    encoding.sense = G3Sense::BlackIsOne;
    EXPECT_EQ(encodeRows(encoding, {inverted}), reversedBits(code));
}

TEST(G3Decoder, EolsEndRowsAndPassAtRowStarts) {
    struct Case {
        const char* what;
        G3Alignment alignment;
        std::uint32_t width;
        const char* code;
        std::vector<Bytes> rows;
        std::vector<Status> statuses;
    };
    const Bytes white8 = {0xFF};
    const Bytes black8 = {0x00};
    // Each text can be traced by hand. In the short row, 1100 is 5 white pels (F8 00), the EOL
    // closes it at 5 of 16, and 101010 is 16 white. In the missing-EOL case, 5 white, 3 black and
    // 8 white fill only 16 of 32 pels. In the aligned fill case each EOL ends on a byte boundary:
    // 4+12 bits, then 5+7+12, 8+4+12 and 11+1+12. In the last case the skipped bits are 1111, so
    // skipping cannot depend on their being zero.
    const Case cases[] = {
        {"unaligned rows each ended by an EOL",
         G3Alignment::Unaligned,
         8,
         "10011 000000000001 00110101 000101 000000000001",
         {white8, black8},
         {Status::RowComplete, Status::RowComplete, Status::NeedInput}},
        {"EOLs in front of rows, with fill zeros",
         G3Alignment::Unaligned,
         8,
         "0000 000000000001 10011 0000000 000000000001 10011",
         {white8, white8},
         {Status::RowComplete, Status::RowComplete, Status::NeedInput}},
        {"an EOL ends a short row",
         G3Alignment::Unaligned,
         16,
         "1100 000000000001 101010",
         {{0xF8, 0x00}, {0xFF, 0xFF}},
         {Status::RowEndedByEol, Status::RowComplete, Status::NeedInput}},
        {"a missing EOL runs two lines into one",
         G3Alignment::Unaligned,
         32,
         "1100 10 10011 000000000001",
         {{0xF8, 0xFF, 0x00, 0x00}},
         {Status::RowEndedByEol, Status::NeedInput}},
        {"six EOLs end the page",
         G3Alignment::Unaligned,
         8,
         "10011 000000000001 000000000001 000000000001 000000000001 000000000001 "
         "000000000001 10011",
         {white8},
         {Status::RowComplete, Status::EndOfPage}},
        // The fill before the third EOL begins in the byte its row ended in.
        {"aligned rows after fill-bit EOLs",
         G3Alignment::ByteAlignedRows,
         8,
         "0000 000000000001 10011 0000000 000000000001 0111 0010 0000 000000000001 "
         "000111 00011 0 000000000001 10011",
         {white8, {0xC0}, {0x80}, white8},
         {Status::RowComplete, Status::RowComplete, Status::RowComplete, Status::RowComplete,
          Status::NeedInput}},
        {"aligned rows skip the rest of their last byte",
         G3Alignment::ByteAlignedRows,
         4,
         "1011 1111 1011 0000",
         {{0xF0}, {0xF0}},
         {Status::RowComplete, Status::RowComplete, Status::NeedInput}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        G3DecoderOptions options;
        options.widthPels = c.width;
        options.alignment = c.alignment;
        // A chunk of 1000 exceeds each of these streams, so rows and statuses must be the same
        // whether the input comes whole or byte by byte.
        for (std::size_t chunk : {std::size_t{1}, std::size_t{1000}}) {
            const Decoded decoded = decodeRows(options, bits(c.code), chunk);
            EXPECT_EQ(decoded.rows, c.rows);
            EXPECT_EQ(decoded.statuses, c.statuses);
        }
    }
}

TEST(G3Decoder, HostileBitsEndInAStatus) {
    struct Case {
        const char* what;
        std::uint32_t width;
        Bytes input;
        Status status;
        Bytes row;
    };
    Bytes makeUps;  // 2560 over and over, never a terminating code
    // Three bytes hold two 12-bit codes 000000011111, so the 1000 rounds ask for 2000 * 2560 =
    // 5,120,000 pels in a single white run.
    for (int i = 0; i < 1000; ++i) makeUps.insert(makeUps.end(), {0x01, 0xF0, 0x1F});
    // The expected rows show when pels are written. Make-up codes alone leave the row zero, since
    // no terminating code completes the run. White 20 in a 10-pel row is cut to FF C0, and 2 white
    // plus 10 black is cut to C0 00.
    const Case cases[] = {
        {"eight zeros and a one are no code",
         16,
         bits("1100 00000000 1"),
         Status::BadCode,
         {0xF8, 0x00}},
        {"ten zeros and a one are no EOL", 16, bits("0000000000 1"), Status::BadCode, {0x00, 0x00}},
        {"a run past the width is clipped", 10, bits("0001000"), Status::RowOverrun, {0xFF, 0xC0}},
        {"a black run past the width", 10, bits("0111 0000100"), Status::RowOverrun, {0xC0, 0x00}},
        {"make-up codes without end", 64, makeUps, Status::NeedInput, Bytes(8, 0x00)},
        {"zeros without end", 64, Bytes(5000, 0x00), Status::NeedInput, Bytes(8, 0x00)},
        {"a cut-off row", 64, bits("1000 010"), Status::NeedInput, {0xE0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        G3DecoderOptions options;
        options.widthPels = c.width;
        G3Decoder decoder(options);
        // A row buffer of exactly the row's bytes, one byte of the row's tail guarded.
        Bytes row((c.width + 7) / 8 + 1, 0xA5);
        const auto step = decoder.decodeRow(c.input, std::span(row).first(row.size() - 1));
        EXPECT_EQ(step.status, c.status);
        // The buffer starts as A5, so a match also proves that the bytes after the last decoded
        // pel were set to zero, even when the row failed or was cut off.
        EXPECT_EQ(Bytes(row.begin(), row.end() - 1), c.row);
        EXPECT_EQ(row.back(), 0xA5);
        if (c.status == Status::NeedInput) {
            // Asking for more input means that the decoder has taken in all it was given, however
            // long the zeros or make-up codes go on.
            EXPECT_EQ(step.consumed, c.input.size());
        }
        if (c.status == Status::BadCode) {
            // This call passes the whole buffer, guard byte included, so it has to come after the
            // guard has been checked.
            EXPECT_EQ(decoder.decodeRow(c.input, row).status, Status::BadCode);
        }
    }
}

// Rows of runs whose lengths come from a mix of short and long ones.
std::vector<Bytes> randomRows(std::uint32_t width, std::size_t count, std::uint32_t seed) {
    // A fixed seed repeats the same rows on each run, though another standard library may draw
    // different values from the distribution.
    std::mt19937 generator(seed);
    std::vector<Bytes> rows;
    for (std::size_t r = 0; r < count; ++r) {
        std::vector<std::uint32_t> runs;
        std::uint32_t total = 0;
        while (total < width) {
            // A limit of 3 gives short runs, 70 reaches just past the first make-up code at 64,
            // and 3000 passes the largest one at 2560.
            const std::uint32_t limits[] = {3, 70, 3000};
            std::uint32_t run =
                std::uniform_int_distribution<std::uint32_t>(0, limits[generator() % 3])(generator);
            // Only the first run may be 0, for a row starting in black. A later 0 would join its
            // two neighbours into one run of the same colour.
            if (!runs.empty() && run == 0) run = 1;
            // Clipping makes the runs add up to exactly width, as rowOfRuns needs.
            run = std::min(run, width - total);
            runs.push_back(run);
            total += run;
        }
        rows.push_back(rowOfRuns(width, runs));
    }
    return rows;
}

TEST(G3Coder, RowsSurviveARoundTripInEveryLayout) {
    struct Layout {
        G3Alignment alignment;
        G3Eol eol;
    };
    const Layout layouts[] = {
        {G3Alignment::ByteAlignedRows, G3Eol::None},
        {G3Alignment::ByteAlignedRows, G3Eol::BeforeEachRow},
        {G3Alignment::Unaligned, G3Eol::AfterEachRow},
        {G3Alignment::Unaligned, G3Eol::BeforeEachRow},
        {G3Alignment::Unaligned, G3Eol::None},
    };
    // The widths lie around byte edges, around the make-up steps at 64 and 1728, and just past
    // 2560 and 5200, where one or two of the largest make-up codes can be needed.
    for (std::uint32_t width : {1u, 7u, 9u, 63u, 64u, 65u, 1727u, 1728u, 1729u, 2561u, 5201u}) {
        const std::vector<Bytes> rows = randomRows(width, 12, width);
        for (const Layout& layout : layouts) {
            SCOPED_TRACE(testing::Message() << width << " pels, layout " << int(layout.alignment)
                                            << "/" << int(layout.eol));
            G3EncoderOptions encoding;
            encoding.widthPels = width;
            encoding.alignment = layout.alignment;
            encoding.eol = layout.eol;
            const Bytes stream = encodeRows(encoding, rows);
            EXPECT_LE(stream.size(), rows.size() * G3Encoder::rowBound(width));
            G3DecoderOptions decoding;
            // The decoder is told the width and alignment but not the EOL choice, so it has to
            // recognise EOLs by itself. Only rows are compared below.
            decoding.widthPels = width;
            decoding.alignment = layout.alignment;
            for (std::size_t chunk : {std::size_t{1}, std::size_t{5}, stream.size()}) {
                const Decoded decoded = decodeRows(decoding, stream, chunk);
                EXPECT_EQ(decoded.rows, rows);
            }
        }
    }
}

// Covers the pairing that the layout table above leaves out: the default alignment with an EOL
// after each row.
TEST(G3Coder, NarrowAlignedRowsReadBackWithAnEolAfterEach) {
    G3EncoderOptions encoding;
    encoding.widthPels = 1728;
    encoding.eol = G3Eol::AfterEachRow;
    const std::vector<Bytes> rows = randomRows(1728, 20, 99);
    const Bytes stream = encodeRows(encoding, rows);
    G3DecoderOptions decoding;
    decoding.widthPels = 1728;
    EXPECT_EQ(decodeRows(decoding, stream, 3).rows, rows);
}

TEST(G3Encoder, RefusesShortRowsAndOutput) {
    G3EncoderOptions options;
    options.widthPels = 17;
    G3Encoder encoder(options);
    // 17 pels need 3 row bytes. A 2-byte row and an output one byte under the bound are both
    // refused, and the same encoder must still accept a correct call afterwards.
    Bytes out(G3Encoder::rowBound(17));
    EXPECT_FALSE(encoder.encodeRow(Bytes(2), out).has_value());
    EXPECT_FALSE(encoder.encodeRow(Bytes(3), std::span(out).first(out.size() - 1)).has_value());
    EXPECT_TRUE(encoder.encodeRow(Bytes(3), out).has_value());
}

}  // namespace
}  // namespace talven::coding
