/*
 * Checks the decoder and encoder for GEM run-coded lines with hand-written byte sequences, then
 * with a round trip. decodeLines drives one decoder over an input in chunks and collects each
 * finished line with its copy count, so a case can be repeated with different splits and must give
 * the same lines. The encoder cases fix the exact bytes chosen for a row, not just bytes that
 * decode correctly. The round trip joins many coded rows without separators, so one row of the
 * wrong length would shift all that follow.
 */
#include "codecs/coding/gem_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "codecs/coding/coding_test_support.h"

namespace talven::coding {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A decoded line and how many times it is to be placed. The defaulted comparison covers both
// fields, so a wrong copy count fails a test even if the bytes match.
struct Line {
    Bytes bytes;
    std::uint16_t copies;
    bool operator==(const Line&) const = default;
};

// Decodes lines of `lineBytes` until the input is used up, `inChunk` input bytes at a time.
std::vector<Line> decodeLines(const Bytes& input, std::size_t lineBytes,
                              std::uint16_t patternLength, std::size_t inChunk) {
    // The decoder and the line buffer last for the whole input, because an item or a line may be
    // split over calls. lineBytes must not be 0: the decoder then reports EmptyLine and consumes
    // nothing, so the loop would not end.
    GemLineDecoder decoder(patternLength);
    std::vector<Line> lines;
    Bytes line(lineBytes);
    std::size_t pos = 0;
    while (true) {
        const std::size_t n = std::min(inChunk, input.size() - pos);
        const auto step = decoder.decodeLine(std::span(input).subspan(pos, n), line);
        pos += step.consumed;
        // A finished line is taken before the end of input is tested, since a long item can fill
        // further lines after its last byte was read. A line still incomplete at the end is
        // dropped.
        if (step.status == GemLineDecoder::Status::LineDone) {
            lines.push_back({line, step.copies});
        } else if (pos == input.size()) {
            return lines;
        }
    }
}

TEST(GemLineDecoder, DecodesEachKindOfItem) {
    struct Case {
        const char* what;
        std::uint16_t patternLength;
        Bytes coded;
        Bytes line;
    };
    // A code byte holds a count in its low seven bits and the fill in its top bit: 02 is two 00
    // bytes, 83 is three FF bytes. 00 n starts a pattern run, with a two-byte pattern for length 2
    // and one byte for lengths 1 and 3. 80 n copies n bytes as they are, so the 80 and 00 inside
    // the bit string are data. An empty pattern run still takes its pattern bytes, here 12 34.
    const Case cases[] = {
        {"solid runs of zeros and ones", 2, {0x02, 0x83}, {0x00, 0x00, 0xFF, 0xFF, 0xFF}},
        {"a word pattern", 2, {0x00, 0x02, 0xAB, 0xCD, 0x01}, {0xAB, 0xCD, 0xAB, 0xCD, 0x00}},
        {"a byte pattern for length 1", 1, {0x00, 0x05, 0xAB}, {0xAB, 0xAB, 0xAB, 0xAB, 0xAB}},
        {"a byte pattern for length 3",
         3,
         {0x00, 0x04, 0xAB, 0x81},
         {0xAB, 0xAB, 0xAB, 0xAB, 0xFF}},
        {"a bit string", 2, {0x80, 0x03, 0x12, 0x80, 0x00, 0x82}, {0x12, 0x80, 0x00, 0xFF, 0xFF}},
        {"empty items",
         2,
         {0x80, 0x00, 0x00, 0x00, 0x12, 0x34, 0x85},
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t chunk : {std::size_t{1}, std::size_t{100}}) {
            const auto lines = decodeLines(c.coded, 5, c.patternLength, chunk);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], (Line{c.line, 1}));
        }
    }
}

