/*
 * Decodes the rows of TIFF strips, either from the file through a window or, for fax code, from
 * bytes already in memory. StripRows::next hands the unread bytes of StripInput to the decoder for
 * the compression, consumes what it took and refills once the window is empty. A caller runs start
 * and startStrip before a strip's first row, since window and decoders carry state from row to
 * row. decodeFaxStrip follows the same fax loop without a System, and also applies the inversion
 * and clears the bits past the width.
 */
#include "codecs/tiff_rows.h"

#include <algorithm>
#include <array>

#include "core/file_access.h"
#include "core/system.h"

namespace talven {

namespace {

// Bit i of the index moves to bit 7 - i, so 0x16 becomes 0x68.
constexpr std::array<std::uint8_t, 256> kReversed = [] {
    std::array<std::uint8_t, 256> t{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned r = 0;
        for (unsigned i = 0; i < 8; ++i) r |= (b >> i & 1u) << (7 - i);
        t[b] = static_cast<std::uint8_t>(r);
    }
    return t;
}();

}  // namespace

bool StripInput::start(System& system, std::uint32_t offset, std::optional<std::uint32_t> byteCount,
                       bool reverseBits) {
    position_ = 0;
    end_ = 0;
    left_ = byteCount;
    fileEnded_ = false;
    reverseBits_ = reverseBits;
    // The offset is cast to a signed 32-bit value for seek, so anything above 0x7FFFFFFF is
    // refused before it could turn negative.
    if (offset > 0x7FFFFFFFu || !seek(system, static_cast<std::int32_t>(offset))) return false;
    refill(system);
    return true;
}

bool StripInput::refill(System& system) {
    const std::size_t unread = end_ - position_;
    std::copy(window_.begin() + static_cast<std::ptrdiff_t>(position_),
              window_.begin() + static_cast<std::ptrdiff_t>(end_), window_.begin());
    position_ = 0;
    end_ = unread;
    std::size_t want = window_.size() - end_;
    // Keeps bytes behind the strip out of the window: with 300 bytes left and 1000 free, 300 are
    // asked for; if all arrive, left_ is 0 and later refills read nothing.
    if (left_) want = std::min<std::size_t>(want, *left_);
    if (!fileEnded_ && want > 0) {
        std::uint16_t got = 0;
        // After a failed read no other is tried, but the bytes counted in got are still kept.
        if (!readBlock(system, window_.subspan(end_, want), got)) fileEnded_ = true;
        if (reverseBits_) {
            // Only the new bytes are turned; a second turn would undo those moved to the front.
            for (std::size_t i = end_; i < end_ + got; ++i) window_[i] = kReversed[window_[i]];
        }
        end_ += got;
        if (left_) *left_ -= got;
    }
    return end_ > 0;
}

StripRows::StripRows(const TiffLayout& layout)
    : compression_(layout.compression),
      packBits_(coding::PackBitsFlag80::NoOperation),
      fax_(layout.widthPels, layout.faxLayout) {}

void StripRows::startStrip() {
    packBits_.reset();
    lzw_.reset();
    fax_.reset();
}

StripRows::Row StripRows::next(System& system, StripInput& input, std::span<std::uint8_t> row) {
    if (compression_ == TiffCompression::Fax) return nextFax(system, input, row);
    std::fill(row.begin(), row.end(), std::uint8_t{0});
    std::size_t filled = 0;
    bool stopped = false;
    while (filled < row.size() && !stopped) {
        if (input.unread().empty() && !input.refill(system)) break;
        const std::span<const std::uint8_t> in = input.unread();
        const std::span<std::uint8_t> room = row.subspan(filled);
        switch (compression_) {
            case TiffCompression::Uncompressed: {
                const std::size_t n = std::min(in.size(), room.size());
                std::copy_n(in.begin(), n, room.begin());
                input.consume(n);
                filled += n;
                break;
            }
            case TiffCompression::PackBits: {
                const auto step = packBits_.decode(in, room);
                input.consume(step.consumed);
                filled += step.produced;
                break;
            }
            case TiffCompression::Lzw: {
                const auto step = lzw_.decode(in, room);
                input.consume(step.consumed);
                filled += step.produced;
                // What was produced before the end or the bad code stays in the row, and a row
                // just filled by it still counts as complete.
                stopped = step.status == TiffLzwDecoder::Status::Ended ||
                          step.status == TiffLzwDecoder::Status::BadCode;
                break;
            }
            case TiffCompression::Fax:
                break;
        }
    }
    return Row{filled != 0, filled == row.size()};
}

// Each refill is followed by a call with the same whole row, so the decoder itself has to hold the
// place reached in it.
StripRows::Row StripRows::nextFax(System& system, StripInput& input, std::span<std::uint8_t> row) {
    while (true) {
        const FaxRowDecoder::Step step = fax_.decodeRow(input.unread(), row);
        input.consume(step.consumed);
        if (step.status == FaxRowDecoder::Status::RowDone) return Row{true, true};
        // Input the decoder left unread would never be taken: the row cannot go on.
        if (step.status == FaxRowDecoder::Status::Stop || !input.unread().empty() ||
            !input.refill(system)) {
            return Row{fax_.pels() != 0, false};
        }
    }
}

FaxStripRows decodeFaxStrip(const TiffLayout& layout, FaxRowDecoder& decoder,
                            std::span<const std::uint8_t> strip, std::uint32_t rows,
                            std::span<std::uint8_t> out, std::span<std::uint8_t> piece) {
    decoder.reset();
    std::size_t taken = 0;  // bytes of the strip handed out in pieces so far
    std::span<const std::uint8_t> unread;
    const auto nextPiece = [&] {
        std::size_t n = std::min(kStripPieceBytes, strip.size() - taken);
        // Turned bytes are stored in piece, so its size limits n too; otherwise the strip is
        // decoded in place.
        if (layout.leastSignificantFirst) n = std::min(n, piece.size());
        unread = strip.subspan(taken, n);
        taken += n;
        if (layout.leastSignificantFirst) {
            for (std::size_t i = 0; i < n; ++i) piece[i] = kReversed[unread[i]];
            unread = piece.first(n);
        }
        return n > 0;
    };
    nextPiece();

    const std::size_t rowBytes = layout.rowBytes();
    const std::uint8_t flip = layout.invert ? 0xFF : 0x00;
    const unsigned rest = layout.widthPels % 8;
    // Mask for the last byte: a width of 19 leaves 3 pels there, 0xFF00 >> 3 is 0x1FE0, and the
    // cast keeps 0xE0, the top three bits.
    const auto keep = static_cast<std::uint8_t>(rest == 0 ? 0xFF : 0xFF00 >> rest);
    FaxStripRows done;
    // Stops as well where a whole row no longer fits: 25 bytes of out take two rows of 10.
    for (std::uint32_t r = 0; r < rows && (std::size_t{r} + 1) * rowBytes <= out.size(); ++r) {
        const std::span<std::uint8_t> row = out.subspan(std::size_t{r} * rowBytes, rowBytes);
        bool complete = false;
        while (true) {
            const FaxRowDecoder::Step step = decoder.decodeRow(unread, row);
            unread = unread.subspan(std::min(step.consumed, unread.size()));
            if (step.status == FaxRowDecoder::Status::RowDone) {
                complete = true;
                break;
            }
            // As the strip reader: input left unread would never be taken.
            if (step.status == FaxRowDecoder::Status::Stop || !unread.empty() || !nextPiece()) {
                break;
            }
        }
        // A row without a single pel is not counted, so done still describes the row before it.
        if (!complete && decoder.pels() == 0) break;
        if (flip != 0) {
            for (std::uint8_t& b : row) b ^= flip;
        }
        // Has to follow the inversion, which would otherwise set the cleared bits again.
        row[rowBytes - 1] &= keep;
        done.rows = r + 1;
        done.lastComplete = complete;
        if (!complete) break;
    }
    return done;
}

}  // namespace talven
