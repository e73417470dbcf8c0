/*
 * Turns the start of a TIFF file into a checked layout for the strip reader. readTiffLayout()
 * settles the byte order, gathers the wanted tags into a Directory, has layoutOf() check them and
 * derive the geometry, and only then reads the strip tables. A refusal at any step comes back as
 * an empty optional. The tables in the result are views of the scratch area, not copies, so they
 * hold only while nothing else writes there.
 */
#include "codecs/tiff_header.h"

#include <algorithm>
#include <array>

#include "codecs/contract/io_buffer.h"
#include "core/file_access.h"
#include "core/system.h"

namespace talven {

namespace {

// Tags (TIFF 6.0 section 8 and appendix A).
constexpr std::uint16_t kImageWidth = 256;
constexpr std::uint16_t kImageLength = 257;
constexpr std::uint16_t kBitsPerSample = 258;
constexpr std::uint16_t kCompression = 259;
constexpr std::uint16_t kPhotometric = 262;
constexpr std::uint16_t kFillOrder = 266;
constexpr std::uint16_t kStripOffsets = 273;
constexpr std::uint16_t kSamplesPerPixel = 277;
constexpr std::uint16_t kRowsPerStrip = 278;
constexpr std::uint16_t kStripByteCounts = 279;
constexpr std::uint16_t kT4Options = 292;
constexpr std::uint16_t kPredictor = 317;
constexpr std::array<std::uint16_t, 8> kStopTags = {260, 261, 275, 276, 294, 295, 298, 299};

// Field types.
constexpr std::uint16_t kByte = 1;
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;

constexpr std::size_t kEntryBytes = 12;
// A full batch is 32 entries of 12 bytes, 384 bytes on the stack; longer directories take several
// reads.
constexpr std::size_t kEntriesPerRead = 32;

// Strip tables in the scratch area: offsets first, then the byte counts.
constexpr std::size_t kTableBytes = 8192;

// The photometric interpretations a one-sample picture can have: WhiteIsZero, BlackIsZero,
// a palette and a transparency mask (the last two placed as their index bits).
constexpr std::uint32_t kWhiteIsZero = 0;
constexpr std::uint32_t kBlackIsZero = 1;
constexpr std::uint32_t kPalette = 3;
constexpr std::uint32_t kMask = 4;

// Carries the file's byte order into each number read. The bytes 01 00 give 1 in a little-endian
// file and 256 in a big-endian one.
class Order {
public:
    explicit Order(bool bigEndian) : big_(bigEndian) {}
    std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) const {
        const HeaderView v(b);
        return big_ ? v.be16(at) : v.le16(at);
    }
    std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) const {
        const HeaderView v(b);
        return big_ ? v.be32(at) : v.le32(at);
    }

private:
    bool big_;
};

// Keeps a field in two forms: single numbers are used through value, while strip tables need the
// raw bytes, which may hold either the numbers or an offset.
struct Entry {
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::array<std::uint8_t, 4> field{};  // the value or its offset, in file order
    std::uint32_t value = 0;              // the value taken by field type
};

// What the directory said; absent tags keep their "not there" values.
struct Directory {
    std::uint32_t width = 0;
    std::uint32_t length = 0;
    std::uint32_t bitsPerSample = 1;
    std::uint32_t bitsPerSampleCount = 1;
    // Left at 0 by a file without the tag, which compressionOf() refuses.
    std::uint32_t compression = 0;
    // Optional because 0 is a real value (WhiteIsZero) and cannot also mean that the tag is
    // absent.
    std::optional<std::uint32_t> photometric;
    std::uint32_t fillOrder = 1;
    std::uint32_t samplesPerPixel = 1;
    std::optional<std::uint32_t> rowsPerStrip;
    std::uint32_t t4Options = 0;
    std::uint32_t predictor = 1;
    std::optional<Entry> stripOffsets;
    std::optional<Entry> stripByteCounts;
};

bool seekTo(System& system, std::uint32_t offset) {
    // seek() is given a signed 32-bit offset, so a larger one would turn negative in the cast.
    if (offset > 0x7FFFFFFFu) return false;
    return seek(system, static_cast<std::int32_t>(offset)).has_value();
}

