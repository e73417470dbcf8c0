#pragma once
// A printer on the test's side: reads the command languages the drivers speak (and netpbm's
// printer tools speak) and puts down the dots they describe, pass by pass, with the paper
// position each pass was printed at. It knows the printers' commands, not our templates: a
// stream is judged by what a printer would make of it.
//
// Dialects:
// - Epson: CR, LF, ESC "3" n and ESC "A" n (line spacing), ESC "J" n (paper advance), ESC "@",
//   FF, the bit-image commands ESC "*" m n1 n2 (m < 32: one byte a pel column, 8 pins, bit 7
//   the top; m ≥ 32: three bytes, 24 pins), ESC K/L/Y/Z/y/z n1 n2 (8 pins), FS "Z" n1 n2 (24
//   pins, NEC) and ESC "[g" n1 n2 m (IBM Proprinter 24: n − 1 data bytes after the mode byte,
//   three a pel column).
// - CItoh: ESC "T" dd (line spacing), ESC N/E/Q/P (pitch), ESC "S" dddd (one byte a pel
//   column, bit 0 the top), CR, LF.
// - Toshiba: ESC ">", ESC "L" dd (line spacing), ESC ";" dddd and ESC GS dddd (four bytes a pel
//   column, six pins each in bits 5 … 0, 24 pins), CR, LF.
// - Okidata: FS ETX enters graphics; there ETX is the escape: ETX ETX a data byte 3, ETX SO
//   starts a line of graphics, ETX STX leaves graphics; a line's closing CR LF feeds the paper.
//   One byte a pel column, 7 pins, bit 0 the top.
// - Centronix: ESC "%" d (density), CR opens a line of graphics (or closes one, with LF after it
//   to feed the paper), data bytes 0x20 … 0x5F of six pins (byte − 0x20, bit 0 the top), and a
//   closing "2".
// - LaserJet: PCL escapes: ESC E, ESC "&l"…, ESC "*t" n "R", ESC "*r" n "A", ESC "*b" n "M"
//   (compression 0 only), ESC "*b" n "Y" (n blank rows), ESC "*b" n "W" with n bytes of one
//   raster row (a short row is blank to its right), ESC "*rB"; CR, FF.
// - Ricoh: ESC DC2 "G3," width "," height "," density "," "," "@", then height rows of
//   width / 8 bytes.
// - Canon: ESC ";" CSI bytes ";" rowBytes ";" dpi ";" "." "r", then that many bytes of rows.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace talven::print_test {

enum class Dialect { Epson, CItoh, Toshiba, Okidata, Centronix, LaserJet, Ricoh, Canon };

// One pass of the print head (one raster row on a page printer).
struct Pass {
    long paper = 0;  // where the paper was, in the printer's feed units since the job began
    int pins = 0;
    int columns = 0;
    std::vector<std::uint8_t> dots;  // pins × columns, the top pin's row first; 1 = a dot
    std::vector<std::uint8_t> data;  // the graphics bytes as they came

    bool dot(int pin, int column) const {
        return dots[static_cast<std::size_t>(pin) * static_cast<std::size_t>(columns) +
                    static_cast<std::size_t>(column)] != 0;
    }
};

struct Printout {
    std::vector<Pass> passes;
    std::vector<std::string> faults;  // what a printer could not have read
    long announcedRows = -1;          // Ricoh and Canon: the rows the header announces
    long announcedWidth = -1;         // Ricoh: pels; Canon: bytes
    std::string resolution;           // LaserJet ESC *t, Canon dpi, Ricoh density digit
};

