/*
 * Tests the SQZ variant of LZW, whose codes start at 9 bits with 256 as clear and 257 as end. The
 * encoder is checked against exact code sequences and then against its schedule of width changes
 * and clears, read back with LsbCodeReader. The decoder gets streams packed by LsbCodeWriter, so
 * neither side is judged by the other alone. encodeAll and decodeAll feed the streaming coders in
 * pieces, and the round trips vary those pieces over larger data.
 */
#include "codecs/coding/lzw_sqz.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "codecs/coding/coding_test_support.h"

namespace talven::coding {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Status = SqzLzwDecoder::Status;

Bytes encodeAll(const Bytes& data, std::size_t inChunk) {
    auto encoder = std::make_unique<SqzLzwEncoder>();
    Bytes codes;
    // This room must not be below SqzLzwEncoder::kRoomPerByte: with less, encode takes no input,
    // as WaitsForOutputRoom shows, and the loop below would not advance.
    Bytes out(64);
    for (std::size_t pos = 0; pos < data.size();) {
        const std::size_t n = std::min(inChunk, data.size() - pos);
        const auto step = encoder->encode(std::span(data).subspan(pos, n), out);
        codes.insert(codes.end(), out.begin(),
                     out.begin() + static_cast<std::ptrdiff_t>(step.produced));
        pos += step.consumed;
    }
    const auto n = encoder->finish(out);
    EXPECT_TRUE(n.has_value());
    codes.insert(codes.end(), out.begin(),
                 out.begin() + static_cast<std::ptrdiff_t>(n.value_or(0)));
    return codes;
}

struct Decoded {
    Bytes data;
    Status status;
};

Decoded decodeAll(const Bytes& codes, std::size_t inChunk, std::size_t outChunk) {
    auto decoder = std::make_unique<SqzLzwDecoder>();
    Decoded decoded{{}, Status::NeedInput};
    std::size_t pos = 0;
    while (true) {
        const std::size_t n = std::min(inChunk, codes.size() - pos);
        Bytes out(outChunk);
        const auto step = decoder->decode(std::span(codes).subspan(pos, n), out);
        decoded.data.insert(decoded.data.end(), out.begin(),
                            out.begin() + static_cast<std::ptrdiff_t>(step.produced));
        pos += step.consumed;
        decoded.status = step.status;
        // Output that did not fit is fetched before the end of input is considered; otherwise the
        // tail of a long string would be lost when the last code has already been consumed.
        if (step.status == Status::OutputFull) continue;
        if (step.status != Status::NeedInput || pos == codes.size()) return decoded;
    }
}

// Packs codes at a fixed 9 bits, which is right for short sequences: the width first grows after
// the 255th code that follows a clear.
Bytes nineBitCodes(std::initializer_list<unsigned> codes) {
    test::LsbCodeWriter writer;
    for (unsigned code : codes) writer.put(code, 9);
    return writer.bytes();
}

TEST(SqzLzwEncoder, WritesKnownCodeSequences) {
    struct Case {
        const char* what;
        Bytes data;
        Bytes codes;
    };
    const Case cases[] = {
        {"no bytes: a clear code and the end code", {}, {0x00, 0x03, 0x02}},
        {"one byte", {0x41}, nineBitCodes({256, 0x41, 257})},
        // 10 rows of 3 equal bytes: ever longer strings of the byte, 1 + 2 + ... + 7 = 28 bytes,
        // then the string of 2 again.
        {"30 equal bytes", Bytes(30, 0x9C),
         nineBitCodes({256, 0x9C, 258, 259, 260, 261, 262, 263, 258, 257})},
        {"a repeated pair", {1, 2, 1, 2, 1, 2}, nineBitCodes({256, 1, 2, 258, 258, 257})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(encodeAll(c.data, 1), c.codes);
        EXPECT_EQ(encodeAll(c.data, 100), c.codes);
        const Decoded decoded = decodeAll(c.codes, 1, 1);
        EXPECT_EQ(decoded.data, c.data);
        EXPECT_EQ(decoded.status, Status::Ended);
    }
}

// With random bytes every code the writer emits assigns the next entry, so its schedule is
// known: code j after the clear assigns 258 + j; the width grows right after the code that
// assigned 512, 1024 and 2048; the code after the one that assigned 4095 assigns none and is
// followed by a 12-bit clear code, after which codes are 9 bits again.
TEST(SqzLzwEncoder, WidensAndClearsOnTheWritersSchedule) {
    const Bytes data = test::randomBytes(40000, 11);
    const Bytes codes = encodeAll(data, 4096);
    test::LsbCodeReader reader(codes);
    unsigned code = 0;
    ASSERT_TRUE(reader.get(9, code));
    EXPECT_EQ(code, 256u);
    unsigned width = 9;
    // Code j assigns entry 258 + j, so the width grows after j = 254 (entry 512), 766 (1024) and
    // 1790 (2048). Entry 4095 is assigned at j = 3837; j = 3838 is the code that assigns none, and
    // the clear code comes next.
    for (unsigned j = 0; j <= 3838; ++j) {
        ASSERT_TRUE(reader.get(width, code)) << j;
        // Code j may use entries up to 257 + j, the last being the one that code j - 1 has just
        // assigned. At j = 0 there are none.
        ASSERT_LT(code, 258 + j) << j;
        if (j == 254 || j == 766 || j == 1790) ++width;
    }
    EXPECT_EQ(width, 12u);
    ASSERT_TRUE(reader.get(12, code));
    EXPECT_EQ(code, 256u);
    ASSERT_TRUE(reader.get(9, code));
    EXPECT_LT(code, 256u);
    ASSERT_TRUE(reader.get(9, code));
    EXPECT_LT(code, 259u);
}

// A stream of single-byte codes with widths by the reader's published rule (the width grows
// when the next free code reaches 512, 1024, 2048; every code after the first adds an entry
// until 4,096 are defined).
TEST(SqzLzwDecoder, WidensAfterEntries511And1023And2047) {
    test::LsbCodeWriter writer;
    unsigned width = 9;
    unsigned next = 258;
    writer.put(256, 9);
    Bytes literals;
    // Literal i adds entry 257 + i, one behind the writer's numbering, so the width grows after i
    // = 254, 766 and 1790, the same places as in the encoder. Entry 4095 comes at i = 3838; the
    // 161 literals after it must decode at 12 bits with the full table, though no clear code
    // follows at once.
    for (unsigned i = 0; i < 4000; ++i) {
        const auto byte = static_cast<std::uint8_t>(i * 101 + i / 3);
        writer.put(byte, width);
        literals.push_back(byte);
        if (i > 0 && next < 4096) {
            ++next;
            if (next == (1u << width) && width < 12) ++width;
        }
    }
    writer.put(4095, 12);  // literals 3837 and 3838
    writer.put(256, 12);
    writer.put(0x77, 9);
    writer.put(257, 9);
    Bytes expected = literals;
    expected.insert(expected.end(), {literals[3837], literals[3838], 0x77});
    const Decoded decoded = decodeAll(writer.bytes(), 3, 5);
    EXPECT_EQ(decoded.status, Status::Ended);
    EXPECT_EQ(decoded.data, expected);
}

TEST(SqzLzw, PagesSurviveARoundTrip) {
    Bytes rows;  // rows of a page: white, black, stripes and noise
    for (int r = 0; r < 200; ++r) {
        for (int x = 0; x < 128; ++x) {
            rows.push_back(r < 50    ? 0xFF
                           : r < 100 ? 0x00
                           : r < 150 ? static_cast<std::uint8_t>(x % 2 ? 0xAA : 0x55)
                                     : static_cast<std::uint8_t>(r * x));
        }
    }
    // The zeros grow strings one byte at a time: 1 + 2 + ... + 774 = 299,925 bytes, then a string
    // of 75. With one byte of output room the decoder has to hand out a 774-byte string over many
    // calls, keeping its place in between.
    const Bytes cases[] = {rows, test::randomBytes(50000, 12), test::randomBytes(50000, 13, 2),
                           Bytes(300000, 0x00)};
    for (const Bytes& data : cases) {
        const Bytes codes = encodeAll(data, 16384);
        for (const auto& [inChunk, outChunk] :
             {std::pair<std::size_t, std::size_t>{1, 1}, {4096, 4096}, {1 << 20, 1 << 20}}) {
            SCOPED_TRACE(testing::Message()
                         << data.size() << " bytes, pieces " << inChunk << "/" << outChunk);
            const Decoded decoded = decodeAll(codes, inChunk, outChunk);
            EXPECT_EQ(decoded.status, Status::Ended);
            EXPECT_EQ(decoded.data, data);
        }
    }
}

TEST(SqzLzwDecoder, MalformedStreamsStopWithAnError) {
    struct Case {
        const char* what;
        std::vector<std::pair<unsigned, unsigned>> codes;  // code, width
        Bytes data;
        Status status;
    };
    // In the first case 66 adds entry 258, so the next free code is 259 and 260 cannot be
    // resolved. The cut stream is no error for the decoder: it reports NeedInput, and the caller
    // has to notice that the end code did not come.
    const Case cases[] = {
        {"a code past the next free code",
         {{256, 9}, {65, 9}, {66, 9}, {260, 9}},
         {65, 66},
         Status::BadCode},
        {"a table code right after a clear", {{256, 9}, {258, 9}}, {}, Status::BadCode},
        {"a stream cut off", {{256, 9}, {1, 9}, {2, 9}}, {1, 2}, Status::NeedInput},
        {"the next free code is the previous string and its first byte",
         {{256, 9}, {7, 9}, {258, 9}, {257, 9}},
         {7, 7, 7},
         Status::Ended},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::LsbCodeWriter writer;
        for (const auto& [code, width] : c.codes) writer.put(code, width);
        const Decoded decoded = decodeAll(writer.bytes(), 1, 1);
        EXPECT_EQ(decoded.status, c.status);
        EXPECT_EQ(decoded.data, c.data);
    }
}

TEST(SqzLzwEncoder, WaitsForOutputRoom) {
    SqzLzwEncoder encoder;
    const Bytes data(10, 1);
    // One byte short of the room the encoder asks for, encode must leave the input untouched and
    // finish must return nothing, so the caller can retry with a larger buffer.
    Bytes out(SqzLzwEncoder::kRoomPerByte - 1);
    EXPECT_EQ(encoder.encode(data, out).consumed, 0u);
    EXPECT_FALSE(encoder.finish(out).has_value());
}

}  // namespace
}  // namespace talven::coding