// Interprets one entry; false when it ends the directory.
bool takeEntry(Directory& d, std::uint16_t tag, const Entry& e) {
    if (std::find(kStopTags.begin(), kStopTags.end(), tag) != kStopTags.end()) return false;
    switch (tag) {
        case kImageWidth:
            d.width = e.value;
            break;
        case kImageLength:
            d.length = e.value;
            break;
        case kBitsPerSample:
            d.bitsPerSample = e.value;
            d.bitsPerSampleCount = e.count;
            break;
        case kCompression:
            d.compression = e.value;
            break;
        case kPhotometric:
            d.photometric = e.value;
            break;
        case kFillOrder:
            d.fillOrder = e.value;
            break;
        case kStripOffsets:
            // The whole entry is kept, since its table is read only after the directory has passed
            // its checks.
            d.stripOffsets = e;
            break;
        case kSamplesPerPixel:
            d.samplesPerPixel = e.value;
            break;
        case kRowsPerStrip:
            d.rowsPerStrip = e.value;
            break;
        case kStripByteCounts:
            d.stripByteCounts = e;
            break;
        case kT4Options:
            d.t4Options = e.value;
            break;
        case kPredictor:
            d.predictor = e.value;
            break;
        default:
            break;
    }
    return true;
}

// Leaves the file position wherever the last batch ended, so the table reads that follow must seek
// for themselves. A directory of 40 entries is read as 384 bytes and then 96.
std::optional<Directory> readDirectory(System& system, const Order& order, std::uint32_t at) {
    if (!seekTo(system, at)) return std::nullopt;
    std::array<std::uint8_t, kEntriesPerRead * kEntryBytes> chunk{};
    std::uint16_t got = 0;
    if (!readBlock(system, std::span(chunk).first(2), got)) return std::nullopt;
    std::uint32_t left = order.u16(chunk, 0);
    if (left == 0) return std::nullopt;

    Directory d;
    while (left > 0) {
        const std::size_t want = std::min<std::size_t>(left, kEntriesPerRead) * kEntryBytes;
        const bool full = readBlock(system, std::span(chunk).first(want), got);
        const std::span<const std::uint8_t> bytes = std::span(chunk).first(got);
        // Only whole entries are taken, and left drops with each one. After a short read the
        // complete entries are still examined, so a stop tag among them can end the directory
        // successfully before the check for a cut.
        for (std::size_t pos = 0; pos + kEntryBytes <= got; pos += kEntryBytes, --left) {
            const std::span<const std::uint8_t> raw = bytes.subspan(pos, kEntryBytes);
            Entry e;
            e.type = order.u16(raw, 2);
            e.count = order.u32(raw, 4);
            std::copy_n(raw.begin() + 8, 4, e.field.begin());
            if (e.type == kByte) e.value = raw[8];
            // A SHORT stands in the first two bytes of the field in either byte order. A
            // big-endian width of 1728 is stored as 06 C0 00 00, which would read as a huge number
            // if taken as a LONG.
            if (e.type == kShort) e.value = order.u16(raw, 8);
            if (e.type == kLong) e.value = order.u32(raw, 8);
            if (!takeEntry(d, order.u16(raw, 0), e)) return d;
        }
        if (!full) return std::nullopt;  // the directory is cut short
    }
    return d;
}

// Reads a strip table into `room`: from the entry itself when it fits in 4 bytes.
std::optional<TiffStripTable> readTable(System& system, const Order& order, bool bigEndian,
                                        const Entry& e, std::span<std::uint8_t> room) {
    if (e.type != kShort && e.type != kLong) return std::nullopt;
    TiffStripTable table;
    table.count = e.count;
    table.fieldBytes = e.type == kShort ? 2 : 4;
    table.bigEndian = bigEndian;
    // The product is formed in 64 bits: 0x40000000 LONG entries would wrap to 0 in 32 bits and
    // pass the size check below.
    const std::uint64_t bytes = std::uint64_t{e.count} * table.fieldBytes;
    if (bytes > room.size()) return std::nullopt;
    const std::span<std::uint8_t> into = room.first(static_cast<std::size_t>(bytes));
    // One LONG or two SHORT numbers fit in the field itself. Larger tables are reached through the
    // field, read as a 32-bit offset whatever the entry's type is.
    if (bytes <= e.field.size()) {
        std::copy_n(e.field.begin(), into.size(), into.begin());
    } else {
        std::uint16_t got = 0;
        if (!seekTo(system, order.u32(e.field, 0)) || !readBlock(system, into, got)) {
            return std::nullopt;
        }
    }
    table.bytes = into;
    return table;
}

