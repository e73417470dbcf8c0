#pragma once
// Fax rows of TIFF: the CCITT Group 3 one-dimensional code (ITU-T T.4, coding/ccitt_g3.h)
// under compression 2 (each row on a byte boundary, no EOL) and compression 3 with
// one-dimensional coding (TIFF 6.0 section 11: an EOL in front of each row, the rows following
// each other bit by bit unless T4Options asks for fill bits, which make every EOL end on a byte
// boundary); the two-dimensional codes (coding/ccitt_2d.h) under compression 3 with T4Options
// bit 0 and compression 4 (T.6, Group 4). Rows come out in the sense of TIFF's data, white runs as
// clear bits (a WhiteIsZero picture), and a row that ends early is white to its end, as fax
// receivers and other TIFF readers show it.

#include <cstddef>
#include <cstdint>
#include <span>

#include "codecs/coding/ccitt_2d.h"
#include "codecs/coding/ccitt_g3.h"

namespace talven {

// TIFF's T4Options bits (TIFF 6.0 section 11).
inline constexpr std::uint32_t kT4TwoDimensional = 0x1;
inline constexpr std::uint32_t kT4Uncompressed = 0x2;
inline constexpr std::uint32_t kT4FillBits = 0x4;

enum class FaxLayout : std::uint8_t {
    ByteAlignedRows,  // TIFF compression 2, or 3 with fill bits
    EolUnaligned,     // TIFF compression 3 without fill bits
    TwoDimensional,   // TIFF compression 3 with two-dimensional rows (fill bits or not)
    Group4,           // TIFF compression 4
};

class FaxRowDecoder {
public:
    FaxRowDecoder(std::uint32_t widthPels, FaxLayout layout);

    enum class Status : std::uint8_t {
        RowDone,    // the row is complete (a row cut short by an EOL is white to its end)
        NeedInput,  // the input is used up inside the row; call again with more and the same row
        Stop,       // the end of the page or a code that matches nothing: no more rows
    };
    struct Step {
        std::size_t consumed = 0;
        Status status = Status::NeedInput;
    };
    // Decodes into `row` ((width + 7) / 8 bytes, cleared at the start of each row).
    Step decodeRow(std::span<const std::uint8_t> input, std::span<std::uint8_t> row);
    // Pels of the current row decoded so far, or of the row just done.
    std::uint32_t pels() const { return pels_; }
    // Starts again at a new strip.
    void reset();

private:
    bool twoDimensional_ = false;
    coding::G3Decoder decoder_;
    coding::Fax2dDecoder decoder2d_;
    std::uint32_t pels_ = 0;
};

}  // namespace talven
