/*
 * Reads two kinds of clip picture library as one tall bitmap each, the pictures following one
 * another down the page. The header functions take nothing from the file: they report a fixed row
 * width and height. The body functions then pull bytes through readUpTo and hand them row by row
 * to a RowSink, asking for a row, filling it and committing it. One format stores its pictures as
 * records placed one below the other; the other is read in groups of seven, set side by side.
 */
#include "codecs/clip_libraries.h"

#include <algorithm>
#include <array>

#include "codecs/stream_reading.h"
#include "core/system.h"

namespace talven {

namespace {

// A fixed height, since the headers count no pictures; the bodies stop where the file's data does.
constexpr std::uint16_t kLibraryRows = 6000;

constexpr std::uint16_t kNewsMasterRowBytes = 80;
constexpr std::size_t kRecordHeadBytes = 4;
constexpr std::size_t kRecordRows = 1;
constexpr std::size_t kRecordWidth = 2;

constexpr std::size_t kPrintShopPictures = 7;
constexpr std::size_t kPrintShopPictureRowBytes = 11;
constexpr std::size_t kPrintShopPictureRows = 52;
constexpr std::size_t kPrintShopPictureBytes = kPrintShopPictureRowBytes * kPrintShopPictureRows;
constexpr std::uint16_t kPrintShopRowBytes = kPrintShopPictures * kPrintShopPictureRowBytes;
static_assert(kPrintShopPictureBytes == 572);

// Reads up to `out.size()` bytes; the count read (less at the end of the file).
std::size_t readUpTo(FileInput& in, std::span<std::uint8_t> out) {
    std::size_t got = 0;
    while (got < out.size()) {
        const std::span<const std::uint8_t> bytes = in.chunk();
        if (bytes.empty()) break;
        const std::size_t n = std::min(out.size() - got, bytes.size());
        std::copy_n(bytes.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(got));
        // Takes only what was copied, so the rest of the chunk is there for the next call.
        in.take(n);
        got += n;
    }
    return got;
}

}  // namespace

bool newsMasterReadHeader(System& system) {
    system.codec.fileRowBytes = kNewsMasterRowBytes;
    system.codec.fileRows = kLibraryRows;
    system.codec.fileWidth = kNewsMasterRowBytes * 8;
    return true;
}

std::optional<std::uint16_t> newsMasterReadBody(System& system) {
    FileInput in(system);
    RowSink sink(system, kNewsMasterRowBytes);
    for (;;) {
        std::array<std::uint8_t, kRecordHeadBytes> head{};
        if (readUpTo(in, head) < head.size()) break;
        const std::size_t rows = head[kRecordRows];
        // The width is in pels, rounded up to bytes: 20 gives 3, and the largest, 255, gives 32,
        // within the 80 of a page row.
        const std::size_t rowBytes = (std::size_t{head[kRecordWidth]} + 7) / 8;
        const std::size_t kept = std::min<std::size_t>(rowBytes, kNewsMasterRowBytes);
        bool whole = true;
        for (std::size_t r = 0; r < rows && whole; ++r) {
            const std::span<std::uint8_t> row = sink.row();
            if (row.empty()) return std::nullopt;
            const std::size_t got = readUpTo(in, row.first(kept));
            whole = got == kept && in.skip(static_cast<std::uint32_t>(rowBytes - kept));
            // A row the file ends in is placed as far as it came.
            if (got == 0 && !whole) break;
            if (!sink.commit()) return std::nullopt;
        }
        // Without this skip the next record's head would be read one byte early. A record of 3
        // rows, 20 pels wide, takes 4 + 3 * 3 + 1 = 14 bytes.
        if (!whole || !in.skip(1)) break;  // the separator byte
    }
    sink.flush();
    return std::nullopt;
}

bool printShopReadHeader(System& system) {
    system.codec.fileRowBytes = kPrintShopRowBytes;
    system.codec.fileRows = kLibraryRows;
    system.codec.fileWidth = kPrintShopRowBytes * 8;
    return true;
}

std::optional<std::uint16_t> printShopReadBody(System& system) {
    FileInput in(system);
    RowSink sink(system, kPrintShopRowBytes);
    std::array<std::uint8_t, kPrintShopPictures * kPrintShopPictureBytes> group{};
    for (;;) {
        // A short last group must not show the previous group's pictures in the places it leaves
        // unfilled.
        group.fill(0);
        const std::size_t got = readUpTo(in, group);
        if (got == 0) break;
        // The rows the group's data reaches: all 52 once the first picture is whole.
        const std::size_t rows =
            std::min(kPrintShopPictureRows,
                     (got + kPrintShopPictureRowBytes - 1) / kPrintShopPictureRowBytes);
        for (std::size_t r = 0; r < rows; ++r) {
            const std::span<std::uint8_t> row = sink.row();
            if (row.empty()) return std::nullopt;
            for (std::size_t p = 0; p < kPrintShopPictures; ++p) {
                // Pictures are stored whole, one after another: row 3 of picture 2 starts at 2 *
                // 572 + 3 * 11 = 1177 and goes to byte 22 of the page row.
                const auto from =
                    group.begin() + static_cast<std::ptrdiff_t>(p * kPrintShopPictureBytes +
                                                                r * kPrintShopPictureRowBytes);
                std::copy_n(
                    from, kPrintShopPictureRowBytes,
                    row.begin() + static_cast<std::ptrdiff_t>(p * kPrintShopPictureRowBytes));
            }
            if (!sink.commit()) return std::nullopt;
        }
        if (got < group.size()) break;
    }
    sink.flush();
    return std::nullopt;
}

}  // namespace talven
