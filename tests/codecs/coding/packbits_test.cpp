/*
 * Checks the PackBits decoder and row encoder against each other and against fixed byte sequences.
 * The decoder is a stream: each call reports how much input it consumed and output it produced,
 * and a packet cut off by either end carries over to the next call. The encoder takes one whole
 * row and wants an output as large as packBitsRowBound says. Two helpers turn both into plain
 * vector comparisons; the last tests call decode directly to watch packets that cross a row end or
 * stop short.
 */
#include "codecs/coding/packbits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "codecs/coding/coding_test_support.h"

namespace talven::coding {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Decodes all of `input`, handing it over `inChunk` bytes at a time and taking the output
// `outChunk` bytes at a time, each piece in a buffer of exactly that size.
Bytes decodeInPieces(PackBitsDecoder& decoder, const Bytes& input, std::size_t inChunk,
                     std::size_t outChunk) {
    Bytes decoded;
    std::size_t pos = 0;
    while (true) {
        // Once the input is used up n is 0, and decode still gets called with an empty piece,
        // because a repeat may have copies left to write when its last input byte is gone.
        const std::size_t n = std::min(inChunk, input.size() - pos);
        const Bytes piece(input.begin() + static_cast<std::ptrdiff_t>(pos),
                          input.begin() + static_cast<std::ptrdiff_t>(pos + n));
        Bytes out(outChunk);
        const auto step = decoder.decode(piece, out);
        decoded.insert(decoded.end(), out.begin(),
                       out.begin() + static_cast<std::ptrdiff_t>(step.produced));
        pos += step.consumed;
        if (step.consumed == 0 && step.produced == 0) return decoded;
    }
}

Bytes encodeRow(const Bytes& row) {
    Bytes out(packBitsRowBound(row.size()));
    const auto n = encodePackBitsRow(row, out);
    EXPECT_TRUE(n.has_value());
    out.resize(n.value_or(0));
    return out;
}

// Apple Technical Note TN1023's example, packed and unpacked.
const Bytes kTechNotePacked = {0xFE, 0xAA, 0x02, 0x80, 0x00, 0x2A, 0xFD, 0xAA,
                               0x03, 0x80, 0x00, 0x2A, 0x22, 0xF7, 0xAA};
// Flags below 0x80 start a literal of flag + 1 bytes; flags above it repeat the next byte 257 -
// flag times. So 0xFE, 0xAA gives three 0xAA, 0x02 copies three bytes, and the closing 0xF7 (247)
// gives ten.
const Bytes kTechNoteUnpacked = {0xAA, 0xAA, 0xAA, 0x80, 0x00, 0x2A, 0xAA, 0xAA,
                                 0xAA, 0xAA, 0x80, 0x00, 0x2A, 0x22, 0xAA, 0xAA,
                                 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};

TEST(PackBits, TechnicalNoteExampleDecodesAndEncodes) {
    PackBitsDecoder decoder;
    EXPECT_EQ(decodeInPieces(decoder, kTechNotePacked, 100, 100), kTechNoteUnpacked);
    EXPECT_FALSE(decoder.inPacket());
    EXPECT_EQ(encodeRow(kTechNoteUnpacked), kTechNotePacked);
}

Bytes repeated(std::size_t count, std::uint8_t value) {
    return Bytes(count, value);
}
Bytes counting(std::size_t count) {
    Bytes bytes(count);
    // Neighbours differ by 7 modulo 256, so no two adjacent bytes are equal and the encoder finds
    // nothing to repeat.
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}
Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(PackBitsEncoder, MakesTheWritersRunChoices) {
    struct Case {
        const char* what;
        Bytes row;
        Bytes packed;
    };
    // A repeat of 72 is flagged 257 - 72 = 185, or 0xB9, and 128, the longest packet, gives 0x81.
    // What a longer run leaves over is coded by itself: one byte as a literal, two as a repeat.
    const Case cases[] = {
        {"a pair is a repeat packet, even between literals",
         {0x01, 0x05, 0x05, 0x02},
         {0x00, 0x01, 0xFF, 0x05, 0x00, 0x02}},
        {"72 equal bytes, a MacPaint row", repeated(72, 0x3C), {0xB9, 0x3C}},
        {"128 equal bytes in one packet", repeated(128, 0x11), {0x81, 0x11}},
        {"129 equal bytes leave a literal of one", repeated(129, 0x11), {0x81, 0x11, 0x00, 0x11}},
        {"130 equal bytes leave a pair", repeated(130, 0x11), {0x81, 0x11, 0xFF, 0x11}},
        {"a single byte", {0x80}, {0x00, 0x80}},
        {"an empty row", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(encodeRow(c.row), c.packed);
    }
    // Literal packets hold at most 128 bytes.
    const Bytes packed = encodeRow(counting(129));
    ASSERT_EQ(packed.size(), 131u);
    EXPECT_EQ(packed[0], 0x7F);
    EXPECT_EQ(packed[129], 0x00);
}

TEST(PackBitsEncoder, RefusesOutputBelowTheBound) {
    const Bytes row = counting(300);
    // The 0xEE fill shows that a refusal comes before anything is written, so the buffer is
    // unchanged on failure.
    Bytes out(packBitsRowBound(row.size()) - 1, 0xEE);
    EXPECT_FALSE(encodePackBitsRow(row, out).has_value());
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::uint8_t b) { return b == 0xEE; }));
}