// Sets fax only for the fax compressions; for the others the caller's value stays as it was.
std::optional<TiffCompression> compressionOf(const Directory& d, FaxLayout& fax) {
    switch (d.compression) {
        case 1:
        case 32771:
            return TiffCompression::Uncompressed;
        case 32773:
            return TiffCompression::PackBits;
        case 5:
            // Differencing is not defined for samples of less than 8 bits.
            if (d.predictor != 1) return std::nullopt;
            return TiffCompression::Lzw;
        case 2:
            fax = FaxLayout::ByteAlignedRows;
            return TiffCompression::Fax;
        case 3:
            if ((d.t4Options & kT4Uncompressed) != 0) return std::nullopt;
            // The two-dimensional bit wins over the fill bit: options 5 give TwoDimensional, 4
            // gives ByteAlignedRows and 0 gives EolUnaligned.
            if ((d.t4Options & kT4TwoDimensional) != 0) {
                fax = FaxLayout::TwoDimensional;
            } else {
                fax = (d.t4Options & kT4FillBits) != 0 ? FaxLayout::ByteAlignedRows
                                                       : FaxLayout::EolUnaligned;
            }
            return TiffCompression::Fax;
        case 4:
            fax = FaxLayout::Group4;
            return TiffCompression::Fax;
        default:
            // Absent (0), JPEG, Deflate and the rest.
            return std::nullopt;
    }
}

// An empty result refuses the picture, while false means that its bits are placed as stored, so
// callers must test the optional before its value.
std::optional<bool> inversionOf(const Directory& d, TiffCompression compression) {
    if (!d.photometric) {
        // Without the tag: uncompressed and LZW data in the page's sense, PackBits data and
        // fax code inverted (fax white runs become set bits).
        return compression == TiffCompression::PackBits || compression == TiffCompression::Fax;
    }
    switch (*d.photometric) {
        case kWhiteIsZero:
            return true;
        case kBlackIsZero:
        case kPalette:
        case kMask:
            return false;
        default:
            return std::nullopt;  // colour models that one sample cannot carry
    }
}

