#include "codecs/coding/ccitt_2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "codecs/coding/ccitt_codes.h"
#include "codecs/coding/coding_test_support.h"

namespace talven::coding {
namespace {

using test::bits;
using Bytes = std::vector<std::uint8_t>;
using Status = Fax2dDecoder::Status;

Bytes encode(const Fax2dEncoderOptions& options, const std::vector<Bytes>& rows) {
    Fax2dEncoder encoder(options);
    Bytes stream;
    Bytes out(Fax2dEncoder::rowBound(options.widthPels));
    for (const Bytes& row : rows) {
        const auto n = encoder.encodeRow(row, out);
        EXPECT_TRUE(n.has_value());
        stream.insert(stream.end(), out.begin(),
                      out.begin() + static_cast<std::ptrdiff_t>(n.value_or(0)));
    }
    const auto n = encoder.finish(out);
    EXPECT_TRUE(n.has_value());
    stream.insert(stream.end(), out.begin(),
                  out.begin() + static_cast<std::ptrdiff_t>(n.value_or(0)));
    return stream;
}

// Decodes up to `most` rows, handing the input over in pieces of the given sizes (cycled).
std::vector<Bytes> decode(const Fax2dDecoderOptions& options, const Bytes& stream, std::size_t most,
                          const std::vector<std::size_t>& pieces = {1 << 20}) {
    Fax2dDecoder decoder(options);
    std::vector<Bytes> rows;
    Bytes row((options.widthPels + 7) / 8);
    std::size_t at = 0;
    std::size_t piece = 0;
    std::span<const std::uint8_t> input;
    while (rows.size() < most) {
        const Fax2dDecoder::Step step = decoder.decodeRow(input, row);
        input = {};
        if (step.status == Status::RowComplete) {
            rows.push_back(row);
            continue;
        }
        if (step.status != Status::NeedInput || at >= stream.size()) break;
        const std::size_t n = std::min(pieces[piece++ % pieces.size()], stream.size() - at);
        input = std::span<const std::uint8_t>(stream).subspan(at, n);
        at += n;
    }
    return rows;
}

// Rows of long runs, short runs, runs that shift a little from row to row (the vertical modes)
// and noise; a set bit is white.
std::vector<Bytes> picture(std::uint32_t width, int height, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<Bytes> rows;
    std::vector<bool> previous(width, true);
    for (int y = 0; y < height; ++y) {
        std::vector<bool> white(width, true);
        switch (y % 4) {
            case 0:
                for (std::uint32_t x = 0; x < width; ++x) white[x] = (random() & 1) != 0;
                break;
            case 1: {
                bool colour = (random() & 1) != 0;
                for (std::uint32_t x = 0; x < width;) {
                    const std::uint32_t run = 1 + random() % (y % 8 == 1 ? 3000 : 40);
                    for (std::uint32_t i = 0; i < run && x < width; ++i, ++x) white[x] = colour;
                    colour = !colour;
                }
                break;
            }
            default:
                // The row above with its edges moved by up to four pels.
                for (std::uint32_t x = 0; x < width; ++x) {
                    const int shifted = static_cast<int>(x) + static_cast<int>(random() % 9) - 4;
                    white[x] = previous[static_cast<std::size_t>(
                        std::clamp(shifted, 0, static_cast<int>(width) - 1))];
                }
                break;
        }
        Bytes row((width + 7) / 8, 0);
        for (std::uint32_t x = 0; x < width; ++x) {
            if (white[x]) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> x % 8);
        }
        rows.push_back(row);
        previous = white;
    }
    return rows;
}

TEST(Fax2d, HandCodedGroup4RowsDecodeAndEncodeBitForBit) {
    // Eight pels: a white row is V0 under the white reference; then pels 2 to 5 black is
    // horizontal mode (white 2, black 4) and V0 to the end; then EOFB.
    const Bytes stream = bits("1 001 0111 011 1 000000000001 000000000001");
    const std::vector<Bytes> rows = {{0xFF}, {0xC3}};
    Fax2dDecoderOptions options{8, FaxCoding2d::T6, G3Sense::WhiteIsOne};
    EXPECT_EQ(decode(options, stream, 10), rows);
    EXPECT_EQ(encode({8, FaxCoding2d::T6, G3Sense::WhiteIsOne, 4, true}, rows), stream);

    // The EOFB ends the data: nothing more is decoded.
    Fax2dDecoder decoder(options);
    Bytes row(1);
    EXPECT_EQ(decoder.decodeRow(stream, row).status, Status::RowComplete);
    EXPECT_EQ(decoder.decodeRow({}, row).status, Status::RowComplete);
    EXPECT_EQ(decoder.decodeRow({}, row).status, Status::EndOfPage);
}

TEST(Fax2d, PicturesComeBackThroughEveryCodingAndPieceSize) {
    struct Case {
        std::uint32_t width;
        FaxCoding2d coding;
        unsigned k;
        bool fill;
        G3Sense sense;
    };
    const Case cases[] = {
        {1, FaxCoding2d::T6, 1, false, G3Sense::WhiteIsOne},
        {89, FaxCoding2d::T6, 1, false, G3Sense::BlackIsOne},
        {1728, FaxCoding2d::T6, 1, false, G3Sense::WhiteIsOne},
        {2601, FaxCoding2d::T6, 1, false, G3Sense::WhiteIsOne},  // runs past 2560
        {89, FaxCoding2d::T4TwoDimensional, 2, false, G3Sense::WhiteIsOne},
        {1728, FaxCoding2d::T4TwoDimensional, 4, true, G3Sense::BlackIsOne},
        {2601, FaxCoding2d::T4TwoDimensional, 1000, false, G3Sense::WhiteIsOne},
        {7, FaxCoding2d::T4TwoDimensional, 1, true, G3Sense::WhiteIsOne},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width) + " k " + std::to_string(c.k));
        std::vector<Bytes> rows = picture(c.width, 24, c.width);
        if (c.sense == G3Sense::BlackIsOne) {
            for (Bytes& row : rows) {
                for (auto& b : row) b = static_cast<std::uint8_t>(~b);
                if (c.width % 8 != 0)
                    row.back() &= static_cast<std::uint8_t>(0xFF << (8 - c.width % 8));
            }
        }
        const Bytes stream = encode({c.width, c.coding, c.sense, c.k, c.fill}, rows);
        const Fax2dDecoderOptions options{c.width, c.coding, c.sense};
        for (const std::vector<std::size_t>& pieces :
             {std::vector<std::size_t>{1 << 20}, std::vector<std::size_t>{1},
              std::vector<std::size_t>{7, 300, 2}}) {
            std::vector<Bytes> back = decode(options, stream, 100, pieces);
            // Pad pels of the white-is-one sense stay clear.
            if (c.sense == G3Sense::WhiteIsOne && c.width % 8 != 0) {
                for (Bytes& row : rows)
                    row.back() &= static_cast<std::uint8_t>(0xFF << (8 - c.width % 8));
            }
            EXPECT_EQ(back, rows);
        }
    }
}

