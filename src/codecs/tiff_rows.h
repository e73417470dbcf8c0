#pragma once
// The stored rows of TIFF strips: an input window over one strip of the file, and the row
// decoder of each compression the reader takes. Rows come out as TIFF stores them before
// the photometric interpretation is applied (for fax code: white runs clear, as in a
// WhiteIsZero picture). Bits stored least significant first (FillOrder 2) are turned round as
// they are read, for every compression, so that the decoders always see the most significant
// bit first.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "codecs/coding/packbits.h"
#include "codecs/contract/io_buffer.h"
#include "codecs/tiff_fax.h"
#include "codecs/tiff_header.h"
#include "codecs/tiff_lzw.h"

namespace talven {

struct System;

class StripInput {
public:
    explicit StripInput(std::span<std::uint8_t> window) : window_(window) {}

    // Seeks to a strip and reads the first part of it. A byte count of nothing means that it
    // is not known: the strip then reads on to the end of the file as far as its rows need.
    // False when the seek fails.
    bool start(System& system, std::uint32_t offset, std::optional<std::uint32_t> byteCount,
               bool reverseBits);
    std::span<const std::uint8_t> unread() const {
        return std::span<const std::uint8_t>(window_).subspan(position_, end_ - position_);
    }
    void consume(std::size_t count) { position_ += std::min(count, end_ - position_); }
    // Moves the unread bytes to the window's start and reads more of the strip behind them;
    // false when nothing is left to decode.
    bool refill(System& system);

private:
    std::span<std::uint8_t> window_;
    std::size_t position_ = 0;
    std::size_t end_ = 0;
    std::optional<std::uint32_t> left_;  // bytes of the strip not yet read, when known
    bool fileEnded_ = false;
    bool reverseBits_ = false;
};

class StripRows {
public:
    explicit StripRows(const TiffLayout& layout);

    // Starts the coders afresh: every strip is coded on its own.
    void startStrip();

    struct Row {
        bool any = false;       // something of the row was decoded (the rest is zero bits)
        bool complete = false;  // the whole row; the strip may go on
    };
    // Decodes the next stored row into `row`: storedRowBytes() bytes, or rowBytes() of fax.
    Row next(System& system, StripInput& input, std::span<std::uint8_t> row);

private:
    Row nextFax(System& system, StripInput& input, std::span<std::uint8_t> row);

    TiffCompression compression_;
    coding::PackBitsDecoder packBits_;
    TiffLzwDecoder lzw_;
    FaxRowDecoder fax_;
};

// The bytes the input window takes from the file at a time.
inline constexpr std::size_t kStripPieceBytes = kInputWindowEnd - kInputWindowStart;

struct FaxStripRows {
    std::uint32_t rows = 0;     // rows decoded, the last one possibly cut short
    bool lastComplete = false;  // the last of them is whole (the strip may go on)
};

// One fax-coded strip decoded from host memory into page rows, for a caller that holds the
// file's bytes itself (the converter decodes strips side by side on worker threads). Gives
// the rows tiffReadBody places for the same bytes: `decoder` started afresh and fed `strip`
// (the strip's bytes up to its count) in the pieces the input window takes, a row that ends
// early kept as far as it went and ending the strip, the photometric inversion applied and
// the pels right of the width cleared. At most `rows` rows go into `out`, rowBytes() apart;
// `piece` (kStripPieceBytes) holds a piece whose bits are turned round (FillOrder 2). Touches
// nothing but its arguments, so strips may be decoded on several threads at once.
FaxStripRows decodeFaxStrip(const TiffLayout& layout, FaxRowDecoder& decoder,
                            std::span<const std::uint8_t> strip, std::uint32_t rows,
                            std::span<std::uint8_t> out, std::span<std::uint8_t> piece);

}  // namespace talven
