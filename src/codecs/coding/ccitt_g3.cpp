/*
 * Turns run-length fax codes into packed pel rows and back, with both directions holding
 * unfinished bits in members between calls. Decoding is a loop that looks at 13 bits through
 * fill() and peek(), finds the code in a table, removes it with drop() and paints the run. All its
 * state lives in members, so a row cut off by the end of the input resumes where it stopped.
 * Encoding measures runs of alternating colour and passes their codes to put(), which writes out
 * whole bytes. Unaligned rows share bytes, so rows must be coded in order and finish() called
 * last.
 */
#include "codecs/coding/ccitt_g3.h"

#include <algorithm>
#include <array>
#include <limits>

#include "codecs/coding/ccitt_codes.h"

namespace talven::coding {

namespace {

using namespace ccitt;

// Mirrors one byte, so 0x01 becomes 0x80. Being its own inverse, it serves both decoder and
// encoder.
constexpr std::uint8_t reverseBits(std::uint8_t byte) {
    std::uint8_t reversed = 0;
    for (int i = 0; i < 8; ++i) {
        reversed = static_cast<std::uint8_t>(reversed << 1 | ((byte >> i) & 1));
    }
    return reversed;
}

// Compares before adding, because the unsigned sum could wrap to a small number and make an
// overlong run look short.
std::uint32_t saturatingAdd(std::uint32_t a, std::uint32_t b) {
    return a > std::numeric_limits<std::uint32_t>::max() - b
               ? std::numeric_limits<std::uint32_t>::max()
               : a + b;
}

}  // namespace

// Takes whole bytes until `bits` are in hand. Requests here are at most 15 bits, so at most 22 are
// held and the 64-bit word never overflows.
G3Decoder::Lookahead G3Decoder::fill(std::span<const std::uint8_t> input, std::size_t& consumed,
                                     unsigned bits) {
    while (bitCount_ < bits && consumed < input.size()) {
        std::uint8_t byte = input[consumed++];
        if (options_.fillOrder == G3FillOrder::LsbFirst) byte = reverseBits(byte);
        bits_ = bits_ << 8 | byte;
        bitCount_ += 8;
    }
    return bitCount_ >= bits ? Lookahead::Ready : Lookahead::NeedInput;
}

std::uint32_t G3Decoder::peek(unsigned bits) const {
    // Bits missing at the end of the data read as zeros.
    if (bits <= bitCount_) {
        return static_cast<std::uint32_t>(bits_ >> (bitCount_ - bits)) & ((1u << bits) - 1);
    }
    return static_cast<std::uint32_t>(bits_ << (bits - bitCount_)) & ((1u << bits) - 1);
}

// The caller must have at least `bits` bits in hand, or the unsigned count wraps.
void G3Decoder::drop(unsigned bits) {
    bitCount_ -= bits;
    bits_ &= (std::uint64_t{1} << bitCount_) - 1;
}

// The sum is taken in 64 bits because a saturated `count` added to `from` would wrap in 32.
void G3Decoder::paint(std::span<std::uint8_t> row, std::uint32_t from, std::uint32_t count) {
    const std::uint64_t limit = std::min<std::uint64_t>(
        options_.widthPels,
        std::uint64_t{std::min(row.size(), (std::size_t{options_.widthPels} + 7) / 8)} * 8);
    setPelRun(row, from, std::min<std::uint64_t>(std::uint64_t{from} + count, limit));
}

// Bits in hand and the EOL count carry over to the next row; clearing `rowCleared_` makes the next
// call reset the per-row state.
G3Decoder::Step G3Decoder::finishRow(Step step, Status status) {
    step.status = status;
    step.pels = std::min(pels_, options_.widthPels);
    phase_ = Phase::RowStart;
    rowCleared_ = false;
    return step;
}

G3Decoder::Step G3Decoder::decodeRow(std::span<const std::uint8_t> input,
                                     std::span<std::uint8_t> row) {
    Step step;
    if (phase_ == Phase::Ended) {
        step.status = endStatus_;
        return step;
    }
    // Done once per row, so a call that resumes after NeedInput keeps the runs already painted.
    if (!rowCleared_) {
        const std::size_t rowBytes =
            std::min(row.size(), (std::size_t{options_.widthPels} + 7) / 8);
        std::fill_n(row.begin(), rowBytes, std::uint8_t{0});
        rowCleared_ = true;
        pels_ = 0;
        makeUp_ = 0;
        black_ = false;
        codeInRow_ = false;
    }
    auto needInput = [&] {
        step.status = Status::NeedInput;
        step.pels = std::min(pels_, options_.widthPels);
        return step;
    };
    auto end = [&](Status status) {
        phase_ = Phase::Ended;
        endStatus_ = status;
        step.status = status;
        step.pels = std::min(pels_, options_.widthPels);
        return step;
    };
    while (true) {
        bool eol = false;
        if (inEolScan_) {
            // Fill zeros, then the zeros and the one of the EOL itself.
            while (true) {
                // Reading single bits lets the scan stop at any zero; `scanZeros_` keeps the count
                // across calls.
                if (fill(input, step.consumed, 1) == Lookahead::NeedInput) return needInput();
                const bool one = peek(1) != 0;
                drop(1);
                if (one) break;
                scanZeros_ = saturatingAdd(scanZeros_, 1);
            }
            inEolScan_ = false;
            if (scanZeros_ < kEolZeros) return end(Status::BadCode);
            eol = true;
        } else if (phase_ == Phase::RowStart) {
            // Input arrives in whole bytes, so the remainder is the unread part of the current
            // byte: 13 bits in hand mean 5 left before the boundary.
            const unsigned rest = bitCount_ % 8;
            if (options_.alignment == G3Alignment::ByteAlignedRows && rest != 0) {
                if (peek(rest) != 0) {
                    drop(rest);
                } else {
                    // Zeros up to the boundary: an EOL whose fill began in this byte, or padding.
                    if (fill(input, step.consumed, rest + 8) == Lookahead::NeedInput) {
                        return needInput();
                    }
                    const std::uint32_t next = peek(rest + 8) & 0xFF;
                    // No code begins with eight zeros, so this must be an EOL; the `rest` zeros
                    // dropped here still count towards its eleven.
                    if (next == 0x00) {
                        drop(rest);
                        scanZeros_ = rest;
                        inEolScan_ = true;
                        continue;
                    }
                    // 0000 0001 after at least four zeros is the end of an EOL, unless it can
                    // be an extended make-up code starting the row, in data that has shown no
                    // EOL yet and whose rows are wide enough for one.
                    if (next == 0x01 && rest >= kEolBits - 8 &&
                        (eolSeen_ || options_.widthPels < kFirstExtended)) {
                        // With `rest` = 4, those four zeros and the seven in 0x01 make eleven,
                        // followed by the one.
                        drop(rest + 8);
                        eol = true;
                    } else {
                        drop(rest);
                    }
                }
            }
            // Keeps a call that resumes in mid-row from aligning again and throwing away code
            // bits.
            if (!eol) phase_ = Phase::Codes;
        }
        if (eol) {
            eolSeen_ = true;
            // Only a decoded code resets this count, so the EOL that ends a row is also the first
            // of a possible six.
            if (++consecutiveEols_ >= kRtcEols) return end(Status::EndOfPage);
            if (codeInRow_) return finishRow(step, Status::RowEndedByEol);
            phase_ = Phase::RowStart;
            continue;
        }

        // The result is ignored because a short remainder may still hold a whole code, such as the
        // 4-bit white 0111 for a run of 2.
        fill(input, step.consumed, kLookupBits);
        const unsigned available = std::min(bitCount_, kLookupBits);
        // Without this test, the zeros peek() adds would make a few real zeros look like the start
        // of an EOL.
        if (available < 8 && peek(available) == 0) return needInput();
        const std::uint32_t window = peek(kLookupBits);
        if ((window >> (kLookupBits - 8)) == 0) {
            scanZeros_ = 0;
            inEolScan_ = true;
            continue;
        }
        const Entry& entry = (black_ ? kBlackTable : kWhiteTable)[window];
        if (entry.kind == Kind::None) return end(Status::BadCode);
        // The match leaned on added zeros. With white 001 in hand the table finds 001000 (run 12),
        // yet the next bits may make it 00111 (run 10).
        if (entry.length > available) return needInput();
        drop(entry.length);
        codeInRow_ = true;
        consecutiveEols_ = 0;
        makeUp_ = saturatingAdd(makeUp_, entry.run);
        // The colour stays the same until the terminating code: a run of 200 arrives as 192, then
        // 8.
        if (entry.kind == Kind::MakeUp) continue;

        const std::uint32_t run = makeUp_;
        makeUp_ = 0;
        // The row was cleared beforehand, so runs whose colour is a clear bit need no painting.
        const bool setBits = black_ == (options_.sense == G3Sense::BlackIsOne);
        if (setBits) paint(row, pels_, run);
        pels_ = saturatingAdd(pels_, run);
        black_ = !black_;
        if (pels_ >= options_.widthPels) {
            return finishRow(step,
                             pels_ > options_.widthPels ? Status::RowOverrun : Status::RowComplete);
        }
    }
}

std::uint8_t G3Encoder::ordered(std::uint8_t byte) const {
    return options_.fillOrder == G3FillOrder::LsbFirst ? reverseBits(byte) : byte;
}

// Does no bounds check; callers must ensure room. At most 7 bits wait between calls, so a 13-bit
// code fits easily. With 101 waiting, an EOL writes 10100000 and leaves 0000001.
void G3Encoder::put(std::uint32_t code, unsigned length, std::span<std::uint8_t> output,
                    std::size_t& out) {
    pending_ = pending_ << length | code;
    pendingCount_ += length;
    while (pendingCount_ >= 8) {
        pendingCount_ -= 8;
        output[out++] = ordered(static_cast<std::uint8_t>(pending_ >> pendingCount_));
    }
    pending_ &= (1u << pendingCount_) - 1;
}

void G3Encoder::putRun(std::uint32_t run, bool black, std::span<std::uint8_t> output,
                       std::size_t& out) {
    putRunCodes(run, black,
                [&](std::uint32_t bits, unsigned length) { put(bits, length, output, out); });
}

std::optional<std::size_t> G3Encoder::encodeRow(std::span<const std::uint8_t> row,
                                                std::span<std::uint8_t> output) {
    const std::uint32_t width = options_.widthPels;
    // Tested before anything is put, so a refused row leaves the waiting bits unchanged.
    if (row.size() < (std::size_t{width} + 7) / 8 || output.size() < rowBound(width)) {
        return std::nullopt;
    }
    const bool whiteIsOne = options_.sense == G3Sense::WhiteIsOne;
    auto isBlack = [&](std::uint32_t pel) {
        const bool set = (row[pel / 8] >> (7 - pel % 8) & 1) != 0;
        return set != whiteIsOne;
    };
    std::size_t out = 0;
    // With 3 bits waiting, 3 + 12 is 15, so one zero goes first; with 4 waiting none is needed.
    auto putEol = [&] {
        if (options_.alignment == G3Alignment::ByteAlignedRows) {
            // Fill bits so that the EOL ends on a byte boundary.
            put(0, (8 - (pendingCount_ + kEolBits) % 8) % 8, output, out);
        }
        put(kEolCode, kEolBits, output, out);
    };
    if (options_.eol == G3Eol::BeforeEachRow) putEol();
    std::uint32_t pel = 0;
    bool black = false;
    // The body runs before the test, so a row starting black gets its white run of 0, and a width
    // of 0 still yields one code.
    do {
        std::uint32_t end = pel;
        while (end < width) {
            // Whole bytes of the run's colour at once.
            if (end % 8 == 0 && width - end >= 8) {
                const std::uint8_t runByte = (black == whiteIsOne) ? 0x00 : 0xFF;
                if (row[end / 8] == runByte) {
                    end += 8;
                    continue;
                }
            }
            if (isBlack(end) != black) break;
            ++end;
        }
        putRun(end - pel, black, output, out);
        pel = end;
        black = !black;
    } while (pel < width);
    if (options_.eol == G3Eol::AfterEachRow) putEol();
    // After an aligned EOL nothing is waiting, so this pads just the rows that end in a run code.
    if (options_.alignment == G3Alignment::ByteAlignedRows && pendingCount_ != 0) {
        put(0, 8 - pendingCount_, output, out);
    }
    return out;
}

// When `output` is empty the waiting bits are kept, so the call can be repeated with room; after
// success a second call returns 0.
std::optional<std::size_t> G3Encoder::finish(std::span<std::uint8_t> output) {
    if (pendingCount_ == 0) return 0;
    if (output.empty()) return std::nullopt;
    std::size_t out = 0;
    put(0, 8 - pendingCount_, output, out);
    return out;
}

}  // namespace talven::coding
