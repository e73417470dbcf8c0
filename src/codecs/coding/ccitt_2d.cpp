#include "codecs/coding/ccitt_2d.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "codecs/coding/ccitt_codes.h"

namespace talven::coding {

namespace {

using namespace ccitt;

// Mode codes of two-dimensional rows.
constexpr std::uint32_t kPassCode = 0x1;  // 0001
constexpr unsigned kPassBits = 4;
constexpr std::uint32_t kHorizontalCode = 0x1;  // 001
constexpr unsigned kHorizontalBits = 3;
struct VerticalCode {
    std::uint32_t bits;
    unsigned length;
};
// Indexed by the offset of the change from the reference change, −3 to 3.
constexpr std::array<VerticalCode, 7> kVerticalCodes = {{
    {0x02, 7},  // VL3 0000010
    {0x02, 6},  // VL2 000010
    {0x02, 3},  // VL1 010
    {0x01, 1},  // V0  1
    {0x03, 3},  // VR1 011
    {0x03, 6},  // VR2 000011
    {0x03, 7},  // VR3 0000011
}};

// What the seven bits at the start of a mode code are: the code they begin with, an extension
// code (0000001) or seven zeros.
enum class ModeKind : std::uint8_t { Vertical, Horizontal, Pass, Extension, Zeros };
struct ModeCode {
    ModeKind kind = ModeKind::Zeros;
    std::uint8_t length = 0;
    std::int16_t vertical = 0;  // the offset of a vertical mode
};
constexpr std::array<ModeCode, 128> kModeCodes = [] {
    std::array<ModeCode, 128> table{};
    for (std::uint32_t code = 0; code < 128; ++code) {
        ModeCode& m = table[code];
        if (code == 0) continue;
        if (code == 0x1) {
            m.kind = ModeKind::Extension;
            continue;
        }
        if (code >> 6 == 1) {
            m = {ModeKind::Vertical, 1, 0};
        } else if (code >> 4 == 0x3 || code >> 4 == 0x2) {
            m = {ModeKind::Vertical, 3, static_cast<std::int16_t>(code >> 4 == 0x3 ? 1 : -1)};
        } else if (code >> 4 == kHorizontalCode) {
            m = {ModeKind::Horizontal, kHorizontalBits, 0};
        } else if (code >> 3 == kPassCode) {
            m = {ModeKind::Pass, kPassBits, 0};
        } else if (code >> 1 == 0x3 || code >> 1 == 0x2) {
            m = {ModeKind::Vertical, 6, static_cast<std::int16_t>(code >> 1 == 0x3 ? 2 : -2)};
        } else {
            m = {ModeKind::Vertical, 7, static_cast<std::int16_t>(code == 0x3 ? 3 : -3)};
        }
    }
    return table;
}();

// Input kept for a row that never ends is bounded: the longest row the codes can describe at
// the widest width is far below this.
constexpr std::size_t kMostPendingBytes = std::size_t{1} << 20;

// Finds b1 and b2: the first change of the reference row right of a0 whose colour is the
// opposite of the current colour, and the change after it. Changes at even positions turn the
// row black. The search may start one change before the last one found.
std::size_t findB1(const std::vector<std::uint32_t>& reference, std::size_t from, std::int64_t a0,
                   bool black) {
    std::size_t i = from > 0 ? from - 1 : 0;
    const std::size_t parity = black ? 1 : 0;
    while (i + 2 < reference.size() &&
           (static_cast<std::int64_t>(reference[i]) <= a0 || (i & 1) != parity)) {
        ++i;
    }
    return i;
}

// The changes of the reference row made from a finished row: the changes inside the width,
// then the width three times (b1 and b2 always exist).
void closeReference(std::vector<std::uint32_t>& changes, std::uint32_t width) {
    while (!changes.empty() && changes.back() >= width) changes.pop_back();
    changes.insert(changes.end(), {width, width, width});
}

}  // namespace

Fax2dDecoder::Fax2dDecoder(const Fax2dDecoderOptions& options) : options_(options) {
    reset();
}

void Fax2dDecoder::reset() {
    data_.clear();
    position_ = 0;
    reference_.clear();
    closeReference(reference_, options_.widthPels);
    current_.clear();
    // Room for the most changes a row may hold before it is refused, and the width after
    // them, in both lists (they change places after every row): no row grows them.
    const std::size_t most = 2 * std::size_t{options_.widthPels} + 16;
    reference_.reserve(most);
    current_.reserve(most);
    ended_ = false;
}

std::uint32_t Fax2dDecoder::peekAt(std::uint64_t position, unsigned bits) const {
    if (bits == 0) return 0;
    const std::size_t first = static_cast<std::size_t>(position / 8);
    const unsigned skip = static_cast<unsigned>(position % 8);
    if (first + 8 <= data_.size()) {
        // Eight bytes at once, the first of them in the top byte.
        const std::uint64_t word = loadBigEndian64(data_.data() + first);
        return static_cast<std::uint32_t>((word << skip) >> (64 - bits));
    }
    // Bits past the end of the data read as zeros.
    std::uint64_t window = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        window = window << 8 | (first + i < data_.size() ? data_[first + i] : 0u);
    }
    return static_cast<std::uint32_t>(window >> (40 - skip - bits)) & ((1u << bits) - 1);
}

