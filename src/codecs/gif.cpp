#include "codecs/gif.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <vector>

#include "codecs/coding/lzw_gif.h"
#include "codecs/contract/io_buffer.h"
#include "codecs/pcx.h"
#include "codecs/row_placer.h"
#include "core/file_access.h"
#include "core/progress_mark.h"
#include "core/system.h"

namespace talven {

namespace {

constexpr std::uint8_t kImageSeparator = 0x2C;       // ','
constexpr std::uint8_t kExtensionIntroducer = 0x21;  // '!'
constexpr std::uint8_t kColourTable = 0x80;
constexpr std::uint8_t kInterlaced = 0x40;
constexpr std::size_t kScreenPacked = 10;
constexpr std::size_t kPaletteEntries = 16;
constexpr unsigned kLargestMinCodeSize = 11;
constexpr unsigned kTickLines = 10;
constexpr std::size_t kGatheredCode = 16384;
constexpr std::size_t kDecodedPels = 65536;

enum class Palette : std::uint8_t { Load, Leave };

struct GifImage {
    std::uint16_t widthPels = 0;
    std::uint16_t lines = 0;
    std::uint8_t bits = 1;  // bits per pel: the page rows of a line
    bool interlaced = false;
    std::uint8_t minCodeSize = 0;

    std::uint16_t rowBytes() const { return static_cast<std::uint16_t>((widthPels + 7u) / 8); }
};

class FileBytes {
public:
    explicit FileBytes(System& system) : system_(system) {}
    std::optional<std::uint8_t> next() { return readByte(system_, window_); }
    std::optional<std::uint16_t> word() {
        const auto low = next();
        const auto high = next();
        if (!low || !high) return std::nullopt;
        return static_cast<std::uint16_t>(*low | *high << 8);
    }
    bool skip(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (!next()) return false;
        }
        return true;
    }

private:
    System& system_;
    ByteWindow window_;
};

// Reads a colour table of `entries` entries; its first 16 go into the palette registers.
bool takeColourTable(System& system, FileBytes& in, std::size_t entries, Palette palette) {
    if (palette == Palette::Load) system.codec.fileColours.clear();
    for (std::size_t i = 0; i < entries; ++i) {
        const auto red = in.next();
        const auto green = in.next();
        const auto blue = in.next();
        if (!red || !green || !blue) return false;
        if (palette == Palette::Load) system.codec.fileColours.push_back({*red, *green, *blue});
        if (palette == Palette::Load && i < kPaletteEntries) {
            system.codec.palette[i] = pcxRegisterFromColour(*red, *green, *blue);
        }
    }
    if (palette == Palette::Load) system.codec.paletteLoaded = true;
    return true;
}

// An extension's label and its sub-blocks up to the zero length.
bool skipExtension(FileBytes& in) {
    if (!in.next()) return false;
    while (true) {
        const auto length = in.next();
        if (!length) return false;
        if (*length == 0) return true;
        if (!in.skip(*length)) return false;
    }
}

// Reads from the start of the file to the first byte of the first image's data and checks
// what the reader needs of it.
std::optional<GifImage> findImage(System& system, FileBytes& in, Palette palette) {
    if (!seek(system, 0)) return std::nullopt;
    std::array<std::uint8_t, kGifHeaderBytes> screen{};
    for (std::uint8_t& b : screen) {
        const auto byte = in.next();
        if (!byte) return std::nullopt;
        b = *byte;
    }
    if (screen[0] != 'G' || screen[1] != 'I' || screen[2] != 'F') return std::nullopt;
    GifImage image;
    const std::uint8_t packed = screen[kScreenPacked];
    image.bits = static_cast<std::uint8_t>((packed & 7) + 1);
    if ((packed & kColourTable) != 0 &&
        !takeColourTable(system, in, std::size_t{1} << image.bits, palette)) {
        return std::nullopt;
    }

    while (true) {
        const auto introducer = in.next();
        if (!introducer) return std::nullopt;
        if (*introducer == kImageSeparator) break;
        // The trailer, or anything that is neither an image nor an extension, ends the search.
        if (*introducer != kExtensionIntroducer || !skipExtension(in)) return std::nullopt;
    }
    std::array<std::uint16_t, 4> corners{};  // left, top, width, height
    for (std::uint16_t& word : corners) {
        const auto w = in.word();
        if (!w) return std::nullopt;
        word = *w;
    }
    const auto imagePacked = in.next();
    if (!imagePacked) return std::nullopt;
    if ((*imagePacked & kColourTable) != 0) {
        image.bits = static_cast<std::uint8_t>((*imagePacked & 7) + 1);
        if (!takeColourTable(system, in, std::size_t{1} << image.bits, palette))
            return std::nullopt;
    }
    image.interlaced = (*imagePacked & kInterlaced) != 0;
    image.widthPels = corners[2];
    image.lines = corners[3];
    const auto minCodeSize = in.next();
    if (!minCodeSize || *minCodeSize == 0 || *minCodeSize > kLargestMinCodeSize)
        return std::nullopt;
    image.minCodeSize = *minCodeSize;

    // The geometry must fit the 16-bit file rows and the planes of a line the space below the
    // byte reader's window.
    if (image.widthPels == 0 || image.lines == 0) return std::nullopt;
    if (std::uint32_t{image.lines} * image.bits > 0xFFFF) return std::nullopt;
    if (std::size_t{image.rowBytes()} * image.bits > kReadByteWindowStart) return std::nullopt;
    return image;
}

// The picture line of the stored line `index`: in order, or in the four passes of an
// interlaced image (every eighth line from 0, every eighth from 4, every fourth from 2, every
// second from 1).
std::uint32_t pictureLine(std::uint32_t index, std::uint32_t lines, bool interlaced) {
    if (!interlaced) return index;
    constexpr std::array<std::uint32_t, 4> kStart = {0, 4, 2, 1};
    constexpr std::array<std::uint32_t, 4> kStep = {8, 8, 4, 2};
    for (std::size_t pass = 0; pass < kStart.size(); ++pass) {
        const std::uint32_t inPass =
            lines > kStart[pass] ? (lines - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
        if (index < inPass) return kStart[pass] + index * kStep[pass];
        index -= inPass;
    }
    return lines;
}

// Collects pels into the plane rows of a line and places each finished line.
class LineBuilder {
public:
    LineBuilder(System& system, const GifImage& image)
        : system_(system),
          image_(image),
          rows_(ioBuffer(system).first(std::size_t{image.rowBytes()} * image.bits)),
          placer_(system) {
        std::fill(rows_.begin(), rows_.end(), std::uint8_t{0});
    }

    // False once the image is complete or the user pressed Esc.
    bool take(std::span<const std::uint8_t> pels) {
        if (image_.bits == 1) return takeOnePlane(pels);
        for (const std::uint8_t value : pels) {
            const auto mask = static_cast<std::uint8_t>(0x80 >> (x_ % 8));
            for (unsigned k = 0; k < image_.bits; ++k) {
                if ((value >> k & 1) != 0) rows_[k * image_.rowBytes() + x_ / 8] |= mask;
            }
            if (++x_ == image_.widthPels && !finishLine()) return false;
        }
        return true;
    }

private:
    // Two-colour images, the usual kind: bit 0 of each pel, eight pels a byte where they line
    // up.
    bool takeOnePlane(std::span<const std::uint8_t> pels) {
        const std::uint8_t* pel = pels.data();
        const std::uint8_t* const end = pel + pels.size();
        while (pel != end) {
            if constexpr (std::endian::native == std::endian::little) {
                while ((x_ & 7) == 0 && end - pel >= 8 && x_ + 8 <= image_.widthPels) {
                    std::uint64_t eight = 0;
                    std::memcpy(&eight, pel, sizeof eight);
                    // Bit 0 of each byte, the first pel in the most significant bit.
                    rows_[x_ / 8] = static_cast<std::uint8_t>(
                        ((eight & 0x0101010101010101u) * 0x8040201008040201u) >> 56);
                    pel += 8;
                    x_ += 8;
                }
                if (x_ == image_.widthPels) {
                    if (!finishLine()) return false;
                    continue;
                }
                if (pel == end) break;
            }
            if ((*pel++ & 1) != 0) rows_[x_ / 8] |= static_cast<std::uint8_t>(0x80 >> (x_ % 8));
            if (++x_ == image_.widthPels && !finishLine()) return false;
        }
        return true;
    }

    bool finishLine() {
        const std::uint32_t line = pictureLine(stored_, image_.lines, image_.interlaced);
        if (placer_.moveTo(line * image_.bits) &&
            placer_.place(rows_.size()) == RowPlacer::Placed::Aborted) {
            return false;
        }
        std::fill(rows_.begin(), rows_.end(), std::uint8_t{0});
        x_ = 0;
        ++stored_;
        if (stored_ % kTickLines == 0) progressTick(system_);
        return stored_ < image_.lines;
    }

    System& system_;
    const GifImage& image_;
    std::span<std::uint8_t> rows_;
    RowPlacer placer_;
    std::uint32_t x_ = 0;
    std::uint32_t stored_ = 0;
};

}  // namespace

bool gifReadHeader(System& system) {
    const std::span<const std::uint8_t> header = headerBytes(system);
    if (header[0] != 'G' || header[1] != 'I' || header[2] != 'F') return false;
    FileBytes in(system);
    const std::optional<GifImage> image = findImage(system, in, Palette::Load);
    if (!image) return false;
    CodecState& codec = system.codec;
    codec.fileWidth = image->widthPels;
    codec.fileRowBytes = image->rowBytes();
    codec.fileRows = static_cast<std::uint16_t>(image->lines * image->bits);
    codec.filePlanes = image->bits;
    const std::uint8_t colourPlanes = system.settings.colourPlanes();
    if (image->bits > 1 && colourPlanes > 1) system.display.planesInUse = colourPlanes;
    return true;
}

// Decodes the whole image and places it line by line; always ends the read.
std::optional<std::uint16_t> gifReadBody(System& system) {
    FileBytes in(system);
    const std::optional<GifImage> image = findImage(system, in, Palette::Leave);
    if (!image) return std::nullopt;
    coding::GifLzwDecoder lzw(image->minCodeSize);
    LineBuilder lines(system, *image);
    // Sub-blocks are gathered into long runs of code, and decoded into a long run of pels:
    // the decoder copies the strings it finds again in its output rather than walking its
    // table for them.
    std::vector<std::uint8_t> data;
    data.reserve(kGatheredCode);
    std::vector<std::uint8_t> pels(kDecodedPels);
    bool last = false;  // the terminator, or the end of the file, came
    while (!last) {
        data.clear();
        while (data.size() + 255 <= kGatheredCode) {
            const auto length = in.next();
            if (!length || *length == 0) {
                last = true;
                break;
            }
            std::size_t got = 0;
            for (; got < *length; ++got) {
                const auto byte = in.next();
                if (!byte) break;
                data.push_back(*byte);
            }
            if (got < *length) {  // the file ended inside the block
                last = true;
                break;
            }
        }
        std::span<const std::uint8_t> code(data);
        while (true) {
            const auto step = lzw.decode(code, pels);
            code = code.subspan(step.consumed);
            if (!lines.take(std::span(pels).first(step.produced))) return std::nullopt;
            if (step.status != coding::GifLzwDecoder::Status::OutputFull) {
                if (step.status != coding::GifLzwDecoder::Status::NeedInput) return std::nullopt;
                break;
            }
        }
    }
    return std::nullopt;
}

}  // namespace talven
