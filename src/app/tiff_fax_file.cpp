/*
 * Writes a black-and-white picture to disk as a single-strip TIFF whose rows are fax-coded as they
 * arrive, so the whole picture is never held in memory. The factory opens the file and reserves
 * the header with zeros, then hands the file to the writer. Row calls append coded bytes and count
 * them; the finishing call flushes the encoder, appends the directory and only then fills in the
 * header. Rows must therefore come top to bottom, with one finishing call after the last.
 */
#include "app/tiff_fax_file.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "app/host_file.h"
#include "codecs/coding/ccitt_2d.h"

namespace talven::app {

namespace {

constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;
// Also the strip's offset (tag 273), since the coded data follows the header directly.
constexpr std::uint32_t kHeaderBytes = 8;

// Low byte first, to match the "II" mark in the header: 0x1234 becomes 34 12.
void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

class TiffFaxWriter final : public HostPictureWriter {
public:
    TiffFaxWriter(HostFile file, int width, int height, TiffFaxKind kind)
        : file_(std::move(file)),
          width_(static_cast<std::uint32_t>(width)),
          height_(static_cast<std::uint32_t>(height)),
          kind_(kind),
          encoder_(options(width_, kind)),
          out_(coding::Fax2dEncoder::rowBound(width_)) {}

    // Bytes of a row beyond the picture's width are skipped: 1730 pels take (1730 + 7) / 8 = 217
    // bytes, whatever the stride. A remainder shorter than one stride is not coded.
    bool writeRows(std::span<std::uint8_t> rows, std::size_t stride) override {
        const std::size_t rowBytes = (std::size_t{width_} + 7) / 8;
        if (rowBytes > stride) {
            error_ = "rows narrower than the picture";
            return false;
        }
        for (std::size_t at = 0; at + stride <= rows.size(); at += stride) {
            const auto n = encoder_.encodeRow(rows.subspan(at, rowBytes), out_);
            if (!n || !write(*n)) return false;
        }
        return true;
    }

    bool finish() override {
        // The encoder's closing bytes belong to the strip, so they must be counted before the
        // directory's offset is worked out.
        const auto n = encoder_.finish(out_);
        if (!n || !write(*n)) return false;
        // The directory, on a word boundary after the strip.
        std::vector<std::uint8_t> tail;
        // The header's length is even, so the strip's parity decides: 101 coded bytes need one pad
        // byte, giving offset 8 + 101 + 1 = 110. The pad is not part of the count in tag 279.
        if (stripBytes_ % 2 != 0) tail.push_back(0);
        const std::uint32_t directory =
            kHeaderBytes + stripBytes_ + static_cast<std::uint32_t>(tail.size());
        struct Entry {
            std::uint16_t tag;
            std::uint16_t type;
            std::uint32_t value;
        };
        const bool group4 = kind_ == TiffFaxKind::Group4;
        const std::array<Entry, 10> entries = {{
            {256, kLong, width_},
            {257, kLong, height_},
            {258, kShort, 1},
            {259, kShort, group4 ? 4u : 3u},
            {262, kShort, 0},  // WhiteIsZero
            {266, kShort, 1},  // FillOrder: most significant bit first
            {273, kLong, kHeaderBytes},
            {277, kShort, 1},
            {278, kLong, height_},
            {279, kLong, stripBytes_},
        }};
        // For Group 3, 5 is bit 0 (two-dimensional coding) plus bit 2 (fill bits before the
        // end-of-line codes), so it must agree with what options() sets.
        const Entry options = group4 ? Entry{293, kLong, 0} : Entry{292, kLong, 5};
        put16(tail, static_cast<std::uint32_t>(entries.size() + 1));
        auto putEntry = [&](const Entry& e) {
            put16(tail, e.tag);
            put16(tail, e.type);
            put32(tail, 1);
            // A short sits in the first two bytes of the four-byte value field; the zeros fill the
            // rest.
            if (e.type == kShort) {
                put16(tail, e.value);
                put16(tail, 0);
            } else {
                put32(tail, e.value);
            }
        };
        for (const Entry& e : entries) putEntry(e);
        putEntry(options);  // tags in ascending order: 292 and 293 come last
        // No further directory follows.
        put32(tail, 0);
        std::vector<std::uint8_t> head = {'I', 'I', 42, 0};
        put32(head, directory);
        // The tail goes out first, while the file position is still at the strip's end; seeking
        // back then lets the real header replace the placeholder.
        if (std::fwrite(tail.data(), 1, tail.size(), file_.get()) != tail.size() ||
            std::fseek(file_.get(), 0, SEEK_SET) != 0 ||
            std::fwrite(head.data(), 1, head.size(), file_.get()) != head.size() ||
            std::fflush(file_.get()) != 0) {
            error_ = std::strerror(errno);
            return false;
        }
        // Ownership is given up before closing so that the file is not closed twice, and closing
        // by hand lets a late write error be reported.
        std::FILE* file = file_.release();
        if (std::fclose(file) != 0) {
            error_ = std::strerror(errno);
            return false;
        }
        return true;
    }

private:
    static coding::Fax2dEncoderOptions options(std::uint32_t width, TiffFaxKind kind) {
        coding::Fax2dEncoderOptions o;
        o.widthPels = width;
        o.sense = coding::G3Sense::WhiteIsOne;  // the page's sense
        o.coding = kind == TiffFaxKind::Group4 ? coding::FaxCoding2d::T6
                                               : coding::FaxCoding2d::T4TwoDimensional;
        o.kFactor = 4;
        o.fillBits = true;
        return o;
    }

    bool write(std::size_t n) {
        if (std::fwrite(out_.data(), 1, n, file_.get()) != n) {
            error_ = std::strerror(errno);
            return false;
        }
        // Keeps the directory's offset within 32 bits; the subtraction form avoids overflow in the
        // test itself.
        if (stripBytes_ > 0xFFFFFFFFu - kHeaderBytes - 64 - n) {
            error_ = "the coded picture is larger than a TIFF file can hold";
            return false;
        }
        stripBytes_ += static_cast<std::uint32_t>(n);
        return true;
    }

    HostFile file_;
    // Must stay declared before encoder_ and out_, whose initialisers read it.
    std::uint32_t width_;
    std::uint32_t height_;
    TiffFaxKind kind_;
    coding::Fax2dEncoder encoder_;
    std::vector<std::uint8_t> out_;
    std::uint32_t stripBytes_ = 0;
};

}  // namespace

std::unique_ptr<HostPictureWriter> createTiffFax(const std::filesystem::path& path, int width,
                                                 int height, TiffFaxKind kind, std::string& error) {
    HostFile file = openHostFile(path, "wb");
    // The header's directory offset is filled in at the end.
    const std::array<std::uint8_t, kHeaderBytes> placeholder{};
    if (!file ||
        std::fwrite(placeholder.data(), 1, placeholder.size(), file.get()) != placeholder.size()) {
        error = hostError(path);
        return nullptr;
    }
    return std::make_unique<TiffFaxWriter>(std::move(file), width, height, kind);
}

}  // namespace talven::app
