// Transposing by spreading: the eight pels of a page byte go to bit 0 of eight separate bytes
// of a 64-bit word (pel j, the byte's bit 7 − j, to bit 8j), and a row k of the strip adds its
// spread bytes shifted to the bit that row k has in the data byte. One table look-up, shift
// and OR per page byte builds the strip; writing it out is then one pass over its columns.

#include "output/dot_matrix_encoders.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace talven {

namespace {

constexpr std::array<std::uint64_t, 256> makeSpread() {
    std::array<std::uint64_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        std::uint64_t v = 0;
        for (unsigned j = 0; j < 8; ++j) {
            if ((b >> (7 - j) & 1U) != 0) v |= std::uint64_t{1} << (8 * j);
        }
        table[b] = v;
    }
    return table;
}
constexpr std::array<std::uint64_t, 256> kSpread = makeSpread();

constexpr std::uint8_t byteOf(std::uint64_t v, int j) {
    return static_cast<std::uint8_t>(v >> (8 * j));
}

int groupsOf(ColumnEncoder encoder) {
    switch (encoder) {
        case ColumnEncoder::SixBitGroups:
            return 4;
        case ColumnEncoder::TwentyFourPin:
            return 3;
        default:
            return 1;
    }
}

constexpr std::uint8_t kOkidataEscape = 0x03;
constexpr std::uint8_t kCentronixDots = 0x3F;
constexpr std::uint8_t kCentronixBase = 0x20;
constexpr std::uint8_t kSixBitUnused = 0xC0;

}  // namespace

DotMatrixStrip::DotMatrixStrip(const PrinterDriver& driver, int widthBytes, bool negative,
                               std::span<const std::uint8_t> paperMasks)
    : driver_(driver),
      width_(widthBytes),
      groups_(groupsOf(driver.encoder)),
      invert_(negative ? 0xFF : 0x00),
      paperMasks_(paperMasks),
      columns_(static_cast<std::size_t>(groups_) * static_cast<std::size_t>(widthBytes)) {}

void DotMatrixStrip::clear() {
    std::fill(columns_.begin(), columns_.end(), 0);
}

void DotMatrixStrip::addRow(int k, const std::uint8_t* bytes, int readBytes) {
    int group = 0;
    int shift = 0;
    switch (driver_.encoder) {
        case ColumnEncoder::TopInBit7:
            shift = 7 - k;
            break;
        case ColumnEncoder::TopInBit0:
            shift = k;
            break;
        case ColumnEncoder::SixBitGroups:
            group = k / 6;
            shift = 5 - k % 6;
            break;
        case ColumnEncoder::TwentyFourPin:
            group = k / 8;
            shift = 7 - k % 8;
            break;
        case ColumnEncoder::RasterRow:
            return;
    }
    std::uint64_t* out = columns_.data() + static_cast<std::size_t>(group) * width_;
    const std::uint8_t* masks = paperMasks_.data();
    const std::uint8_t invert = invert_;
    for (int c = 0; c < readBytes; ++c) {
        const auto dots = static_cast<std::uint8_t>((bytes[c] ^ invert) & masks[c]);
        out[c] |= kSpread[dots] << shift;
    }
}

std::size_t DotMatrixStrip::mostDataBytes() const {
    const std::size_t bytes = columns_.size() * 8;
    return driver_.change == DataChange::OkidataEscape ? 2 * bytes : bytes;
}

void DotMatrixStrip::appendData(std::vector<std::uint8_t>& out) const {
    const auto width = static_cast<std::size_t>(width_);
    const std::size_t start = out.size();
    out.resize(start + columns_.size() * 8);
    std::uint8_t* data = out.data() + start;
    if (groups_ == 1) {
        // One byte a pel column: a column's word holds its eight data bytes in order.
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(data, columns_.data(), columns_.size() * 8);
        } else {
            for (std::size_t c = 0; c < width; ++c) {
                for (int j = 0; j < 8; ++j) *data++ = byteOf(columns_[c], j);
            }
        }
    } else {
        // Several bytes a pel column, the top group's first.
        const auto groups = static_cast<std::size_t>(groups_);
        for (std::size_t c = 0; c < width; ++c) {
            for (int j = 0; j < 8; ++j) {
                for (std::size_t g = 0; g < groups; ++g)
                    *data++ = byteOf(columns_[g * width + c], j);
            }
        }
    }
    std::uint8_t* first = out.data() + start;
    std::uint8_t* last = out.data() + out.size();
    if (driver_.encoder == ColumnEncoder::SixBitGroups && invert_ != 0) {
        for (std::uint8_t* p = first; p != last; ++p) *p |= kSixBitUnused;
    }
    switch (driver_.change) {
        case DataChange::None:
            return;
        case DataChange::CentronixOffset:
            for (std::uint8_t* p = first; p != last; ++p)
                *p = static_cast<std::uint8_t>((*p & kCentronixDots) + kCentronixBase);
            return;
        case DataChange::OkidataEscape: {
            std::vector<std::uint8_t> escaped;
            escaped.reserve(2 * static_cast<std::size_t>(last - first));
            for (const std::uint8_t* p = first; p != last; ++p) {
                escaped.push_back(*p);
                if (*p == kOkidataEscape) escaped.push_back(*p);
            }
            out.resize(start);
            out.insert(out.end(), escaped.begin(), escaped.end());
            return;
        }
    }
}

}  // namespace talven