TEST(PackBits, RowsSurviveARoundTripInAnyPieces) {
    const Bytes rows[] = {
        {0x42},
        repeated(127, 0xC3),
        repeated(128, 0x00),
        repeated(129, 0xFF),
        repeated(257, 0x80),
        counting(128),
        counting(129),
        counting(300),
        joined({counting(3), repeated(2, 9), counting(130), repeated(200, 1), {7}}),
        test::randomBytes(2000, 1, 3),  // short runs of few values
        [] {  // a byte and a pair, over and over: the worst case of the bound
            // The single byte stays below 90, so it never joins the 0xEE pair beside it. Each
            // three bytes become two packets of two bytes, and 270 bytes code to 360.
            Bytes bytes;
            for (std::uint8_t i = 0; i < 90; ++i) bytes.insert(bytes.end(), {i, 0xEE, 0xEE});
            return bytes;
        }(),
        test::randomBytes(2000, 2),
    };
    for (const Bytes& row : rows) {
        const Bytes packed = encodeRow(row);
        EXPECT_LE(packed.size(), packBitsRowBound(row.size()));
        for (const auto& [inChunk, outChunk] :
             {std::pair<std::size_t, std::size_t>{1, 1}, {3, 7}, {5000, 5000}}) {
            SCOPED_TRACE(testing::Message()
                         << row.size() << " bytes, pieces " << inChunk << "/" << outChunk);
            PackBitsDecoder decoder;
            EXPECT_EQ(decodeInPieces(decoder, packed, inChunk, outChunk), row);
        }
    }
}

TEST(PackBitsDecoder, Flag80IsSkippedOrRepeatsAsAsked) {
    const Bytes input = {0x80, 0x80, 0x00, 0x01};
    PackBitsDecoder standard(PackBitsFlag80::NoOperation);
    EXPECT_EQ(decodeInPieces(standard, input, 10, 300), (Bytes{0x01}));
    PackBitsDecoder system(PackBitsFlag80::RepeatOf129);
    // The first 0x80 now asks for 257 - 128 = 129 copies, and the second is the value it repeats,
    // not a flag.
    EXPECT_EQ(decodeInPieces(system, input, 10, 300), joined({repeated(129, 0x80), {0x01}}));
}

TEST(PackBitsDecoder, PacketCrossingTheRowEndGoesOnOrIsDropped) {
    // A literal of 5 and a repeat of 4, decoded into rows of 3 bytes.
    const Bytes input = {0x04, 1, 2, 3, 4, 5, 0xFD, 9, 0x01, 6, 7};
    Bytes row(3);
    PackBitsDecoder carried;
    auto step = carried.decode(input, row);
    EXPECT_EQ(row, (Bytes{1, 2, 3}));
    EXPECT_TRUE(carried.inPacket());
    // The input resumes in mid-literal with no flag in front, so the decoder has to remember that
    // two bytes are due. The repeat then starts in the same row.
    step = carried.decode(std::span(input).subspan(step.consumed), row);
    EXPECT_EQ(row, (Bytes{4, 5, 9}));

    // Readers whose rows end with their byte count drop the rest of the packet.
    PackBitsDecoder dropping;
    std::size_t pos = dropping.decode(input, row).consumed;
    dropping.dropPacket();
    // pos gets no correction for the dropped packet, so the decoder itself has to pass over the
    // literal's 4 and 5. Read as a flag, the 4 would start a new literal and the row would not be
    // three 9s.
    step = dropping.decode(std::span(input).subspan(pos), row);
    EXPECT_EQ(row, (Bytes{9, 9, 9}));
    pos += step.consumed;
    dropping.dropPacket();
    step = dropping.decode(std::span(input).subspan(pos), std::span(row).first(2));
    EXPECT_EQ(step.produced, 2u);
    EXPECT_EQ(row[0], 6);
    EXPECT_EQ(row[1], 7);
}

TEST(PackBitsDecoder, TruncatedPacketsStayInHand) {
    // A literal of six with two bytes present, a repeat without its value, and a literal of 128
    // with none. All input is taken in each case, so inPacket is what reveals the cut.
    const Bytes cases[] = {{0x05, 1, 2}, {0xFE}, {0x7F}};
    for (const Bytes& input : cases) {
        PackBitsDecoder decoder;
        Bytes out(200);
        const auto step = decoder.decode(input, out);
        EXPECT_EQ(step.consumed, input.size());
        EXPECT_TRUE(decoder.inPacket());
    }
}

}  // namespace
}  // namespace talven::coding