void Fax2dDecoder::pushChange(std::uint32_t at) {
    current_.push_back(std::min(at, options_.widthPels));
}

Fax2dDecoder::Attempt Fax2dDecoder::endAtEol() const {
    std::uint64_t zeros = 0;
    while (zeros < bitsLeft()) {
        const unsigned take =
            static_cast<unsigned>(std::min<std::uint64_t>(bitsLeft() - zeros, 16));
        const std::uint32_t window = peekAt(position_ + zeros, take);
        if (window == 0) {
            zeros += take;
            continue;
        }
        // The first one bit of the window.
        unsigned leading = 0;
        while ((window >> (take - 1 - leading) & 1) == 0) ++leading;
        zeros += leading;
        return zeros >= kEolZeros ? Attempt::Row : Attempt::BadCode;
    }
    return Attempt::NeedInput;
}

bool Fax2dDecoder::readRun(bool black, std::uint32_t& run, Attempt& failure) {
    run = 0;
    while (true) {
        if (bitsLeft() == 0) {
            failure = Attempt::NeedInput;
            return false;
        }
        const std::uint32_t window = peek(kLookupBits);
        if ((window >> (kLookupBits - 8)) == 0) {
            // Eight zeros begin only an EOL or its fill: the row ends there in T.4 data.
            if (options_.coding == FaxCoding2d::T4TwoDimensional) {
                failure = endAtEol();
            } else {
                failure = bitsLeft() < kEolBits ? Attempt::NeedInput : Attempt::BadCode;
            }
            return false;
        }
        const Entry& entry = (black ? kBlackTable : kWhiteTable)[window];
        if (entry.kind == Kind::None) {
            failure = Attempt::BadCode;
            return false;
        }
        if (entry.length > bitsLeft()) {
            failure = Attempt::NeedInput;
            return false;
        }
        position_ += entry.length;
        run = std::min<std::uint32_t>(run + entry.run,
                                      std::numeric_limits<std::uint16_t>::max() * 2u);
        if (entry.kind == Kind::Terminating) return true;
    }
}

Fax2dDecoder::Attempt Fax2dDecoder::oneDimensionalRow() {
    const std::uint32_t width = options_.widthPels;
    std::uint32_t at = 0;
    bool black = false;
    while (at < width) {
        std::uint32_t run = 0;
        Attempt failure = Attempt::Row;
        if (!readRun(black, run, failure)) {
            if (current_.size() % 2 != 0) pushChange(at);
            return failure;
        }
        at = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{at} + run, width));
        if (at < width) pushChange(at);
        black = !black;
    }
    return Attempt::Row;
}

