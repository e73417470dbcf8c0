#include "codecs/wpg.h"

#include <algorithm>
#include <array>
#include <vector>

#include "codecs/contract/coded_rows.h"
#include "codecs/contract/io_buffer.h"
#include "codecs/contract/transfer_window.h"
#include "codecs/stream_reading.h"
#include "core/file_access.h"
#include "core/system.h"

namespace talven {

namespace {

constexpr std::size_t kFirstRecord = 4;
constexpr std::uint8_t kColourMapRecord = 0x0E;
constexpr std::uint8_t kBitmapRecord = 0x0B;
constexpr std::uint8_t kEndRecord = 0x10;
constexpr std::uint8_t kLongLength = 0xFF;
constexpr std::uint16_t kLengthContinues = 0x8000;
constexpr std::size_t kBitmapHeadBytes = 10;

constexpr std::uint8_t kRunFlag = 0x80;
constexpr std::size_t kShortestRun = 4;
constexpr std::size_t kLongestRun = 124;
constexpr std::size_t kLongestLiteral = 127;

// The records the writer puts before the bitmap: the start record (version 1, flags 0, 6480 ×
// 12000 units of 1/1200 inch) and a colour map from index 0 of two entries, black and white.
constexpr std::array<std::uint8_t, kWpgHeaderBytes> kFileHeader = {
    0xFF, 'W', 'P', 'C', 16, 0, 0, 0, 1, 0x16, 1, 0, 0, 0, 0, 0};
constexpr std::array<std::uint8_t, 8> kStartRecord = {0x0F, 6, 1, 0, 0x50, 0x19, 0xE0, 0x2E};
constexpr std::array<std::uint8_t, 12> kColourMap = {0x0E, 10, 0, 0,    2,    0,
                                                     0,    0,  0, 0xFF, 0xFF, 0xFF};
constexpr std::uint16_t kWrittenDpi = 300;
// Where the bitmap record's 32-bit length stands: after its type and the FFh.
constexpr std::uint32_t kBitmapLengthAt =
    kWpgHeaderBytes + kStartRecord.size() + kColourMap.size() + 2;

struct Bitmap {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t depth = 0;
    std::uint32_t dataStart = 0;  // the first coded byte
    std::uint32_t dataEnd = 0;    // the record's end, cut to the file's
    std::uint8_t flip = 0;        // FFh when the colour map makes colour 1 the darker one
};

// The brightness of colour map entries 0 and 1, where a colour map gave them.
struct Colours {
    std::optional<unsigned> first;
    std::optional<unsigned> second;
};

// Takes entries 0 and 1 from a colour map record of `length` bytes at the file's position: a
// start index and a count of entries (16-bit words), then red, green and blue bytes each.
void readColourMap(System& system, std::uint32_t length, Colours& colours) {
    std::array<std::uint8_t, 4 + 2 * 3> map{};
    const std::size_t n = std::min<std::size_t>(length, map.size());
    std::uint16_t count = 0;
    readBlock(system, std::span(map).first(n), count);
    const HeaderView fields(std::span<const std::uint8_t>(map).first(count));
    const unsigned start = fields.le16(0);
    const unsigned entries = fields.le16(2);
    for (unsigned index = start; index < 2 && index < start + entries; ++index) {
        const std::size_t at = 4 + 3 * std::size_t{index - start};
        if (at + 3 > count) break;
        const unsigned brightness =
            0u + fields.byte(at) + fields.byte(at + 1) + fields.byte(at + 2);
        (index == 0 ? colours.first : colours.second) = brightness;
    }
}

// Reads exactly `out.size()` bytes at the file's position.
bool readExactly(System& system, std::span<std::uint8_t> out) {
    std::uint16_t count = 0;
    return readBlock(system, out, count);
}

// Walks the records from the header's first-record position to the first bitmap. Nothing when
// the end record, the end of the file or a record running past it comes first.
std::optional<Bitmap> findBitmap(System& system) {
    const HeaderView header(
        std::span<const std::uint8_t>(headerBytes(system)).first(kWpgHeaderBytes));
    if (!looksLikeWpg(std::span<const std::uint8_t>(headerBytes(system)).first(4))) {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> size = seek(system, 0, platform::SeekOrigin::End);
    if (!size) return std::nullopt;
    std::uint64_t at = header.le32(kFirstRecord);
    Colours colours;
    while (at + 2 <= *size) {
        if (!seek(system, static_cast<std::int32_t>(at))) return std::nullopt;
        std::array<std::uint8_t, 2> head{};
        if (!readExactly(system, head)) return std::nullopt;
        std::uint64_t body = at + 2;
        std::uint32_t length = head[1];
        if (head[1] == kLongLength) {
            std::array<std::uint8_t, 2> word{};
            if (!readExactly(system, word)) return std::nullopt;
            body += 2;
            length = HeaderView(word).le16(0);
            if ((length & kLengthContinues) != 0) {
                if (!readExactly(system, word)) return std::nullopt;
                body += 2;
                length =
                    (length & ~std::uint32_t{kLengthContinues}) << 16 | HeaderView(word).le16(0);
            }
        }
        const std::uint64_t end = body + length;
        if (head[0] == kBitmapRecord) {
            std::array<std::uint8_t, kBitmapHeadBytes> b{};
            if (length < kBitmapHeadBytes || !readExactly(system, b)) return std::nullopt;
            const HeaderView fields(b);
            Bitmap bitmap;
            bitmap.width = fields.le16(0);
            bitmap.height = fields.le16(2);
            bitmap.depth = fields.le16(4);
            bitmap.dataStart = static_cast<std::uint32_t>(body + kBitmapHeadBytes);
            bitmap.dataEnd = static_cast<std::uint32_t>(std::min<std::uint64_t>(end, *size));
            // Without a colour map a set bit is white; a map may make it the darker colour.
            if (colours.first && colours.second && *colours.second < *colours.first) {
                bitmap.flip = 0xFF;
            }
            return bitmap;
        }
        if (head[0] == kColourMapRecord) readColourMap(system, length, colours);
        // A record that ends past the file, or the end record, leaves no bitmap to find.
        if (head[0] == kEndRecord || end > *size) return std::nullopt;
        at = end;
    }
    return std::nullopt;
}

std::uint32_t rowBytesOf(const Bitmap& b) {
    return (std::uint32_t{b.width} * b.depth + 7) / 8;
}

// The bitmap's rows, decoded into the sink; the decoder holds the row being made and the one
// before it for the row repeats.
class BitmapRows {
public:
    BitmapRows(RowSink& sink, std::size_t rowBytes, std::uint32_t rows)
        : sink_(sink), previous_(rowBytes, 0xFF), rows_(rows) {}

    bool done() const { return made_ >= rows_ || ended_; }

    // `count` copies of `value` (already in the page's sense).
    void repeat(std::uint8_t value, std::size_t count) {
        while (count > 0 && open()) {
            const std::size_t n = std::min(count, row_.size() - column_);
            std::fill_n(row_.begin() + static_cast<std::ptrdiff_t>(column_), n, value);
            column_ += n;
            count -= n;
            closeIfFull();
        }
    }
    void put(std::uint8_t value) { repeat(value, 1); }

    // The row before repeated `count` times; only at the start of a row.
    bool repeatRow(std::size_t count) {
        if (column_ != 0) return false;
        for (; count > 0 && open(); --count) {
            std::copy(previous_.begin(), previous_.end(), row_.begin());
            column_ = row_.size();
            closeIfFull();
        }
        return true;
    }

    // Places the row the data ended in as far as it came.
    void finish() {
        if (!ended_ && column_ != 0) {
            ended_ = !sink_.commit();
            ++made_;
        }
        sink_.flush();
    }

private:
    bool open() {
        if (done()) return false;
        if (column_ == 0 && row_.empty()) {
            row_ = sink_.row(0xFF);  // a row the data leaves short is white
            if (row_.empty()) ended_ = true;
        }
        return !ended_;
    }
    void closeIfFull() {
        if (column_ < row_.size()) return;
        std::copy(row_.begin(), row_.end(), previous_.begin());
        row_ = {};
        column_ = 0;
        ++made_;
        if (!sink_.commit()) ended_ = true;
    }

    RowSink& sink_;
    std::vector<std::uint8_t> previous_;
    std::span<std::uint8_t> row_;
    std::size_t column_ = 0;
    std::uint32_t rows_;
    std::uint32_t made_ = 0;
    bool ended_ = false;
};

}  // namespace

bool looksLikeWpg(std::span<const std::uint8_t> head) {
    return head.size() >= 4 && head[0] == 0xFF && head[1] == 'W' && head[2] == 'P' &&
           head[3] == 'C';
}

bool wpgReadHeader(System& system) {
    const std::optional<Bitmap> bitmap = findBitmap(system);
    if (!bitmap) return false;
    const std::uint32_t rowBytes = rowBytesOf(*bitmap);
    if (rowBytes == 0 || rowBytes > 0xFFFF || bitmap->height == 0) return false;
    CodecState& codec = system.codec;
    codec.fileRowBytes = static_cast<std::uint16_t>(rowBytes);
    codec.fileRows = bitmap->height;
    codec.fileWidth = bitmap->depth == 1 ? bitmap->width : 0;
    return true;
}

std::optional<std::uint16_t> wpgReadBody(System& system) {
    const std::optional<Bitmap> bitmap = findBitmap(system);
    if (!bitmap || !seek(system, static_cast<std::int32_t>(bitmap->dataStart))) {
        return std::nullopt;
    }
    RowSink sink(system, rowBytesOf(*bitmap));
    if (!sink.usable()) return std::nullopt;
    BitmapRows rows(sink, rowBytesOf(*bitmap), bitmap->height);
    const std::uint8_t flip = bitmap->flip;
    FileInput in(system);
    std::uint32_t left =
        bitmap->dataEnd > bitmap->dataStart ? bitmap->dataEnd - bitmap->dataStart : 0;
    auto next = [&]() -> std::optional<std::uint8_t> {
        if (left == 0) return std::nullopt;
        --left;
        return in.next();
    };
    while (!rows.done()) {
        const std::optional<std::uint8_t> code = next();
        if (!code) break;
        const std::size_t n = *code & 0x7F;
        if ((*code & kRunFlag) != 0) {
            const std::optional<std::uint8_t> value = next();
            if (!value) break;
            if (n == 0) {
                rows.repeat(static_cast<std::uint8_t>(0xFF ^ flip), *value);  // n bytes FFh
            } else {
                rows.repeat(static_cast<std::uint8_t>(*value ^ flip), n);
            }
        } else if (n == 0) {
            const std::optional<std::uint8_t> count = next();
            if (!count || !rows.repeatRow(*count)) break;
        } else {
            for (std::size_t i = 0; i < n && !rows.done(); ++i) {
                const std::optional<std::uint8_t> value = next();
                if (!value) break;
                rows.put(static_cast<std::uint8_t>(*value ^ flip));
            }
        }
    }
    rows.finish();
    return std::nullopt;
}

std::size_t wpgRowBound(std::size_t rowBytes) {
    return rowBytes + (rowBytes + kLongestLiteral - 1) / kLongestLiteral + 2;
}

std::optional<std::size_t> encodeWpgRow(std::span<const std::uint8_t> row,
                                        std::span<std::uint8_t> out) {
    if (out.size() < wpgRowBound(row.size())) return std::nullopt;
    std::size_t at = 0;
    std::size_t literal = 0;  // bytes of the literal run waiting before position i
    auto flushLiteral = [&](std::size_t end) {
        while (literal > 0) {
            const std::size_t n = std::min(literal, kLongestLiteral);
            out[at++] = static_cast<std::uint8_t>(n);
            for (std::size_t k = end - literal; k < end - literal + n; ++k) {
                out[at++] = row[k];
            }
            literal -= n;
        }
    };
    for (std::size_t i = 0; i < row.size();) {
        std::size_t run = 1;
        while (i + run < row.size() && row[i + run] == row[i] && run < kLongestRun) ++run;
        if (run >= kShortestRun) {
            flushLiteral(i);
            out[at++] = static_cast<std::uint8_t>(kRunFlag | run);
            out[at++] = row[i];
            i += run;
            continue;
        }
        literal += run;
        i += run;
        if (literal >= kLongestLiteral) {
            // Whole literal runs go out as they fill; the rest waits for more.
            const std::size_t keep = literal % kLongestLiteral;
            literal -= keep;
            flushLiteral(i - keep);
            literal = keep;
        }
    }
    flushLiteral(row.size());
    return at;
}

bool wpgWriteHeader(System& system) {
    CodecState& codec = system.codec;
    setWriterGeometry(codec);
    std::array<std::uint8_t, kBitmapLengthAt + 4 + kBitmapHeadBytes> head{};
    auto out = head.begin();
    out = std::copy(kFileHeader.begin(), kFileHeader.end(), out);
    out = std::copy(kStartRecord.begin(), kStartRecord.end(), out);
    out = std::copy(kColourMap.begin(), kColourMap.end(), out);
    *out++ = kBitmapRecord;
    *out++ = kLongLength;
    // The length is filled in once the rows are written; until then it counts the bitmap head.
    storeLe16(head, kBitmapLengthAt, kLengthContinues);
    storeLe16(head, kBitmapLengthAt + 2, kBitmapHeadBytes);
    const std::size_t fields = kBitmapLengthAt + 4;
    storeLe16(head, fields, codec.fileWidth);
    storeLe16(head, fields + 2, codec.fileRows);
    storeLe16(head, fields + 4, 1);
    storeLe16(head, fields + 6, kWrittenDpi);
    storeLe16(head, fields + 8, kWrittenDpi);
    return writeBlock(system, head);
}

bool wpgWriteBody(System& system) {
    if (!writeCodedRows(system, wpgRowBound(system.codec.fileRowBytes),
                        [](std::span<std::uint8_t> row, std::span<std::uint8_t> out) {
                            return encodeWpgRow(row, out);
                        })) {
        return false;
    }
    const std::optional<std::uint32_t> end = seek(system, 0, platform::SeekOrigin::Current);
    if (!end || *end < kBitmapLengthAt + 4) return false;
    const std::array<std::uint8_t, 2> endRecord = {kEndRecord, 0};
    if (!writeBlock(system, endRecord)) return false;
    const std::uint32_t length = *end - (kBitmapLengthAt + 4);
    std::array<std::uint8_t, 4> field{};
    storeLe16(field, 0, static_cast<std::uint16_t>(kLengthContinues | (length >> 16 & 0x7FFF)));
    storeLe16(field, 2, static_cast<std::uint16_t>(length & 0xFFFF));
    return seek(system, static_cast<std::int32_t>(kBitmapLengthAt)).has_value() &&
           writeBlock(system, field);
}

}  // namespace talven
