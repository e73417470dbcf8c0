/*
 * Tests GIF's variant of LZW and the sub-blocks that carry its codes in a file. decodeAll and
 * encodeAll push whole buffers through the streaming coders in pieces of a chosen size, so a test
 * can vary the cuts and expect the same result. Some tests use codes worked out by hand or packed
 * at widths the test computes itself, which catches mistakes that encoder and decoder might share;
 * round trips cover bulk data. The framing tests use no LZW coder.
 */
#include "codecs/coding/lzw_gif.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "codecs/coding/coding_test_support.h"

namespace talven::coding {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Status = GifLzwDecoder::Status;

struct Decoded {
    Bytes pels;
    Status status;
};

// Decodes a whole code stream, `inChunk` bytes of input and `outChunk` of output at a time.
Decoded decodeAll(unsigned minCodeSize, const Bytes& codes, std::size_t inChunk,
                  std::size_t outChunk) {
    auto decoder = std::make_unique<GifLzwDecoder>(minCodeSize);
    Decoded decoded{{}, Status::NeedInput};
    std::size_t pos = 0;
    while (true) {
        // This is 0 once the input is used up; the decoder may still hold pels that did not fit,
        // so it is called with empty input while it reports OutputFull.
        const std::size_t n = std::min(inChunk, codes.size() - pos);
        Bytes out(outChunk);
        const auto step = decoder->decode(std::span(codes).subspan(pos, n), out);
        decoded.pels.insert(decoded.pels.end(), out.begin(),
                            out.begin() + static_cast<std::ptrdiff_t>(step.produced));
        pos += step.consumed;
        decoded.status = step.status;
        if (step.status == Status::OutputFull) continue;
        // NeedInput ends the loop only when no codes are left, which is how a stream without an
        // end code comes back. Ended and the errors return at once, even with input left over.
        if (step.status != Status::NeedInput || pos == codes.size()) return decoded;
    }
}

Bytes encodeAll(unsigned minCodeSize, const Bytes& pels, GifTableFull tableFull,
                std::size_t inChunk) {
    auto encoder = std::make_unique<GifLzwEncoder>(minCodeSize, tableFull);
    Bytes codes;
    // With 64 bytes of room a call may take just part of its piece, so pos moves by step.consumed
    // and not by n. The loop ends only if the encoder can make headway in that room.
    Bytes out(64);
    for (std::size_t pos = 0; pos < pels.size();) {
        const std::size_t n = std::min(inChunk, pels.size() - pos);
        const auto step = encoder->encode(std::span(pels).subspan(pos, n), out);
        codes.insert(codes.end(), out.begin(),
                     out.begin() + static_cast<std::ptrdiff_t>(step.produced));
        pos += step.consumed;
    }
    // The last string, which more input could still have lengthened, comes out here with the end
    // code. On failure value_or(0) appends nothing.
    const auto n = encoder->finish(out);
    EXPECT_TRUE(n.has_value());
    codes.insert(codes.end(), out.begin(),
                 out.begin() + static_cast<std::ptrdiff_t>(n.value_or(0)));
    return codes;
}

// Five pels of 1 with minimum code size 2 code as clear, 1, 6 (the KwKwK case: the next free
// code, "1" + "1"), 6 and the end code, 3 bits each but the end code, which comes after the
// reader has widened to 4 bits.
TEST(GifLzw, KwKwKCodeIsThePreviousStringPlusItsFirstPel) {
    const Bytes pels = {1, 1, 1, 1, 1};
    // Codes 4, 1, 6, 6 fill bits 0 to 11 and the end code 5 fills bits 12 to 15: 4 + (1 << 3) + (6
    // << 6) + (6 << 9) + (5 << 12) = 0x5D8C, stored low byte first.
    const Bytes codes = {0x8C, 0x5D};
    EXPECT_EQ(encodeAll(2, pels, GifTableFull::Clear, 100), codes);
    const Decoded decoded = decodeAll(2, codes, 100, 100);
    EXPECT_EQ(decoded.pels, pels);
    EXPECT_EQ(decoded.status, Status::Ended);
}

// A stream of single-pel codes built by the published rules, so that the widths come from the
// definition and not from the decoder: codes start at m + 1 bits and widen when the next free
// code reaches 2^width; every code after the first adds an entry until 4,096 are defined.
TEST(GifLzwDecoder, WidensAtEachPowerOfTwoAndStopsAddingAtTheFullTable) {
    for (unsigned m : {2u, 5u, 8u}) {
        SCOPED_TRACE(testing::Message() << "minimum code size " << m);
        const unsigned clear = 1u << m;
        test::LsbCodeWriter writer;
        unsigned width = m + 1;
        unsigned next = clear + 2;
        writer.put(clear, width);
        Bytes literals;
        // Entry 4095 is added by literal 4090, 4062 or 3838 for m = 2, 5 or 8, so 4,200 literals
        // fill the table at each size and leave some to be read with it full.
        for (unsigned i = 0; i < 4200; ++i) {
            const auto pel = static_cast<std::uint8_t>((i * 37 + i / 5) % clear);
            writer.put(pel, width);
            literals.push_back(pel);
            // The first literal has no string before it to extend, so it adds no entry. At the end
            // next stays at 4096, which equals 1 << 12, and the width must still not pass 12.
            if (i > 0 && next < 4096) {
                ++next;
                if (next == (1u << width) && width < 12) ++width;
            }
        }
        ASSERT_EQ(width, 12u);
        // Entry 4095 was added by literal number 4095 − (clear + 1): that literal and the one
        // before it. Using it adds nothing more, so does the KwKwK-looking code after it.
        const std::size_t k = 4095 - (clear + 1);
        writer.put(4095, 12);
        writer.put(4095, 12);
        writer.put(clear, 12);
        writer.put(3, m + 1);
        writer.put(clear + 1, m + 1);

        Bytes expected = literals;
        for (int twice = 0; twice < 2; ++twice)
            expected.insert(expected.end(), {literals[k - 1], literals[k]});
        expected.push_back(3);
        const Decoded decoded = decodeAll(m, writer.bytes(), 5, 3);
        EXPECT_EQ(decoded.status, Status::Ended);
        EXPECT_EQ(decoded.pels, expected);
    }
}

TEST(GifLzw, PelsSurviveARoundTrip) {
    struct Case {
        const char* what;
        unsigned minCodeSize;
        Bytes pels;
    };
    const Case cases[] = {
        {"no pels", 8, {}},
        {"one pel", 2, {3}},
        {"random two-colour pels", 2, test::randomBytes(30000, 5, 2)},
        {"random 16-colour pels", 4, test::randomBytes(30000, 6, 16)},
        {"random bytes", 8, test::randomBytes(30000, 7)},
        {"one long run", 8, Bytes(100000, 0x42)},
    };
    for (const Case& c : cases) {
        for (GifTableFull tableFull : {GifTableFull::Clear, GifTableFull::KeepCoding}) {
            SCOPED_TRACE(testing::Message()
                         << c.what
                         << (tableFull == GifTableFull::Clear ? ", clearing" : ", keeping"));
            const Bytes codes = encodeAll(c.minCodeSize, c.pels, tableFull, 1000);
            // Fed one pel at a time, the encoder has to carry its unfinished string and partial
            // byte from call to call to give the same codes.
            EXPECT_EQ(encodeAll(c.minCodeSize, c.pels, tableFull, 1), codes);
            for (const auto& [inChunk, outChunk] :
                 {std::pair<std::size_t, std::size_t>{1, 1}, {7, 13}, {1 << 20, 1 << 20}}) {
                const Decoded decoded = decodeAll(c.minCodeSize, codes, inChunk, outChunk);
                EXPECT_EQ(decoded.status, Status::Ended);
                EXPECT_EQ(decoded.pels, c.pels);
            }
        }
    }
}

TEST(GifLzwDecoder, StreamsStopWhereTheirCodesSay) {
    struct Case {
        const char* what;
        unsigned minCodeSize;
        std::vector<std::pair<unsigned, unsigned>> codes;  // code, width
        Bytes pels;
        Status status;
    };
    // After clear and one literal the next free code is still 258, so 259 is an error while 258
    // would be the KwKwK case. Right after a clear there is no previous string, so 258 is an error
    // too. Pels decoded before the bad code must still be delivered.
    const Case cases[] = {
        {"a code past the next free code", 8, {{256, 9}, {65, 9}, {259, 9}}, {65}, Status::BadCode},
        {"a table code right after a clear", 8, {{256, 9}, {258, 9}}, {}, Status::BadCode},
        {"a table code before any clear", 2, {{6, 3}}, {}, Status::BadCode},
        {"a stream without its end", 8, {{256, 9}, {1, 9}, {2, 9}}, {1, 2}, Status::NeedInput},
        {"clear codes in a row", 2, {{4, 3}, {4, 3}, {3, 3}, {5, 3}}, {3}, Status::Ended},
        {"minimum code size 9 keeps the clear code at 256",
         9,
         {{256, 10}, {65, 10}, {257, 10}},
         {65},
         Status::Ended},
        {"minimum code size 0", 0, {{0, 8}}, {}, Status::BadCodeSize},
        {"minimum code size 12", 12, {{0, 8}}, {}, Status::BadCodeSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::LsbCodeWriter writer;
        for (const auto& [code, width] : c.codes) writer.put(code, width);
        const Decoded decoded = decodeAll(c.minCodeSize, writer.bytes(), 1, 1);
        EXPECT_EQ(decoded.status, c.status);
        EXPECT_EQ(decoded.pels, c.pels);
    }
}

TEST(GifSubBlocks, FramingSurvivesARoundTripAndStopsAtTheTerminator) {
    // The sizes lie around the 255-byte limit of a sub-block: 255 fills one, 256 needs a second
    // with 1 byte, 510 fills two, and 0 leaves just the terminator.
    for (std::size_t size : {0u, 1u, 255u, 256u, 510u, 600u}) {
        SCOPED_TRACE(size);
        const Bytes data = test::randomBytes(size, static_cast<std::uint32_t>(size));
        Bytes framed(gifSubBlocksBound(size) + 2);
        const auto n = frameSubBlocks(data, framed);
        ASSERT_TRUE(n.has_value());
        // Data, one length byte per started block of 255, and the terminator: 600 bytes take 600 +
        // 3 + 1 = 604.
        EXPECT_EQ(*n, size + (size + 254) / 255 + 1);
        EXPECT_EQ(framed[*n - 1], 0);
        if (size > 0) {
            EXPECT_EQ(framed[0], std::min<std::size_t>(size, 255));
        }
        framed.resize(*n);
        framed.insert(framed.end(), {0x3B, 0x3B});  // what follows the data in a file

        for (std::size_t chunk : {std::size_t{1}, std::size_t{1000}}) {
            GifSubBlockReader reader;
            Bytes unframed;
            std::size_t pos = 0;
            GifSubBlockReader::Status status = GifSubBlockReader::Status::NeedInput;
            while (status != GifSubBlockReader::Status::Terminator && pos < framed.size()) {
                Bytes out(chunk);
                const auto step = reader.unframe(
                    std::span(framed).subspan(pos, std::min(chunk, framed.size() - pos)), out);
                unframed.insert(unframed.end(), out.begin(),
                                out.begin() + static_cast<std::ptrdiff_t>(step.produced));
                pos += step.consumed;
                status = step.status;
            }
            EXPECT_EQ(status, GifSubBlockReader::Status::Terminator);
            EXPECT_EQ(unframed, data);
            // The reader must stop right after the terminator and leave the two bytes behind it
            // for whoever reads the file next.
            EXPECT_EQ(pos, framed.size() - 2);
        }
    }
}

TEST(GifSubBlocks, CutBlockWantsMoreInput) {
    const Bytes framed = {0x05, 1, 2, 3};
    GifSubBlockReader reader;
    Bytes out(10);
    // The length byte promises 5 bytes but 3 follow: those are handed out and the reader waits for
    // the rest, without calling it an error or an end.
    const auto step = reader.unframe(framed, out);
    EXPECT_EQ(step.status, GifSubBlockReader::Status::NeedInput);
    EXPECT_EQ(step.produced, 3u);
    Bytes small(gifSubBlocksBound(300) - 1);
    EXPECT_FALSE(frameSubBlocks(Bytes(300), small).has_value());
}

}  // namespace
}  // namespace talven::coding
