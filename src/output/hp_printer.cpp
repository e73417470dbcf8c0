#include "output/hp_printer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "codecs/coding/packbits.h"
#include "codecs/contract/io_buffer.h"
#include "codecs/contract/place_bytes.h"
#include "core/file_access.h"
#include "core/system.h"

namespace talven {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr int kMostRows = 4000;
constexpr int kCountDigits = 4;

enum class Mode : std::uint8_t { Plain = 0, RunLength = 1, PackBits = 2, DeltaRow = 3 };

// One ESC "*b" parameter: its number (nothing when it has no digit) and the letter after it.
struct Parameter {
    std::optional<int> value;
    std::uint8_t letter = 0;
};

bool isDigit(std::uint8_t b) {
    return b >= '0' && b <= '9';
}
bool isLower(std::uint8_t b) {
    return b >= 'a' && b <= 'z';
}
std::uint8_t upper(std::uint8_t b) {
    return isLower(b) ? static_cast<std::uint8_t>(b - ('a' - 'A')) : b;
}

class RasterReader {
public:
    explicit RasterReader(System& system)
        : system_(system),
          rowBytes_(system.codec.fileRowBytes),
          row_(rowBytes_, 0),
          seed_(rowBytes_, 0) {}

    void run() {
        while (rows_ < kMostRows) {
            if (!findCommand()) return;
            bool more = true;
            while (more) {
                const std::optional<Parameter> p = parameter();
                if (!p) return;  // the end of the file
                more = isLower(p->letter);
                switch (upper(p->letter)) {
                    case 'W':
                        if (!p->value) return;
                        if (!rasterRow(*p->value)) return;
                        break;
                    case 'M':
                        if (!p->value) return;
                        if (*p->value > static_cast<int>(Mode::DeltaRow)) return;
                        mode_ = static_cast<Mode>(*p->value);
                        break;
                    case 'Y':
                        if (!p->value) return;
                        if (!skipRows(*p->value)) return;
                        break;
                    default:
                        break;
                }
                // A number the LaserJet model never writes (five digits or more) or another
                // byte where a letter belongs: the command is skipped.
                if (!p->value || p->letter < '@' || p->letter > 'z') more = false;
            }
        }
    }

private:
    std::optional<std::uint8_t> next() { return readByte(system_, window_); }

    // Scans for ESC "*b"; false at the end of the file.
    bool findCommand() {
        int matched = 0;
        while (matched < 3) {
            const auto b = next();
            if (!b) return false;
            if (*b == kEsc) {
                matched = 1;
            } else if ((matched == 1 && *b == '*') || (matched == 2 && *b == 'b')) {
                ++matched;
            } else {
                matched = 0;
            }
        }
        return true;
    }

    // Up to four digits and the byte after them.
    std::optional<Parameter> parameter() {
        Parameter p;
        int digits = 0;
        int value = 0;
        for (;;) {
            const auto b = next();
            if (!b) return std::nullopt;
            if (isDigit(*b) && digits < kCountDigits) {
                value = value * 10 + (*b - '0');
                ++digits;
                continue;
            }
            if (digits > 0) p.value = value;
            p.letter = *b;
            // A fifth digit is no letter: the command is not one of ours.
            if (isDigit(*b)) p.letter = 0;
            return p;
        }
    }

    // Reads `count` data bytes (fewer at the end of the file) and places the row they make.
    bool rasterRow(int count) {
        data_.clear();
        bool ended = false;
        for (int i = 0; i < count; ++i) {
            const auto b = next();
            if (!b) {
                ended = true;
                break;
            }
            data_.push_back(*b);
        }
        decode();
        seed_ = row_;
        return place() && !ended;
    }

    void decode() {
        switch (mode_) {
            case Mode::Plain: {
                std::fill(row_.begin(), row_.end(), 0);
                const std::size_t n = std::min(data_.size(), row_.size());
                std::copy_n(data_.begin(), n, row_.begin());
                break;
            }
            case Mode::RunLength: {
                std::fill(row_.begin(), row_.end(), 0);
                std::size_t out = 0;
                for (std::size_t i = 0; i + 1 < data_.size() && out < row_.size(); i += 2) {
                    const std::size_t copies = std::size_t(data_[i]) + 1;
                    const std::size_t n = std::min(copies, row_.size() - out);
                    std::fill_n(row_.begin() + static_cast<std::ptrdiff_t>(out), n, data_[i + 1]);
                    out += n;
                }
                break;
            }
            case Mode::PackBits: {
                std::fill(row_.begin(), row_.end(), 0);
                coding::PackBitsDecoder decoder(coding::PackBitsFlag80::NoOperation);
                decoder.decode(data_, row_);
                break;
            }
            case Mode::DeltaRow:
                row_ = seed_;
                deltaRow();
                break;
        }
    }

    // Each command byte: the number of replacement bytes less one in its top three bits, the
    // offset from the byte after the last replaced one in its low five; an offset of 31 goes
    // on in the bytes after it, each added, until one below 255.
    void deltaRow() {
        std::size_t at = 0;
        std::size_t i = 0;
        while (i < data_.size()) {
            const std::uint8_t command = data_[i++];
            const std::size_t replaced = std::size_t(command >> 5) + 1;
            std::size_t offset = command & 0x1F;
            if (offset == 31) {
                while (i < data_.size()) {
                    const std::uint8_t more = data_[i++];
                    offset += more;
                    if (more != 255) break;
                }
            }
            at += offset;
            for (std::size_t k = 0; k < replaced && i < data_.size(); ++k, ++i, ++at) {
                if (at < row_.size()) row_[at] = data_[i];
            }
        }
    }

    bool skipRows(int count) {
        std::fill(seed_.begin(), seed_.end(), 0);
        std::fill(row_.begin(), row_.end(), 0);
        for (int r = 0; r < count && rows_ < kMostRows; ++r) {
            if (!place()) return false;
        }
        return true;
    }

    // One page row: the raster row inverted, a set bit (a dot) becoming a dark pel.
    bool place() {
        const std::span<std::uint8_t> io = ioBuffer(system_);
        for (std::size_t c = 0; c < row_.size(); ++c) {
            io[c] = static_cast<std::uint8_t>(row_[c] ^ 0xFF);
        }
        ++rows_;
        return placeBytes(system_, row_.size()) && rows_ < kMostRows;
    }

    System& system_;
    ByteWindow window_;
    std::size_t rowBytes_;
    std::vector<std::uint8_t> row_;   // the raster row being made, a set bit a dot
    std::vector<std::uint8_t> seed_;  // the row before, for delta rows
    std::vector<std::uint8_t> data_;  // the data bytes of the row in hand
    Mode mode_ = Mode::Plain;
    int rows_ = 0;
};

}  // namespace

bool hpPrinterReadHeader(System& system) {
    CodecState& codec = system.codec;
    const std::uint16_t rowBytes = system.page.rowBytes();
    if (rowBytes == 0 || rowBytes > kReadByteWindowStart) return false;
    if (!seek(system, 0)) return false;
    ByteWindow window;
    if (!readByte(system, window)) return false;  // an empty file
    codec.fileRowBytes = rowBytes;
    codec.fileWidth = static_cast<std::uint16_t>(8u * rowBytes);
    codec.fileRows = kMostRows;
    return true;
}

// Reads the raster rows and places them; always ends the read.
std::optional<std::uint16_t> hpPrinterReadBody(System& system) {
    if (!seek(system, 0)) return std::nullopt;
    RasterReader(system).run();
    return std::nullopt;
}

}  // namespace talven
