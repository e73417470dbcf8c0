/*
 * Checks the PCX run decoder and row encoder, separately on fixed bytes and then together on a
 * round trip. The decoder keeps an unfinished run between calls, so input and output may be cut at
 * any byte. The encoder sees one row at a time and refuses an output smaller than pcxRowBound.
 * Since runs end with their row, the coded rows can be joined and decoded as one stream.
 */
#include "codecs/coding/pcx_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "codecs/coding/coding_test_support.h"

namespace talven::coding {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes decodeInPieces(const Bytes& input, std::size_t inChunk, std::size_t outChunk) {
    PcxRunDecoder decoder;
    Bytes decoded;
    std::size_t pos = 0;
    while (true) {
        const std::size_t n = std::min(inChunk, input.size() - pos);
        const Bytes piece(input.begin() + static_cast<std::ptrdiff_t>(pos),
                          input.begin() + static_cast<std::ptrdiff_t>(pos + n));
        Bytes out(outChunk);
        const auto step = decoder.decode(piece, out);
        decoded.insert(decoded.end(), out.begin(),
                       out.begin() + static_cast<std::ptrdiff_t>(step.produced));
        pos += step.consumed;
        // Both counts have to be zero to stop. With one-byte pieces a count byte is consumed
        // without producing anything, and the later copies of a run are produced without consuming
        // anything.
        if (step.consumed == 0 && step.produced == 0) return decoded;
    }
}

Bytes encodeRow(const Bytes& row) {
    Bytes out(pcxRowBound(row.size()));
    const auto n = encodePcxRow(row, out);
    EXPECT_TRUE(n.has_value());
    out.resize(n.value_or(0));
    return out;
}

TEST(PcxRunDecoder, CountBytesRepeatTheirValueAndOtherBytesStandAlone) {
    struct Case {
        const char* what;
        Bytes coded;
        Bytes decoded;
    };
    // The low six bits of a byte from 0xC0 up are the count, so 0xC3 means 3 and 0xFF means 63.
    // The byte after it is taken as a value whatever it is: 0xC5 following 0xC2 is written twice,
    // not read as a count.
    const Case cases[] = {
        {"a count of three", {0xC3, 0x55}, {0x55, 0x55, 0x55}},
        {"a count of 0 writes nothing and takes its value", {0xC0, 0x55, 0x12}, {0x12}},
        {"the largest count", {0xFF, 0x01}, Bytes(63, 0x01)},
        {"bytes below 0xC0 stand alone", {0x00, 0x3F, 0x40, 0xBF}, {0x00, 0x3F, 0x40, 0xBF}},
        {"a count byte as the value", {0xC2, 0xC5}, {0xC5, 0xC5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decodeInPieces(c.coded, 100, 100), c.decoded);
        EXPECT_EQ(decodeInPieces(c.coded, 1, 1), c.decoded);
    }
}

TEST(PcxRunDecoder, RunGoesOnPastTheOutputEnd) {
    PcxRunDecoder decoder;
    // A run of five against a row of three leaves two copies for the next call, and 0x01 then
    // fills the third place.
    const Bytes input = {0xC5, 0x77, 0x01};
    Bytes row(3);
    auto step = decoder.decode(input, row);
    EXPECT_EQ(step.produced, 3u);
    EXPECT_TRUE(decoder.inRun());
    step = decoder.decode(std::span(input).subspan(step.consumed), row);
    EXPECT_EQ(step.produced, 3u);
    EXPECT_EQ(row, (Bytes{0x77, 0x77, 0x01}));
    EXPECT_FALSE(decoder.inRun());
}

TEST(PcxRunDecoder, CountWithoutValueIsLeftInHand) {
    PcxRunDecoder decoder;
    Bytes out(10);
    const Bytes input = {0x01, 0xC4};
    const auto step = decoder.decode(input, out);
    EXPECT_EQ(step.consumed, 2u);
    EXPECT_EQ(step.produced, 1u);
    EXPECT_TRUE(decoder.inRun());
}

TEST(PcxRunEncoder, MakesTheWritersRunChoices) {
    struct Case {
        const char* what;
        Bytes row;
        Bytes coded;
    };
    // 100 zeros split into 63 and 37, and 0xC0 + 37 is 0xE5. A single byte goes out bare below
    // 0x40 and with a count of one from 0x40 up, although the decoder would also accept 0x40 to
    // 0xBF bare. The same rule covers the byte left over from a run of 64.
    const Case cases[] = {
        {"100 zero bytes", Bytes(100, 0x00), {0xFF, 0x00, 0xE5, 0x00}},
        {"a single 0x80 gets a count", {0x80}, {0xC1, 0x80}},
        {"a single 0x20 stands alone", {0x20}, {0x20}},
        {"0x3F stands alone, 0x40 does not", {0x3F, 0x40}, {0x3F, 0xC1, 0x40}},
        {"a single 0xC0 and 0xFF", {0xC0, 0xFF}, {0xC1, 0xC0, 0xC1, 0xFF}},
        {"a pair", {0x07, 0x07}, {0xC2, 0x07}},
        {"63 equal bytes", Bytes(63, 0x99), {0xFF, 0x99}},
        {"64 equal low bytes", Bytes(64, 0x05), {0xFF, 0x05, 0x05}},
        {"64 equal high bytes", Bytes(64, 0xD0), {0xFF, 0xD0, 0xC1, 0xD0}},
        {"127 equal bytes", Bytes(127, 0x05), {0xFF, 0x05, 0xFF, 0x05, 0x05}},
        {"an empty row", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(encodeRow(c.row), c.coded);
    }
}

TEST(PcxRunEncoder, RefusesOutputBelowTheBound) {
    // Ten equal bytes would code to just two, so the refusal depends on the bound for the row's
    // length, not on the space this row needs.
    const Bytes row(10, 0xC7);
    Bytes out(pcxRowBound(row.size()) - 1);
    EXPECT_FALSE(encodePcxRow(row, out).has_value());
}

TEST(PcxRuns, RowsSurviveARoundTripInAnyPieces) {
    // All values are 0xC0 or above with no equal neighbours, so each needs a count byte and the
    // 300 bytes code to 600.
    Bytes highBytes(300);
    for (std::size_t i = 0; i < highBytes.size(); ++i)
        highBytes[i] = static_cast<std::uint8_t>(0xC0 + i % 64);
    const Bytes rows[] = {
        Bytes(62, 0xC0),
        Bytes(63, 0xFF),
        Bytes(64, 0xC1),
        Bytes(65, 0x00),
        Bytes(127, 0x3F),
        Bytes(128, 0x40),
        highBytes,
        test::randomBytes(3000, 3, 2),
        test::randomBytes(3000, 4),
    };
    // Rows are coded one by one; the stream of them decodes as one.
    Bytes stream;
    Bytes all;
    for (const Bytes& row : rows) {
        const Bytes coded = encodeRow(row);
        stream.insert(stream.end(), coded.begin(), coded.end());
        all.insert(all.end(), row.begin(), row.end());
    }
    EXPECT_EQ(decodeInPieces(stream, 1, 1), all);
    EXPECT_EQ(decodeInPieces(stream, 7, 64), all);
    EXPECT_EQ(decodeInPieces(stream, stream.size(), all.size()), all);
}

}  // namespace
}  // namespace talven::coding