// Checks the directory and works out the layout; the tables are read afterwards.
std::optional<TiffLayout> layoutOf(const Directory& d) {
    TiffLayout layout;
    // The compression has to be known first, because the default inversion depends on it.
    const auto compression = compressionOf(d, layout.faxLayout);
    if (!compression) return std::nullopt;
    layout.compression = *compression;
    const auto invert = inversionOf(d, layout.compression);
    if (!invert) return std::nullopt;
    layout.invert = *invert;
    layout.leastSignificantFirst = d.fillOrder == 2;

    // A BitsPerSample count above 1 means a depth for each of several samples; three SHORT values
    // no longer fit in the entry, and its value would then be part of an offset.
    if (d.samplesPerPixel != 1 || d.bitsPerSampleCount != 1) return std::nullopt;
    // A depth of 0 is read as 1 bit. Four bits are refused for fax code, whose rows carry one bit
    // per pel.
    if (d.bitsPerSample == 0 || d.bitsPerSample == 1) {
        layout.bitsPerSample = 1;
    } else if (d.bitsPerSample == 4 && layout.compression != TiffCompression::Fax) {
        layout.bitsPerSample = 4;
    } else {
        return std::nullopt;
    }
    // The geometry must fit the 16-bit file rows and width, and the rows of 4-bit data the
    // places they are decoded into.
    if (d.width == 0 || d.width > 0xFFFF || d.length == 0) return std::nullopt;
    // Each plane takes its own file row, and the header handler stores the product in 16 bits. At
    // 4 bits, 16,383 rows make 65,532 and pass, while 16,384 make 65,536 and are refused.
    if (std::uint64_t{d.length} * layout.bitsPerSample > 0xFFFF) return std::nullopt;
    layout.widthPels = static_cast<std::uint16_t>(d.width);
    layout.pictureRows = static_cast<std::uint16_t>(d.length);
    // Four plane rows must end by offset 12,288, which limits a plane row to 3,072 bytes; the
    // stored row then has to end before the strip input window, or incoming data would overwrite
    // it.
    if (layout.bitsPerSample == 4 &&
        (std::size_t{layout.rowBytes()} * 4 > kTiffStoredRowStart ||
         kTiffStoredRowStart + layout.storedRowBytes() > kInputWindowStart)) {
        return std::nullopt;
    }

    const std::uint32_t rows = d.rowsPerStrip.value_or(0);
    // Zero, an absent tag or a number above the picture's height means one strip for the whole
    // picture. This also keeps the divisor above zero and the sum below from overflowing when the
    // file says 0xFFFFFFFF.
    layout.rowsPerStrip = rows == 0 || rows > layout.pictureRows ? layout.pictureRows : rows;
    // Rounds up so that a short last strip counts: 100 rows at 32 per strip give 131 / 32 = 4
    // strips, the last with 4 rows.
    layout.strips = (layout.pictureRows + layout.rowsPerStrip - 1) / layout.rowsPerStrip;
    return layout;
}

}  // namespace

std::uint32_t TiffStripTable::at(std::uint32_t i) const {
    // An empty byte count table therefore answers 0 for any strip, which the strip reader takes as
    // a count that is not known.
    if (i >= count) return 0;
    const Order order(bigEndian);
    return fieldBytes == 2 ? order.u16(bytes, std::size_t{i} * 2)
                           : order.u32(bytes, std::size_t{i} * 4);
}

std::optional<TiffLayout> readTiffLayout(System& system) {
    std::array<std::uint8_t, 8> head{};
    std::uint16_t got = 0;
    if (!seekTo(system, 0) || !readBlock(system, head, got)) return std::nullopt;
    bool bigEndian = false;
    if (head[0] == 'M' && head[1] == 'M') {
        bigEndian = true;
    } else if (head[0] != 'I' || head[1] != 'I') {
        return std::nullopt;
    }
    const Order order(bigEndian);
    // The 42 is read in the order just chosen, so the two marks and the number have to agree: 2A
    // 00 after II, 00 2A after MM.
    if (order.u16(head, 2) != 42) return std::nullopt;

    const std::optional<Directory> directory = readDirectory(system, order, order.u32(head, 4));
    if (!directory || !directory->stripOffsets) return std::nullopt;
    std::optional<TiffLayout> layout = layoutOf(*directory);
    if (!layout) return std::nullopt;

    const std::span<std::uint8_t> scratch = system.start.lzwArea;
    // Room for both tables is required even when the file has no byte counts.
    if (scratch.size() < 2 * kTableBytes) return std::nullopt;
    const auto offsets =
        readTable(system, order, bigEndian, *directory->stripOffsets, scratch.first(kTableBytes));
    if (!offsets || offsets->count == 0) return std::nullopt;
    layout->offsets = *offsets;
    if (directory->stripByteCounts) {
        const auto counts = readTable(system, order, bigEndian, *directory->stripByteCounts,
                                      scratch.subspan(kTableBytes, kTableBytes));
        // Absent byte counts are accepted, but a table that is present and cannot be read refuses
        // the file.
        if (!counts) return std::nullopt;
        layout->byteCounts = *counts;
    }
    // Strips without an offset are dropped, since at() would give 0 for them and the file's own
    // header would be read as picture data. With 4 strips worked out and 3 offsets, 3 are read;
    // surplus offsets are ignored.
    layout->strips = std::min(layout->strips, layout->offsets.count);
    return layout;
}

}  // namespace talven
