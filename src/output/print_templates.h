#pragma once
// The command templates of the printer drivers: a few literal bytes, a byte or word chosen by
// the print density, and count fields that depend on the range. They are filled once at job
// start; the strip header is then sent unchanged before every pass.
//
// A count is written in the form its printer language gives it: the Epson-style bit-image
// commands take two bytes, low byte first; the C.Itoh and Toshiba graphics commands exactly four
// ASCII digits; the LaserJet's raster row command an ASCII number (written here with two digits
// below 100 and four up to 9999, as the workbench always has); the Ricoh and Canon headers plain
// ASCII decimal numbers. A count that does not fit a fixed form is never cut to fit: the
// template reports it, and the job is refused before anything is sent. The free-form numbers
// (LaserJet, Ricoh, Canon) are written with as many digits as they need.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace talven {

// What a count field counts.
enum class CountOf : std::uint8_t {
    Pels,             // W8 = 8 × W, the pel columns of a strip
    ProprinterBytes,  // 3 × W8 + 1: the data bytes of an ESC [ g strip and its mode byte
    RowBytes,         // W, the bytes of a raster row
    RowsSent,         // the raster rows the job sends: H, or 2 × H with two strikes
    BytesSent,        // W × the rows sent: the bytes of raster data the job sends
};

// How a count field is written.
enum class CountForm : std::uint8_t {
    LowHighBytes,  // two bytes, low byte first; at most 65535
    FourDigits,    // exactly four ASCII digits with leading zeros; at most 9999
    LaserJetRow,   // two digits below 100, four with leading zeros up to 9999, else all digits
    Decimal,       // ASCII digits without leading zeros
};

enum class PieceKind : std::uint8_t { End, Literal, Density, Count };

// One piece of a template: literal bytes, the density table's entry, or a count field.
struct Piece {
    PieceKind kind = PieceKind::End;
    std::string_view bytes;  // Literal
    CountOf of = CountOf::Pels;
    CountForm form = CountForm::LowHighBytes;
};

constexpr Piece literal(std::string_view bytes) {
    return {PieceKind::Literal, bytes, CountOf::Pels, CountForm::LowHighBytes};
}
constexpr Piece densityChoice() {
    return {PieceKind::Density, {}, CountOf::Pels, CountForm::LowHighBytes};
}
constexpr Piece count(CountOf of, CountForm form) {
    return {PieceKind::Count, {}, of, form};
}

// A template: its pieces up to the first End piece.
inline constexpr std::size_t kTemplatePieces = 8;
using Template = std::array<Piece, kTemplatePieces>;

// The bytes a driver sends for DENSITY 1 … 6 (`printDensity` 0 … 5).
inline constexpr std::size_t kDensities = 6;
using DensityTable = std::array<std::string_view, kDensities>;

// The values the count fields are made from.
struct JobCounts {
    std::int64_t widthBytes = 0;  // W
    std::int64_t rowsSent = 0;    // raster rows the job sends
    std::uint8_t density = 0;     // `printDensity`, 0 … 5
};

// The value of a count field.
std::int64_t countValue(CountOf of, const JobCounts& counts);
// Whether `value` can be written in `form`.
bool countFits(CountForm form, std::int64_t value);

// Appends the template's bytes to `out`. False, with `out` as it was, when a count does not fit
// its form.
bool fillTemplate(const Template& pieces, const DensityTable& densities, const JobCounts& counts,
                  std::vector<std::uint8_t>& out);

}  // namespace talven
