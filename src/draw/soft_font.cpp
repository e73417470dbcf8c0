#include "draw/soft_font.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

namespace talven {

namespace {

// What must follow the character code: the character data sequence.
constexpr std::string_view kCharacterData = "\x1b(s";
constexpr std::uint32_t kFirstScanOffset = kSoftFontOpeningBytes;
constexpr std::uint32_t kHeaderWords = 13;
constexpr std::uint32_t kHeaderWordBytes = 2 * kHeaderWords;
constexpr std::uint32_t kCharacterDescriptorBytes = 16;
// Decimal parameters stop growing here: a larger number is a lie that no skip can honour.
constexpr std::uint32_t kLargestParameter = 99'999'999;

constexpr std::size_t kBaselineWord = 3;
constexpr std::size_t kCellWidthWord = 4;
constexpr std::size_t kCellHeightWord = 5;
constexpr std::size_t kPitchWord = 8;
constexpr std::size_t kLeftOffsetWord = 3;
constexpr std::size_t kTopOffsetWord = 4;
constexpr std::size_t kWidthWord = 5;
constexpr std::size_t kHeightWord = 6;
constexpr std::size_t kDeltaXWord = 7;

// The source with room to put one byte back, for the sequence matching: a byte that breaks
// a sequence may start the next one.
class Scanner {
public:
    explicit Scanner(SoftFontSource& source) : source_(source) {}

    std::optional<std::uint8_t> next() {
        if (pending_) {
            const std::uint8_t b = *pending_;
            pending_.reset();
            return b;
        }
        return source_.next();
    }
    void putBack(std::uint8_t b) { pending_ = b; }
    std::uint32_t offset() const { return source_.offset() - (pending_ ? 1 : 0); }
    bool seekTo(std::uint32_t offset) {
        pending_.reset();
        return source_.seekTo(offset);
    }
    bool skip(std::uint32_t bytes) {
        const std::uint64_t to = std::uint64_t{offset()} + bytes;
        return seekTo(static_cast<std::uint32_t>(
            std::min<std::uint64_t>(to, std::numeric_limits<std::uint32_t>::max())));
    }

    // The bytes of `text` one after another; on a mismatch the wrong byte is put back.
    bool expect(std::string_view text) {
        for (const char c : text) {
            const std::optional<std::uint8_t> b = next();
            if (!b) return false;
            if (*b != static_cast<std::uint8_t>(c)) {
                putBack(*b);
                return false;
            }
        }
        return true;
    }

    // A decimal parameter (no digits is 0) ended by `terminator`; nothing, with the byte
    // that ended the digits put back, when another byte ends it.
    std::optional<std::uint32_t> parameter(char terminator) {
        std::uint32_t value = 0;
        for (;;) {
            const std::optional<std::uint8_t> b = next();
            if (!b) return std::nullopt;
            if (*b >= '0' && *b <= '9') {
                value = value > kLargestParameter / 10
                            ? kLargestParameter
                            : std::min(kLargestParameter, value * 10 + (*b - '0'));
                continue;
            }
            if (*b == static_cast<std::uint8_t>(terminator)) return value;
            putBack(*b);
            return std::nullopt;
        }
    }

    // `N` big-endian words; nothing when the source ends in them.
    template <std::size_t N>
    std::optional<std::array<std::uint16_t, N>> words() {
        std::array<std::uint16_t, N> w{};
        for (std::uint16_t& word : w) {
            const std::optional<std::uint8_t> high = next();
            const std::optional<std::uint8_t> low = next();
            if (!high || !low) return std::nullopt;
            word = static_cast<std::uint16_t>(*high << 8 | *low);
        }
        return w;
    }

private:
    SoftFontSource& source_;
    std::optional<std::uint8_t> pending_;
};

// One pass of the character scan, up to the end of the source or, with `limit`, up to the
// first sequence that starts at or past it.
std::optional<SoftFontCharacter> scanFor(Scanner& in, std::uint8_t code,
                                         std::optional<std::uint32_t> limit) {
    for (;;) {
        if (limit && in.offset() >= *limit) return std::nullopt;
        const std::optional<std::uint8_t> b = in.next();
        if (!b) return std::nullopt;
        if (*b != kEscape) continue;
        if (!in.expect("*c")) continue;
        const std::optional<std::uint32_t> n = in.parameter('E');
        if (!n) continue;
        if (!in.expect(kCharacterData)) continue;
        const std::optional<std::uint32_t> m = in.parameter('W');
        if (!m) continue;
        const std::uint32_t dataFrom = in.offset();
        if (*n != code || *m < kCharacterDescriptorBytes) {
            if (!in.skip(*m)) return std::nullopt;
            continue;
        }
        const auto d = in.words<kCharacterDescriptorBytes / 2>();
        if (!d) return std::nullopt;
        SoftFontCharacter c;
        c.leftOffset = static_cast<std::int16_t>((*d)[kLeftOffsetWord]);
        c.topOffset = static_cast<std::int16_t>((*d)[kTopOffsetWord]);
        c.width = (*d)[kWidthWord];
        c.height = (*d)[kHeightWord];
        c.deltaXQuarterPels = (*d)[kDeltaXWord];
        c.rasterBytes = *m - kCharacterDescriptorBytes;
        c.rasterFrom = dataFrom + kCharacterDescriptorBytes;
        c.entryEnd = dataFrom + *m;
        return c;
    }
}

}  // namespace

bool isSoftFontOpening(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kSoftFontOpeningBytes && bytes[0] == kEscape && bytes[1] == ')' &&
           bytes[2] == 's';
}

std::optional<SoftFontHeader> readSoftFontHeader(SoftFontSource& source) {
    Scanner in(source);
    const std::optional<std::uint32_t> length = in.parameter('W');
    if (!length || *length < kHeaderWordBytes) return std::nullopt;
    const auto w = in.words<kHeaderWords>();
    if (!w) return std::nullopt;
    SoftFontHeader h;
    h.descriptorBytes = *length;
    h.baseline = static_cast<std::int16_t>((*w)[kBaselineWord]);
    h.cellWidth = (*w)[kCellWidthWord];
    h.cellHeight = (*w)[kCellHeightWord];
    h.pitchQuarterPels = (*w)[kPitchWord];
    if (h.cellHeight == 0) return std::nullopt;
    if (!in.skip(*length - kHeaderWordBytes)) return std::nullopt;
    h.charactersFrom = in.offset();
    return h;
}

std::uint32_t SoftFontCharacter::rasterRowBytes() const {
    if (height == 0) return 0;
    const std::uint64_t bits = std::uint64_t{rasterBytes} * 8 / height;
    return static_cast<std::uint32_t>((bits + 7) / 8);
}

std::optional<SoftFontCharacter> findSoftFontCharacter(SoftFontSource& source, std::uint8_t code) {
    Scanner in(source);
    const std::uint32_t start = in.offset();
    if (auto found = scanFor(in, code, std::nullopt)) return found;
    if (start <= kFirstScanOffset || !in.seekTo(kFirstScanOffset)) return std::nullopt;
    return scanFor(in, code, start);
}

}  // namespace talven