Fax2dDecoder::Attempt Fax2dDecoder::twoDimensionalRow() {
    const std::uint32_t width = options_.widthPels;
    const bool t4 = options_.coding == FaxCoding2d::T4TwoDimensional;
    std::int64_t a0 = -1;
    bool black = false;
    std::size_t b = 0;
    // A row cut short leaves the rest of it white.
    auto endEarly = [&](Attempt attempt) {
        if (current_.size() % 2 != 0)
            pushChange(static_cast<std::uint32_t>(std::max<std::int64_t>(a0, 0)));
        return attempt;
    };
    while (a0 < width) {
        if (current_.size() > 2 * std::size_t{width} + 8) return endEarly(Attempt::BadCode);
        b = findB1(reference_, b, a0, black);
        const std::uint32_t b1 = reference_[b];
        const std::uint32_t b2 = reference_[b + 1];
        if (bitsLeft() == 0) return endEarly(Attempt::NeedInput);
        const ModeCode mode = kModeCodes[peek(7)];
        if (mode.kind == ModeKind::Extension) {
            return endEarly(Attempt::BadCode);  // an extension: uncompressed mode
        }
        if (mode.kind == ModeKind::Zeros) {
            // Seven zeros: an EOL, its fill, or the zeros that pad the end of the data.
            if (bitsLeft() < std::uint64_t{2} * kEolBits &&
                peek(static_cast<unsigned>(std::min<std::uint64_t>(bitsLeft(), 24))) == 0) {
                return endEarly(Attempt::NeedInput);
            }
            if (t4) return endEarly(endAtEol());
            if (peek(24) == (kEolCode << kEolBits | kEolCode)) return endEarly(Attempt::EndOfPage);
            return endEarly(Attempt::BadCode);
        }
        const unsigned length = mode.length;
        const int vertical = mode.vertical;
        const bool isVertical = mode.kind == ModeKind::Vertical;
        const bool pass = mode.kind == ModeKind::Pass;
        if (length > bitsLeft()) return endEarly(Attempt::NeedInput);
        position_ += length;
        if (pass) {
            a0 = b2;
            continue;
        }
        if (isVertical) {
            const std::int64_t a1 = std::int64_t{b1} + vertical;
            if (a1 < 0 || (a0 >= 0 && a1 < a0)) return endEarly(Attempt::BadCode);
            pushChange(static_cast<std::uint32_t>(std::min<std::int64_t>(a1, width)));
            a0 = std::min<std::int64_t>(a1, width);
            black = !black;
            continue;
        }
        // Horizontal mode: two runs in the one-dimensional code.
        const std::int64_t start = std::max<std::int64_t>(a0, 0);
        std::uint32_t first = 0;
        std::uint32_t second = 0;
        Attempt failure = Attempt::Row;
        if (!readRun(black, first, failure)) return endEarly(failure);
        const std::int64_t a1 = std::min<std::int64_t>(start + first, width);
        pushChange(static_cast<std::uint32_t>(a1));
        a0 = a1;
        black = !black;
        if (!readRun(black, second, failure)) return endEarly(failure);
        const std::int64_t a2 = std::min<std::int64_t>(a1 + second, width);
        pushChange(static_cast<std::uint32_t>(a2));
        a0 = a2;
        black = !black;
    }
    return Attempt::Row;
}

Fax2dDecoder::Attempt Fax2dDecoder::attemptRow() {
    if (options_.coding == FaxCoding2d::T6) return twoDimensionalRow();
    // T.4: fill zeros, the EOL and its tag bit. Six EOLs in a row are the end of the page.
    unsigned eols = 0;
    bool oneDimensional = true;
    while (true) {
        std::uint64_t zeros = 0;
        while (bitsLeft() >= 8 && peek(8) == 0) {
            position_ += 8;
            zeros += 8;
        }
        while (bitsLeft() > 0 && peek(1) == 0) {
            ++position_;
            ++zeros;
        }
        if (bitsLeft() == 0) return Attempt::NeedInput;
        if (zeros < kEolZeros) {
            // No EOL in front of the row: its code begins here.
            position_ -= zeros;
            if (eols == 0) oneDimensional = true;
            break;
        }
        if (bitsLeft() < 2) return Attempt::NeedInput;
        ++position_;  // the EOL's one
        oneDimensional = peek(1) == 1;
        ++position_;
        if (++eols >= kRtcEols) return Attempt::EndOfPage;
        // Another EOL straight after is the return to control; else the row follows.
        if (bitsLeft() < kEolBits) {
            if (peek(static_cast<unsigned>(bitsLeft())) == 0) return Attempt::NeedInput;
            break;
        }
        if (peek(kEolBits - 1) != 0) break;
    }
    return oneDimensional ? oneDimensionalRow() : twoDimensionalRow();
}