TEST(Fax2d, HostileDataEndsInAStatus) {
    // Uncompressed mode is refused; a vertical change left of a0 is refused.
    Bytes row(1);
    Fax2dDecoder uncompressed({8, FaxCoding2d::T6, G3Sense::WhiteIsOne});
    EXPECT_EQ(uncompressed.decodeRow(bits("0000001111 0000"), row).status, Status::BadCode);
    // Horizontal mode with white 6 and black 0 puts a0 at 6; VL3 under b1 = 8 would put the
    // next change at 5, behind it.
    Fax2dDecoder backwards({8, FaxCoding2d::T6, G3Sense::WhiteIsOne});
    EXPECT_EQ(backwards.decodeRow(bits("001 1110 0000110111 0000010"), row).status,
              Status::BadCode);

    // Random bytes never run away: every call ends, and the decoder stops or asks for more.
    std::mt19937 random(7);
    for (int trial = 0; trial < 200; ++trial) {
        Bytes noise(1 + random() % 400);
        for (auto& b : noise) b = static_cast<std::uint8_t>(random());
        for (FaxCoding2d coding : {FaxCoding2d::T6, FaxCoding2d::T4TwoDimensional}) {
            const auto width = static_cast<std::uint32_t>(1 + random() % 3000);
            const std::vector<Bytes> rows =
                decode({width, coding, G3Sense::WhiteIsOne}, noise, 5000);
            EXPECT_LE(rows.size(), noise.size() * 8);
        }
    }
}

TEST(Fax2d, WordWideChangesCodeOnlyThePelsInsideTheWidth) {
    // The encoder finds changes 64 pels at a time: at widths around word edges, rows whose pad
    // pels past the width are set at random, and the same rows in the other sense, must code
    // as the plain rows do, and decode back to them.
    std::mt19937 random(11);
    for (const std::uint32_t width : {63u, 64u, 65u, 127u, 128u, 129u, 200u, 8192u}) {
        SCOPED_TRACE("width " + std::to_string(width));
        std::vector<Bytes> rows = picture(width, 12, width + 1);
        std::vector<Bytes> padded = rows;
        std::vector<Bytes> inverted = rows;
        const auto pad = static_cast<std::uint8_t>(width % 8 == 0 ? 0 : 0xFF >> width % 8);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            rows[r].back() &= static_cast<std::uint8_t>(~pad);
            padded[r].back() = static_cast<std::uint8_t>(rows[r].back() | (random() & pad));
            for (std::size_t i = 0; i < rows[r].size(); ++i) {
                inverted[r][i] = static_cast<std::uint8_t>(~rows[r][i]);
            }
            inverted[r].back() = static_cast<std::uint8_t>(inverted[r].back() & ~pad);
            inverted[r].back() = static_cast<std::uint8_t>(inverted[r].back() | (random() & pad));
        }
        const Bytes stream = encode({width, FaxCoding2d::T6, G3Sense::WhiteIsOne, 4, true}, rows);
        EXPECT_EQ(encode({width, FaxCoding2d::T6, G3Sense::WhiteIsOne, 4, true}, padded), stream);
        EXPECT_EQ(encode({width, FaxCoding2d::T6, G3Sense::BlackIsOne, 4, true}, inverted), stream);
        EXPECT_EQ(decode({width, FaxCoding2d::T6, G3Sense::WhiteIsOne}, stream, 100), rows);
    }
}

TEST(FaxCodes, PelRunsSetTheSameBitsAsOnePelAtATime) {
    std::mt19937 random(5);
    for (int trial = 0; trial < 2000; ++trial) {
        Bytes fast(1 + random() % 40);
        for (auto& b : fast) b = static_cast<std::uint8_t>(random() & random());
        Bytes plain = fast;
        const std::uint64_t from = random() % (fast.size() * 8 + 16);
        const std::uint64_t end = from + random() % 100;
        ccitt::setPelRun(fast, from, end);
        for (std::uint64_t pel = from; pel < end && pel < plain.size() * 8; ++pel) {
            plain[pel / 8] = static_cast<std::uint8_t>(plain[pel / 8] | 0x80 >> pel % 8);
        }
        ASSERT_EQ(fast, plain) << "pels " << from << " to " << end;
    }
}

}  // namespace
}  // namespace talven::coding
