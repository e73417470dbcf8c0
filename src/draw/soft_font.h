#pragma once
// HP PCL bitmap soft fonts, as the LaserJet downloads them (the published PCL 5 soft-font
// format: escape sequences with decimal parameters, binary descriptors in big-endian words).
// A font file is
//   ESC ")s" L "W"  then the font descriptor of L bytes (64 for a LaserJet bitmap font);
// and for every character
//   ESC "*c" n "E"  the character code n, then
//   ESC "(s" m "W"  m bytes of character data: a 16-byte character descriptor and the raster,
//                   rows of whole bytes, most significant bit leftmost, a set bit a dot.
// Other sequences (the font ID, font control) may stand between them and are passed over.
//
// The parser reads through a SoftFontSource, the file being typed from or bytes in memory. It
// trusts no number of the file: lengths are only ever used to skip forward, and a file that
// ends early simply ends the search.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace talven {

// Where the parser reads from: the next byte, or nothing at the end (every time it is asked
// again), and a place to go back or forward to.
class SoftFontSource {
public:
    virtual ~SoftFontSource() = default;
    virtual std::optional<std::uint8_t> next() = 0;
    // Goes to `offset` from the start. A place past the end is allowed: reading there ends at
    // once. False when the source cannot move.
    virtual bool seekTo(std::uint32_t offset) = 0;
    // The place of the byte next() returns next.
    virtual std::uint32_t offset() const = 0;
};

// A soft font held in memory.
class SoftFontBytes final : public SoftFontSource {
public:
    explicit SoftFontBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::optional<std::uint8_t> next() override {
        if (position_ >= bytes_.size()) return std::nullopt;
        return bytes_[position_++];
    }
    bool seekTo(std::uint32_t offset) override {
        position_ = offset;
        return true;
    }
    std::uint32_t offset() const override { return static_cast<std::uint32_t>(position_); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// The file opens with ESC ")s"; the font descriptor's length follows.
inline constexpr std::size_t kSoftFontOpeningBytes = 3;
bool isSoftFontOpening(std::span<const std::uint8_t> bytes);

// The words of the font descriptor that typing uses.
struct SoftFontHeader {
    std::uint32_t descriptorBytes = 0;   // L
    std::int16_t baseline = 0;           // word 3: rows from the cell top to the baseline
    std::uint16_t cellWidth = 0;         // word 4, pels
    std::uint16_t cellHeight = 0;        // word 5, rows (never 0)
    std::uint16_t pitchQuarterPels = 0;  // word 8
    std::uint32_t charactersFrom = 0;    // the place after the descriptor

    // The outline shown at the pointer while typing: one byte more than the cell needs, for
    // a cell that starts inside a byte.
    int outlineBytes() const { return (cellWidth + 7) / 8 + 1; }
};

// Reads the length L after the opening, its "W", the descriptor's first 13 words, and skips
// its other L − 26 bytes. Nothing when the length is missing or not ended by "W", the
// descriptor is shorter than its 13 words or ends in them, or the cell height is 0.
std::optional<SoftFontHeader> readSoftFontHeader(SoftFontSource& source);

// One character as its descriptor gives it. The raster that follows it is `rasterBytes`
// long (m − 16), taken as `height` rows of rasterRowBytes() each.
struct SoftFontCharacter {
    std::int16_t leftOffset = 0;          // word 3: pels from the pointer to the raster's left
    std::int16_t topOffset = 0;           // word 4: rows from the baseline up to its top
    std::uint16_t width = 0;              // word 5, pels
    std::uint16_t height = 0;             // word 6, rows
    std::uint16_t deltaXQuarterPels = 0;  // word 7: the advance
    std::uint32_t rasterBytes = 0;
    std::uint32_t rasterFrom = 0;  // the place of the raster's first byte
    std::uint32_t entryEnd = 0;    // the place after the character data

    // Bytes of one raster row: the data's bits shared out over its rows, rounded up to whole
    // bytes (0 for a character without rows).
    std::uint32_t rasterRowBytes() const;
};

inline constexpr std::uint8_t kEscape = 0x1B;

// Scans from the source's place for character `code`: ESC "*c" n "E" directly followed by
// ESC "(s" m "W", entries of other codes skipped over their m bytes. When the file ends
// without it, the scan starts once more from offset 3 (the characters of a font may come in
// any order). On success the source stands at the raster.
std::optional<SoftFontCharacter> findSoftFontCharacter(SoftFontSource& source, std::uint8_t code);

}  // namespace talven