TEST(GemLineDecoder, VerticalReplicationOnlyStartsALine) {
    struct Case {
        const char* what;
        std::uint16_t patternLength;
        Bytes coded;
        std::vector<Line> lines;
    };
    // At a line start, 00 00 FF n gives n + 1 copies: 03 gives 4, 00 gives 1 and FF gives 256,
    // which is why copies needs more than a byte. Inside a line the same bytes are an empty
    // pattern run. With length 2 it takes FF 03 as its pattern; with length 1 it takes only FF,
    // and 03 then codes three 00 bytes.
    const Case cases[] = {
        {"00 00 FF 03 places the next line four times",
         2,
         {0x00, 0x00, 0xFF, 0x03, 0x84},
         {{{0xFF, 0xFF, 0xFF, 0xFF}, 4}}},
        {"with byte patterns too",
         1,
         {0x00, 0x00, 0xFF, 0x00, 0x04, 0x81, 0x83},
         {{{0x00, 0x00, 0x00, 0x00}, 1}, {{0xFF, 0xFF, 0xFF, 0xFF}, 1}}},
        {"inside a line it is a pattern run of 0",
         2,
         {0x82, 0x00, 0x00, 0xFF, 0x03, 0x02},
         {{{0xFF, 0xFF, 0x00, 0x00}, 1}}},
        {"inside a line, byte patterns",
         1,
         {0x81, 0x00, 0x00, 0xFF, 0x03},
         {{{0xFF, 0x00, 0x00, 0x00}, 1}}},
        {"00 00 without FF at a line start",
         2,
         {0x00, 0x00, 0x12, 0x34, 0x84},
         {{{0xFF, 0xFF, 0xFF, 0xFF}, 1}}},
        {"count 0",
         2,
         {0x00, 0x00, 0xFF, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xFF, 0x84},
         {{{0x00, 0x00, 0x00, 0x00}, 1}, {{0xFF, 0xFF, 0xFF, 0xFF}, 256}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t chunk : {std::size_t{1}, std::size_t{100}}) {
            EXPECT_EQ(decodeLines(c.coded, 4, c.patternLength, chunk), c.lines);
        }
    }
}

TEST(GemLineDecoder, ItemsCrossingALineEndGoOnInTheNextLine) {
    // The items make 5 + 4 + 4 = 13 bytes, which is four lines of 3 and one byte dropped. The
    // pattern has to keep its phase over the line end: the second line ends with 12, so the third
    // starts with 34.
    const Bytes coded = {0x85, 0x00, 0x02, 0x12, 0x34, 0x80, 0x04, 1, 2, 3, 4};
    const std::vector<Line> lines = {
        {{0xFF, 0xFF, 0xFF}, 1}, {{0xFF, 0xFF, 0x12}, 1}, {{0x34, 0x12, 0x34}, 1}, {{1, 2, 3}, 1}};
    EXPECT_EQ(decodeLines(coded, 3, 2, 1), lines);
    EXPECT_EQ(decodeLines(coded, 3, 2, 100), lines);
}

TEST(GemLineDecoder, EmptyLineIsRefused) {
    GemLineDecoder decoder(2);
    const Bytes coded = {0x85};
    const auto step = decoder.decodeLine(coded, std::span<std::uint8_t>());
    EXPECT_EQ(step.status, GemLineDecoder::Status::EmptyLine);
    EXPECT_EQ(step.consumed, 0u);
}

// The buffer is allocated at the full bound, as the encoder demands, and then cut to the bytes
// written. A refusal fails the expectation and returns an empty row.
Bytes encodeRow(const Bytes& row) {
    Bytes out(gemRowBound(row.size()));
    const auto n = encodeGemRow(row, out);
    EXPECT_TRUE(n.has_value());
    out.resize(n.value_or(0));
    return out;
}

Bytes counting(std::size_t count) {
    Bytes bytes(count);
    // The values wrap after 255, so byte 255 of a long row is 00. Neighbouring bytes always
    // differ, which leaves the encoder no run to find.
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
    return bytes;
}

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes words(std::size_t count, std::uint8_t high, std::uint8_t low) {
    Bytes bytes;
    for (std::size_t i = 0; i < count; ++i) {
        bytes.push_back(high);
        bytes.push_back(low);
    }
    return bytes;
}

// Rows are given in the file's sense: 0x00 bytes are white (a page's 0xFF).
TEST(GemEncoder, MakesTheWritersRunChoices) {
    struct Case {
        const char* what;
        Bytes row;
        Bytes coded;
    };
    // The splits follow from the count limits: 200 = 127 + 73 gives FF C9, and 300 words = 255 +
    // 45 gives counts FF and 2D. Position matters as well. Four white bytes end a bit string when
    // more data follows, but as the last 4 bytes of the row they are taken into it.
    const Case cases[] = {
        {"80 white bytes are one code byte", Bytes(80, 0x00), {0x50}},
        {"solid runs stop at 127", Bytes(200, 0xFF), {0xFF, 0xC9}},
        {"3 bytes left are a bit string", {0x00, 0x00, 0x00}, {0x80, 0x03, 0x00, 0x00, 0x00}},
        {"a solid run of 3 when 4 are left", {0xFF, 0xFF, 0xFF, 0x12}, {0x83, 0x80, 0x01, 0x12}},
        {"a word repeated", words(4, 0xAB, 0xCD), {0x00, 0x04, 0xAB, 0xCD}},
        {"pattern runs stop at 255 words",
         words(300, 0xAB, 0xCD),
         {0x00, 0xFF, 0xAB, 0xCD, 0x00, 0x2D, 0xAB, 0xCD}},
        {"a pattern run stops short of the row end",
         joined({words(3, 0xAB, 0xCD), {0xAB}}),
         {0x00, 0x03, 0xAB, 0xCD, 0x80, 0x01, 0xAB}},
        {"a word repeated twice is no run",
         joined({words(2, 0x12, 0x34), {0x56, 0x78}}),
         {0x80, 0x06, 0x12, 0x34, 0x12, 0x34, 0x56, 0x78}},
        {"a bit string stops before four equal white bytes",
         joined({{0x12, 0x34, 0x56}, Bytes(4, 0x00), {0x78, 0x9A, 0xBC, 0xDE}}),
         {0x80, 0x03, 0x12, 0x34, 0x56, 0x04, 0x80, 0x04, 0x78, 0x9A, 0xBC, 0xDE}},
        {"but takes three equal bytes in", joined({{0x12, 0x34}, Bytes(3, 0xFF), counting(6)}),
         joined({{0x80, 0x0B, 0x12, 0x34, 0xFF, 0xFF, 0xFF}, counting(6)})},
        {"a bit string stops before three equal words",
         joined({{0x11, 0x22, 0x33}, words(3, 0xAB, 0xCD), {0x44, 0x55, 0x66, 0x77}}),
         {0x80, 0x03, 0x11, 0x22, 0x33, 0x00, 0x03, 0xAB, 0xCD, 0x80, 0x04, 0x44, 0x55, 0x66,
          0x77}},
        {"the last 4 bytes join the bit string", joined({counting(5), Bytes(4, 0x00)}),
         joined({{0x80, 0x09}, counting(5), Bytes(4, 0x00)})},
        {"bit strings stop at 255", counting(300),
         [] {
             // Both halves are cut from this one vector, because a begin and end iterator must
             // belong to the same container. The row splits as 255 + 45 = 300.
             const Bytes bytes = counting(300);
             Bytes coded = {0x80, 0xFF};
             coded.insert(coded.end(), bytes.begin(), bytes.begin() + 255);
             coded.insert(coded.end(), {0x80, 45});
             coded.insert(coded.end(), bytes.begin() + 255, bytes.end());
             return coded;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(encodeRow(c.row), c.coded);
    }
}

TEST(GemEncoder, RefusesOutputBelowTheBound) {
    const Bytes row = counting(20);
    // One byte under the bound is refused, so callers must size the output by gemRowBound and not
    // by the length they expect.
    Bytes out(gemRowBound(row.size()) - 1);
    EXPECT_FALSE(encodeGemRow(row, out).has_value());
}

TEST(GemRuns, RowsSurviveARoundTripInAnyPieces) {
    // All rows share this length, since decodeLines cuts the joined stream by it. Being odd, it
    // leaves one byte over after 150 words.
    constexpr std::size_t kRowBytes = 301;
    std::vector<Bytes> rows = {
        Bytes(kRowBytes, 0x00),
        Bytes(kRowBytes, 0xFF),
        joined({words(150, 0x0F, 0xF0), {0x0F}}),
        joined({Bytes(127, 0xFF), Bytes(128, 0x00), counting(46)}),
        joined({counting(250), Bytes(3, 0x00), counting(48)}),
    };
    for (std::uint32_t seed = 0; seed < 8; ++seed) {
        // Even seeds draw only 00 and 01, which gives many short repeats; odd seeds draw from all
        // 256 values, where repeats are rare.
        rows.push_back(test::randomBytes(kRowBytes, seed, seed % 2 == 0 ? 2 : 256));
    }
    // A row of runs of 00, FF and one repeating word, long and short.
    Bytes mixed;
    for (std::size_t i = 0; mixed.size() < kRowBytes; ++i) {
        const std::uint8_t values[] = {0x00, 0xFF, 0x5A};
        // 37 is 1 modulo 9, so the lengths run 1 to 9 and start again: one 00, two FF, three 5A,
        // four 00 and so on. The resize below cuts off the overshoot.
        mixed.insert(mixed.end(), 1 + (i * 37) % 9, values[i % 3]);
    }
    mixed.resize(kRowBytes);
    rows.push_back(mixed);

    Bytes stream;
    std::vector<Line> expected;
    for (const Bytes& row : rows) {
        const Bytes coded = encodeRow(row);
        EXPECT_LE(coded.size(), gemRowBound(row.size()));
        stream.insert(stream.end(), coded.begin(), coded.end());
        // A copy count of 1 also shows that no row's code is mistaken for vertical replication at
        // its line start.
        expected.push_back({row, 1});
    }
    EXPECT_EQ(decodeLines(stream, kRowBytes, 2, 1), expected);
    EXPECT_EQ(decodeLines(stream, kRowBytes, 2, 13), expected);
    EXPECT_EQ(decodeLines(stream, kRowBytes, 2, stream.size()), expected);
}

}  // namespace
}  // namespace talven::coding
