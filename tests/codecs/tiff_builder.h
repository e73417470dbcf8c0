#pragma once
// TIFF files built byte by byte for the tests: a header in either byte order, one directory
// of the entries asked for, values that do not fit an entry behind the directory, then the
// strips. The strip tables are worked out from the strips, as SHORT or LONG numbers.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "codecs/codec_bench.h"

namespace talven::test {

inline constexpr std::uint16_t kTiffByte = 1;
inline constexpr std::uint16_t kTiffAscii = 2;
inline constexpr std::uint16_t kTiffShort = 3;
inline constexpr std::uint16_t kTiffLong = 4;
inline constexpr std::uint16_t kTiffRational = 5;

struct TiffEntry {
    enum class Source : std::uint8_t { Values, StripOffsets, StripByteCounts };
    std::uint16_t tag = 0;
    std::uint16_t type = kTiffShort;
    std::vector<std::uint32_t> values;
    Source source = Source::Values;
};

class TiffFile {
public:
    bool bigEndian = false;
    bool sortEntries = true;
    std::vector<TiffEntry> entries;
    std::vector<Bytes> strips;
    // Changes applied to the finished bytes (a count cut short, a table pointing nowhere...).
    std::size_t truncateTo = ~std::size_t{0};

    TiffFile& add(std::uint16_t tag, std::uint16_t type, std::vector<std::uint32_t> values) {
        entries.push_back({tag, type, std::move(values), TiffEntry::Source::Values});
        return *this;
    }
    TiffFile& set(std::uint16_t tag, std::uint16_t type, std::vector<std::uint32_t> values) {
        remove(tag);
        return add(tag, type, std::move(values));
    }
    TiffFile& remove(std::uint16_t tag) {
        std::erase_if(entries, [tag](const TiffEntry& e) { return e.tag == tag; });
        return *this;
    }
    TiffFile& stripTables(std::uint16_t type) {
        remove(273).remove(279);
        entries.push_back({273, type, {}, TiffEntry::Source::StripOffsets});
        entries.push_back({279, type, {}, TiffEntry::Source::StripByteCounts});
        return *this;
    }

    Bytes bytes() const {
        std::vector<TiffEntry> list = entries;
        if (sortEntries) {
            std::stable_sort(list.begin(), list.end(),
                             [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
        }
        const std::uint32_t directoryBytes = 2 + 12 * static_cast<std::uint32_t>(list.size()) + 4;
        std::uint32_t external = 0;
        for (TiffEntry& e : list) {
            if (e.source != TiffEntry::Source::Values) e.values.assign(strips.size(), 0);
            if (fieldBytes(e) > 4) external += fieldBytes(e);
        }
        std::uint32_t stripAt = 8 + directoryBytes + external;
        std::vector<std::uint32_t> offsets;
        std::vector<std::uint32_t> counts;
        for (const Bytes& strip : strips) {
            offsets.push_back(stripAt);
            counts.push_back(static_cast<std::uint32_t>(strip.size()));
            stripAt += static_cast<std::uint32_t>(strip.size());
        }
        for (TiffEntry& e : list) {
            if (e.source == TiffEntry::Source::StripOffsets) e.values = offsets;
            if (e.source == TiffEntry::Source::StripByteCounts) e.values = counts;
        }

        Bytes out;
        out.push_back(bigEndian ? 'M' : 'I');
        out.push_back(bigEndian ? 'M' : 'I');
        put(out, 42, 2);
        put(out, 8, 4);
        put(out, static_cast<std::uint32_t>(list.size()), 2);
        Bytes values;
        std::uint32_t valuesAt = 8 + directoryBytes;
        for (const TiffEntry& e : list) {
            put(out, e.tag, 2);
            put(out, e.type, 2);
            put(out, count(e), 4);
            Bytes field;
            for (std::uint32_t v : e.values) put(field, v, unitBytes(e.type));
            if (field.size() > 4) {
                put(out, valuesAt + static_cast<std::uint32_t>(values.size()), 4);
                values.insert(values.end(), field.begin(), field.end());
            } else {
                field.resize(4, 0);
                out.insert(out.end(), field.begin(), field.end());
            }
        }
        put(out, 0, 4);
        out.insert(out.end(), values.begin(), values.end());
        for (const Bytes& strip : strips) out.insert(out.end(), strip.begin(), strip.end());
        if (out.size() > truncateTo) out.resize(truncateTo);
        return out;
    }

private:
    // Bytes of each number given: a RATIONAL is given as its two LONGs.
    static std::uint32_t unitBytes(std::uint16_t type) {
        return type == kTiffShort ? 2 : type == kTiffLong || type == kTiffRational ? 4 : 1;
    }
    static std::uint32_t count(const TiffEntry& e) {
        return e.type == kTiffRational ? static_cast<std::uint32_t>(e.values.size() / 2)
                                       : static_cast<std::uint32_t>(e.values.size());
    }
    static std::uint32_t fieldBytes(const TiffEntry& e) {
        return unitBytes(e.type) * static_cast<std::uint32_t>(e.values.size());
    }
    void put(Bytes& out, std::uint32_t value, std::uint32_t bytes) const {
        for (std::uint32_t i = 0; i < bytes; ++i) {
            const std::uint32_t shift = 8 * (bigEndian ? bytes - 1 - i : i);
            out.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
};

// A one-bit picture's usual directory: width, length, one bit per sample, the compression,
// the strips with LONG tables, and RowsPerStrip when given.
inline TiffFile bilevelTiff(std::uint32_t width, std::uint32_t length, std::uint16_t compression,
                            std::vector<Bytes> strips, std::uint32_t rowsPerStrip = 0) {
    TiffFile f;
    f.add(256, kTiffLong, {width}).add(257, kTiffLong, {length}).add(258, kTiffShort, {1});
    f.add(259, kTiffShort, {compression});
    if (rowsPerStrip != 0) f.add(278, kTiffLong, {rowsPerStrip});
    f.strips = std::move(strips);
    f.stripTables(kTiffLong);
    return f;
}

// Codes packed most significant bit first, as TIFF's LZW stores them.
class MsbCodeWriter {
public:
    void put(unsigned code, unsigned width) {
        for (unsigned i = width; i-- > 0; ++bitCount_) {
            if (bitCount_ % 8 == 0) bytes_.push_back(0);
            if ((code >> i & 1) != 0)
                bytes_.back() |= static_cast<std::uint8_t>(0x80 >> bitCount_ % 8);
        }
    }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
    std::size_t bitCount_ = 0;
};

// A valid LZW strip of 9-bit literal codes only, with a clear code often enough that the code
// width never grows.
inline Bytes tiffLzwLiterals(const Bytes& data) {
    MsbCodeWriter w;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i % 200 == 0) w.put(256, 9);
        w.put(data[i], 9);
    }
    w.put(257, 9);
    return w.bytes();
}

}  // namespace talven::test