void Fax2dDecoder::paint(std::span<std::uint8_t> row) const {
    const std::uint32_t width = options_.widthPels;
    const std::size_t bytes = std::min(row.size(), (std::size_t{width} + 7) / 8);
    const std::span<std::uint8_t> out = row.first(bytes);
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    // Runs of the colour that sets bits: white from 0 or black from the first change.
    const bool whiteSets = options_.sense == G3Sense::WhiteIsOne;
    std::uint32_t from = 0;
    std::size_t i = 0;
    if (!whiteSets) {
        if (current_.empty()) return;
        from = current_[0];
        i = 1;
    }
    while (true) {
        const std::uint32_t to = i < current_.size() ? current_[i] : width;
        setPelRun(out, from, std::min(to, width));
        if (i + 1 >= current_.size()) break;
        from = current_[i + 1];
        i += 2;
    }
}

Fax2dDecoder::Step Fax2dDecoder::decodeRow(std::span<const std::uint8_t> input,
                                           std::span<std::uint8_t> row) {
    Step step;
    if (ended_) {
        step.status = endStatus_;
        return step;
    }
    // Bytes whole rows have used are dropped once they are half of what is kept.
    const std::size_t used = static_cast<std::size_t>(position_ / 8);
    if (used > 0 && used * 2 >= data_.size()) {
        data_.erase(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(used));
        position_ -= std::uint64_t{used} * 8;
    }
    data_.insert(data_.end(), input.begin(), input.end());
    step.consumed = input.size();

    const std::uint64_t start = position_;
    current_.clear();
    Attempt attempt = data_.size() - static_cast<std::size_t>(position_ / 8) > kMostPendingBytes
                          ? Attempt::BadCode
                          : attemptRow();
    paint(row);
    const std::uint32_t reached = current_.empty() ? 0 : current_.back();
    switch (attempt) {
        case Attempt::Row:
            closeReference(current_, options_.widthPels);
            std::swap(reference_, current_);
            step.status = Status::RowComplete;
            step.pels = options_.widthPels;
            return step;
        case Attempt::NeedInput:
            position_ = start;
            step.status = Status::NeedInput;
            step.pels = reached;
            return step;
        case Attempt::EndOfPage:
        case Attempt::BadCode:
            ended_ = true;
            endStatus_ = attempt == Attempt::EndOfPage ? Status::EndOfPage : Status::BadCode;
            step.status = endStatus_;
            step.pels = reached;
            return step;
    }
    return step;
}

Fax2dEncoder::Fax2dEncoder(const Fax2dEncoderOptions& options) : options_(options) {
    closeReference(reference_, options_.widthPels);
    if (options_.kFactor == 0) options_.kFactor = 1;
}

void Fax2dEncoder::put(std::uint32_t code, unsigned length, std::span<std::uint8_t> output,
                       std::size_t& out) {
    pending_ = pending_ << length | code;
    pendingCount_ += length;
    while (pendingCount_ >= 8) {
        pendingCount_ -= 8;
        output[out++] = static_cast<std::uint8_t>(pending_ >> pendingCount_);
    }
    pending_ &= (1u << pendingCount_) - 1;
}

void Fax2dEncoder::putEol(std::span<std::uint8_t> output, std::size_t& out) {
    if (options_.fillBits) put(0, (8 - (pendingCount_ + kEolBits) % 8) % 8, output, out);
    put(kEolCode, kEolBits, output, out);
}