namespace detail {

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool done() const { return pos_ >= bytes_.size(); }
    std::size_t left() const { return bytes_.size() - pos_; }
    std::optional<std::uint8_t> peek() const {
        return done() ? std::nullopt : std::optional<std::uint8_t>(bytes_[pos_]);
    }
    std::optional<std::uint8_t> next() {
        return done() ? std::nullopt : std::optional<std::uint8_t>(bytes_[pos_++]);
    }
    std::optional<std::vector<std::uint8_t>> take(std::size_t n) {
        if (left() < n) return std::nullopt;
        std::vector<std::uint8_t> out(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                      bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        return out;
    }
    std::optional<int> lowHigh() {
        const auto lo = next();
        const auto hi = next();
        if (!lo || !hi) return std::nullopt;
        return *lo | *hi << 8;
    }
    // Exactly `n` ASCII digits.
    std::optional<long> digits(int n) {
        long v = 0;
        for (int i = 0; i < n; ++i) {
            const auto d = next();
            if (!d || *d < '0' || *d > '9') return std::nullopt;
            v = v * 10 + (*d - '0');
        }
        return v;
    }
    // One or more ASCII digits.
    std::optional<long> number() {
        long v = 0;
        int n = 0;
        while (peek() && *peek() >= '0' && *peek() <= '9') {
            v = v * 10 + (*next() - '0');
            ++n;
        }
        return n > 0 ? std::optional<long>(v) : std::nullopt;
    }
    bool expect(std::string_view text) {
        for (const char c : text) {
            const auto b = next();
            if (!b || *b != static_cast<std::uint8_t>(c)) return false;
        }
        return true;
    }
    std::size_t pos() const { return pos_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// The column layouts of the dot-matrix languages.
enum class Layout { TopBit7, TopBit0, TwentyFour, SixBit, Okidata7, Centronix6 };

inline Pass decodeColumns(Layout layout, const std::vector<std::uint8_t>& data, long paper) {
    Pass p;
    p.paper = paper;
    p.data = data;
    int bytesPerColumn = 1;
    switch (layout) {
        case Layout::TopBit7:
        case Layout::TopBit0:
            p.pins = 8;
            break;
        case Layout::Okidata7:
            p.pins = 7;
            break;
        case Layout::Centronix6:
            p.pins = 6;
            break;
        case Layout::TwentyFour:
            p.pins = 24;
            bytesPerColumn = 3;
            break;
        case Layout::SixBit:
            p.pins = 24;
            bytesPerColumn = 4;
            break;
    }
    p.columns = static_cast<int>(data.size()) / bytesPerColumn;
    p.dots.assign(static_cast<std::size_t>(p.pins) * static_cast<std::size_t>(p.columns), 0);
    for (int c = 0; c < p.columns; ++c) {
        for (int pin = 0; pin < p.pins; ++pin) {
            int byteIndex = c;
            int bit = 0;
            switch (layout) {
                case Layout::TopBit7:
                    bit = 7 - pin;
                    break;
                case Layout::TopBit0:
                case Layout::Okidata7:
                    bit = pin;
                    break;
                case Layout::Centronix6:
                    bit = pin;
                    break;
                case Layout::TwentyFour:
                    byteIndex = c * 3 + pin / 8;
                    bit = 7 - pin % 8;
                    break;
                case Layout::SixBit:
                    byteIndex = c * 4 + pin / 6;
                    bit = 5 - pin % 6;
                    break;
            }
            std::uint8_t byte = data[static_cast<std::size_t>(byteIndex)];
            if (layout == Layout::Centronix6) byte = static_cast<std::uint8_t>(byte - 0x20);
            p.dots[static_cast<std::size_t>(pin) * static_cast<std::size_t>(p.columns) +
                   static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(byte >> bit & 1);
        }
    }
    return p;
}

inline Pass rasterRow(const std::vector<std::uint8_t>& data, long paper) {
    Pass p;
    p.paper = paper;
    p.data = data;
    p.pins = 1;
    p.columns = static_cast<int>(data.size()) * 8;
    p.dots.resize(static_cast<std::size_t>(p.columns));
    for (int x = 0; x < p.columns; ++x)
        p.dots[static_cast<std::size_t>(x)] =
            static_cast<std::uint8_t>(data[static_cast<std::size_t>(x / 8)] >> (7 - x % 8) & 1);
    return p;
}

inline std::string hex(std::uint8_t b) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string("0x") + kDigits[b >> 4] + kDigits[b & 15];
}

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kFf = 0x0C;

inline void readEpson(Reader& in, Printout& out) {
    long paper = 0;
    long spacing = 0;
    auto image = [&](Layout layout, std::optional<int> columns, int bytesPerColumn) {
        if (!columns) {
            out.faults.push_back("a bit-image count cut short");
            return;
        }
        const auto data = in.take(static_cast<std::size_t>(*columns) * bytesPerColumn);
        if (!data) {
            out.faults.push_back("bit-image data cut short");
            return;
        }
        out.passes.push_back(decodeColumns(layout, *data, paper));
    };
    while (const auto b = in.next()) {
        if (*b == kCr || *b == kFf) continue;
        if (*b == kLf) {
            paper += spacing;
            continue;
        }
        if (*b == 0x1C) {
            if (in.next() != std::optional<std::uint8_t>('Z')) {
                out.faults.push_back("FS without Z");
                return;
            }
            image(Layout::TwentyFour, in.lowHigh(), 3);
            continue;
        }
        if (*b != kEsc) {
            out.faults.push_back("stray byte " + hex(*b));
            return;
        }
        const auto c = in.next();
        if (!c) {
            out.faults.push_back("ESC at the end");
            return;
        }
        switch (*c) {
            case '@':
                break;
            case '3':
            case 'A':
                spacing = in.next().value_or(0);
                break;
            case 'J':
                paper += in.next().value_or(0);
                break;
            case '*': {
                const auto m = in.next();
                if (!m) return out.faults.push_back("ESC * without mode");
                if (*m < 32) {
                    image(Layout::TopBit7, in.lowHigh(), 1);
                } else {
                    image(Layout::TwentyFour, in.lowHigh(), 3);
                }
                break;
            }
            case 'K':
            case 'L':
            case 'Y':
            case 'Z':
            case 'y':
            case 'z':
                image(Layout::TopBit7, in.lowHigh(), 1);
                break;
            case '[': {
                if (in.next() != std::optional<std::uint8_t>('g'))
                    return out.faults.push_back("ESC [ without g");
                const auto n = in.lowHigh();
                const auto mode = in.next();
                if (!n || !mode || *n < 1 || (*n - 1) % 3 != 0)
                    return out.faults.push_back("ESC [ g count not 3 × columns + 1");
                image(Layout::TwentyFour, (*n - 1) / 3, 3);
                break;
            }
            default:
                return out.faults.push_back("unknown ESC " + hex(*c));
        }
    }
}

inline void readCItoh(Reader& in, Printout& out) {
    long paper = 0;
    long spacing = 0;
    while (const auto b = in.next()) {
        if (*b == kCr) continue;
        if (*b == kLf) {
            paper += spacing;
            continue;
        }
        if (*b != kEsc) return out.faults.push_back("stray byte " + hex(*b));
        const auto c = in.next();
        if (!c) return out.faults.push_back("ESC at the end");
        if (*c == 'T') {
            const auto n = in.digits(2);
            if (!n) return out.faults.push_back("ESC T without two digits");
            spacing = *n;
        } else if (*c == 'N' || *c == 'E' || *c == 'Q' || *c == 'P') {
            // pitch
        } else if (*c == 'S') {
            const auto n = in.digits(4);
            if (!n) return out.faults.push_back("ESC S without four digits");
            const auto data = in.take(static_cast<std::size_t>(*n));
            if (!data) return out.faults.push_back("bit-image data cut short");
            out.passes.push_back(decodeColumns(Layout::TopBit0, *data, paper));
        } else {
            return out.faults.push_back("unknown ESC " + hex(*c));
        }
    }
}

inline void readToshiba(Reader& in, Printout& out) {
    long paper = 0;
    long spacing = 0;
    while (const auto b = in.next()) {
        if (*b == kCr) continue;
        if (*b == kLf) {
            paper += spacing;
            continue;
        }
        if (*b != kEsc) return out.faults.push_back("stray byte " + hex(*b));
        const auto c = in.next();
        if (!c) return out.faults.push_back("ESC at the end");
        if (*c == '>') continue;
        if (*c == 'L') {
            const auto n = in.digits(2);
            if (!n) return out.faults.push_back("ESC L without two digits");
            spacing = *n;
        } else if (*c == ';' || *c == 0x1D) {
            const auto n = in.digits(4);
            if (!n) return out.faults.push_back("graphics count without four digits");
            const auto data = in.take(static_cast<std::size_t>(*n) * 4);
            if (!data) return out.faults.push_back("bit-image data cut short");
            out.passes.push_back(decodeColumns(Layout::SixBit, *data, paper));
        } else {
            return out.faults.push_back("unknown ESC " + hex(*c));
        }
    }
}

inline void readOkidata(Reader& in, Printout& out) {
    long paper = 0;
    bool graphics = false;
    std::optional<std::vector<std::uint8_t>> line;
    auto closeLine = [&] {
        if (!line) return;
        std::vector<std::uint8_t>& data = *line;
        const long at = paper;
        if (data.size() >= 2 && data[data.size() - 2] == kCr && data.back() == kLf) {
            data.resize(data.size() - 2);
            ++paper;
        }
        out.passes.push_back(decodeColumns(Layout::Okidata7, data, at));
        line.reset();
    };
    while (const auto b = in.next()) {
        if (!graphics) {
            if (*b == 0x1C && in.next() == std::optional<std::uint8_t>(0x03)) {
                graphics = true;
            } else if (*b != 0x1E) {
                return out.faults.push_back("stray byte " + hex(*b) + " outside graphics");
            }
            continue;
        }
        if (*b != 0x03) {
            if (!line) return out.faults.push_back("graphics data outside a line");
            line->push_back(*b);
            continue;
        }
        const auto c = in.next();
        if (!c) return out.faults.push_back("ETX at the end");
        if (*c == 0x03) {
            if (!line) return out.faults.push_back("graphics data outside a line");
            line->push_back(0x03);
        } else if (*c == 0x0E) {
            closeLine();
            line.emplace();
        } else if (*c == 0x02) {
            closeLine();
            graphics = false;
        } else {
            return out.faults.push_back("unknown ETX " + hex(*c));
        }
    }
    if (graphics) out.faults.push_back("graphics not left");
}

inline void readCentronix(Reader& in, Printout& out) {
    long paper = 0;
    std::optional<std::vector<std::uint8_t>> line;
    bool ended = false;
    while (const auto b = in.next()) {
        if (ended) return out.faults.push_back("bytes after the closing 2");
        if (*b == kEsc) {
            if (in.next() != std::optional<std::uint8_t>('%') || !in.next())
                return out.faults.push_back("ESC without % d");
            continue;
        }
        if (*b == kCr) {
            if (line) {
                out.passes.push_back(decodeColumns(Layout::Centronix6, *line, paper));
                line.reset();
                if (in.peek() == std::optional<std::uint8_t>(kLf)) {
                    in.next();
                    ++paper;
                    continue;
                }
            }
            line.emplace();
            continue;
        }
        if (line) {
            if (*b < 0x20 || *b > 0x5F) return out.faults.push_back("data byte " + hex(*b));
            line->push_back(*b);
        } else if (*b == '2') {
            ended = true;
        } else {
            return out.faults.push_back("stray byte " + hex(*b));
        }
    }
    if (line) out.faults.push_back("a line not closed");
}

inline void readLaserJet(Reader& in, Printout& out) {
    long paper = 0;
    bool raster = false;
    while (const auto b = in.next()) {
        if (*b == kCr || *b == kFf) continue;
        if (*b != kEsc) return out.faults.push_back("stray byte " + hex(*b));
        const auto c = in.next();
        if (!c) return out.faults.push_back("ESC at the end");
        if (*c == 'E') continue;
        if (*c < 0x21 || *c > 0x2F) return out.faults.push_back("unknown ESC " + hex(*c));
        const auto group = in.next();
        if (!group) return out.faults.push_back("PCL escape cut short");
        for (;;) {
            const long value = in.number().value_or(0);
            const auto letter = in.next();
            if (!letter) return out.faults.push_back("PCL escape cut short");
            const auto upper = static_cast<char>(*letter & ~0x20);
            const std::string command{static_cast<char>(*c), static_cast<char>(*group), upper};
            if (command == "*tR") {
                out.resolution = std::to_string(value);
            } else if (command == "*rA") {
                raster = true;
            } else if (command == "*rB") {
                raster = false;
            } else if (command == "*bY") {
                paper += value;  // blank raster rows skipped
            } else if (command == "*bM") {
                if (value != 0) return out.faults.push_back("compressed raster rows");
            } else if (command == "*bW") {
                if (!raster) out.faults.push_back("a raster row outside raster graphics");
                const auto data = in.take(static_cast<std::size_t>(value));
                if (!data) return out.faults.push_back("raster data cut short");
                out.passes.push_back(rasterRow(*data, paper++));
            }
            if (*letter >= 'A' && *letter <= 'Z') break;
        }
    }
}

inline void readRows(Reader& in, Printout& out, std::size_t rowBytes, std::size_t total) {
    if (rowBytes == 0) return out.faults.push_back("rows of no bytes");
    if (total % rowBytes != 0) out.faults.push_back("the byte count is no multiple of a row");
    long paper = 0;
    for (std::size_t done = 0; done + rowBytes <= total; done += rowBytes) {
        const auto data = in.take(rowBytes);
        if (!data) return out.faults.push_back("raster data cut short");
        out.passes.push_back(rasterRow(*data, paper++));
    }
    if (!in.done()) out.faults.push_back(std::to_string(in.left()) + " bytes after the image");
}

inline void readRicoh(Reader& in, Printout& out) {
    if (!in.expect("\x1b\x12G3,")) return out.faults.push_back("no G3 header");
    const auto width = in.number();
    if (!width || !in.expect(",")) return out.faults.push_back("no width");
    const auto height = in.number();
    if (!height || !in.expect(",")) return out.faults.push_back("no height");
    const auto density = in.number();
    if (!density || !in.expect(",,@")) return out.faults.push_back("no density");
    out.announcedWidth = *width;
    out.announcedRows = *height;
    out.resolution = std::to_string(*density);
    const auto rowBytes = static_cast<std::size_t>((*width + 7) / 8);
    readRows(in, out, rowBytes, rowBytes * static_cast<std::size_t>(*height));
}

inline void readCanon(Reader& in, Printout& out) {
    if (!in.expect("\x1b;\x9b")) return out.faults.push_back("no raster header");
    const auto bytes = in.number();
    if (!bytes || !in.expect(";")) return out.faults.push_back("no byte count");
    const auto rowBytes = in.number();
    if (!rowBytes || !in.expect(";")) return out.faults.push_back("no row length");
    const auto dpi = in.number();
    if (!dpi || !in.expect(";.r")) return out.faults.push_back("no resolution");
    out.announcedWidth = *rowBytes;
    out.announcedRows = *rowBytes > 0 ? *bytes / *rowBytes : -1;
    out.resolution = std::to_string(*dpi);
    readRows(in, out, static_cast<std::size_t>(*rowBytes), static_cast<std::size_t>(*bytes));
}

}  // namespace detail

inline Printout interpret(Dialect dialect, std::span<const std::uint8_t> bytes) {
    Printout out;
    detail::Reader in(bytes);
    switch (dialect) {
        case Dialect::Epson:
            detail::readEpson(in, out);
            break;
        case Dialect::CItoh:
            detail::readCItoh(in, out);
            break;
        case Dialect::Toshiba:
            detail::readToshiba(in, out);
            break;
        case Dialect::Okidata:
            detail::readOkidata(in, out);
            break;
        case Dialect::Centronix:
            detail::readCentronix(in, out);
            break;
        case Dialect::LaserJet:
            detail::readLaserJet(in, out);
            break;
        case Dialect::Ricoh:
            detail::readRicoh(in, out);
            break;
        case Dialect::Canon:
            detail::readCanon(in, out);
            break;
    }
    return out;
}

}  // namespace talven::print_test