void Fax2dEncoder::listChanges(std::span<const std::uint8_t> row) {
    // The changes of the row: the pels whose colour differs from the one before (white first).
    // Sixty-four pels at a time: a word of blackness against itself moved one pel right, with
    // the last pel of the word before coming in at the top, has a bit at every change.
    const std::uint32_t width = options_.widthPels;
    const std::size_t bytes = (std::size_t{width} + 7) / 8;
    const std::uint64_t flip = options_.sense == G3Sense::WhiteIsOne ? ~std::uint64_t{0} : 0;
    current_.clear();
    std::uint64_t before = 0;  // the pel left of the word is black
    for (std::uint32_t base = 0; base < width; base += 64) {
        const std::size_t at = base / 8;
        std::uint64_t word = 0;
        if (at + 8 <= bytes) {
            word = loadBigEndian64(row.data() + at);
        } else {
            for (std::size_t i = at; i < at + 8; ++i) {
                word = word << 8 | (i < bytes ? row[i] : 0u);
            }
        }
        word ^= flip;
        std::uint64_t changes = word ^ (word >> 1 | before << 63);
        before = word & 1;
        if (width - base < 64) changes &= ~std::uint64_t{0} << (64 - (width - base));
        while (changes != 0) {
            const auto lead = static_cast<unsigned>(std::countl_zero(changes));
            current_.push_back(base + lead);
            changes &= ~(std::uint64_t{1} << (63 - lead));
        }
    }
    closeReference(current_, width);
}

std::optional<std::size_t> Fax2dEncoder::encodeRow(std::span<const std::uint8_t> row,
                                                   std::span<std::uint8_t> output) {
    const std::uint32_t width = options_.widthPels;
    if (row.size() < (std::size_t{width} + 7) / 8 || output.size() < rowBound(width)) {
        return std::nullopt;
    }
    listChanges(row);
    closeReference(current_, width);

    std::size_t out = 0;
    auto putRun = [&](std::uint32_t run, bool runBlack) {
        putRunCodes(run, runBlack,
                    [&](std::uint32_t bits, unsigned length) { put(bits, length, output, out); });
    };
    bool oneDimensional = false;
    if (options_.coding == FaxCoding2d::T4TwoDimensional) {
        oneDimensional = rowInGroup_ == 0;
        rowInGroup_ = (rowInGroup_ + 1) % options_.kFactor;
        putEol(output, out);
        put(oneDimensional ? 1 : 0, 1, output, out);
    }
    if (oneDimensional) {
        std::uint32_t at = 0;
        bool runBlack = false;
        for (const std::uint32_t change : current_) {
            putRun(change - at, runBlack);
            at = change;
            runBlack = !runBlack;
            if (at >= width) break;
        }
    } else {
        std::int64_t a0 = -1;
        bool colour = false;  // black
        std::size_t a = 0;    // index of a1 in current_
        std::size_t b = 0;
        while (a0 < width) {
            while (static_cast<std::int64_t>(current_[a]) <= a0 && a + 2 < current_.size()) ++a;
            const std::uint32_t a1 = current_[a];
            const std::uint32_t a2 = current_[std::min(a + 1, current_.size() - 1)];
            b = findB1(reference_, b, a0, colour);
            const std::uint32_t b1 = reference_[b];
            const std::uint32_t b2 = reference_[b + 1];
            if (b2 < a1) {
                put(kPassCode, kPassBits, output, out);
                a0 = b2;
                continue;
            }
            const std::int64_t offset = std::int64_t{a1} - b1;
            if (offset >= -3 && offset <= 3) {
                const VerticalCode code = kVerticalCodes[static_cast<std::size_t>(offset + 3)];
                put(code.bits, code.length, output, out);
                a0 = a1;
                colour = !colour;
                continue;
            }
            put(kHorizontalCode, kHorizontalBits, output, out);
            const std::uint32_t start = static_cast<std::uint32_t>(std::max<std::int64_t>(a0, 0));
            putRun(a1 - start, colour);
            putRun(a2 - a1, !colour);
            a0 = a2;
        }
    }
    std::swap(reference_, current_);
    return out;
}

std::optional<std::size_t> Fax2dEncoder::finish(std::span<std::uint8_t> output) {
    if (output.size() < rowBound(options_.widthPels)) return std::nullopt;
    std::size_t out = 0;
    if (options_.coding == FaxCoding2d::T6) {
        put(kEolCode, kEolBits, output, out);
        put(kEolCode, kEolBits, output, out);
    }
    if (pendingCount_ != 0) put(0, 8 - pendingCount_, output, out);
    return out;
}

}  // namespace talven::coding
