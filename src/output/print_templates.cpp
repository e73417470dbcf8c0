/*
 * Turns a printer command template into bytes. `fillTemplate` walks the pieces, copying literals
 * and density bytes; for a count it takes the number from `countValue`, has `countFits` check it
 * against the field's form, and only then lets `appendCount` write it. The check must come first,
 * since the writers neither refuse nor report a bad value.
 */
#include "output/print_templates.h"

#include <algorithm>

namespace talven {

namespace {

constexpr std::int64_t kLargestWord = 0xFFFF;
constexpr std::int64_t kLargestFourDigits = 9999;
constexpr std::int64_t kTwoDigitsBelow = 100;

// Collects the digits lowest first, then appends them in reverse. `minimumDigits` pads with
// leading zeros and never cuts: 48 with a minimum of 4 gives "0048", 12345 stays five digits, and
// 0 still gives one digit. The value must not be negative.
void appendDigits(std::int64_t value, int minimumDigits, std::vector<std::uint8_t>& out) {
    std::array<std::uint8_t, 20> digits{};
    int n = 0;
    do {
        digits[static_cast<std::size_t>(n++)] = static_cast<std::uint8_t>('0' + value % 10);
        value /= 10;
    } while (value > 0 || n < minimumDigits);
    while (n > 0) out.push_back(digits[static_cast<std::size_t>(--n)]);
}

void appendCount(CountForm form, std::int64_t value, std::vector<std::uint8_t>& out) {
    switch (form) {
        case CountForm::LowHighBytes:
            out.push_back(static_cast<std::uint8_t>(value & 0xFF));
            out.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
            return;
        case CountForm::FourDigits:
            appendDigits(value, 4, out);
            return;
        case CountForm::LaserJetRow:
            // So 7 is written "07", 48 as "48" and 100 as "0100".
            appendDigits(value, value < kTwoDigitsBelow ? 2 : 4, out);
            return;
        case CountForm::Decimal:
            appendDigits(value, 1, out);
            return;
    }
}

}  // namespace

std::int64_t countValue(CountOf of, const JobCounts& counts) {
    const std::int64_t pels = 8 * counts.widthBytes;
    switch (of) {
        case CountOf::Pels:
            return pels;
        case CountOf::ProprinterBytes:
            // A width of 10 bytes is 80 pels and gives 241.
            return 3 * pels + 1;
        case CountOf::RowBytes:
            return counts.widthBytes;
        case CountOf::RowsSent:
            return counts.rowsSent;
        case CountOf::BytesSent:
            return counts.widthBytes * counts.rowsSent;
    }
    return 0;
}

// With `LowHighBytes` and `ProprinterBytes`, a width of 2,730 bytes counts 65,521 and fits, while
// 2,731 counts 65,545 and doesn't.
bool countFits(CountForm form, std::int64_t value) {
    if (value < 0) return false;
    switch (form) {
        case CountForm::LowHighBytes:
            return value <= kLargestWord;
        case CountForm::FourDigits:
            return value <= kLargestFourDigits;
        case CountForm::LaserJetRow:
        case CountForm::Decimal:
            return true;
    }
    return false;
}

bool fillTemplate(const Template& pieces, const DensityTable& densities, const JobCounts& counts,
                  std::vector<std::uint8_t>& out) {
    // The caller's buffer may already hold bytes; this mark lets a failed count remove only what
    // this call added, so no partial command is left behind.
    const std::size_t before = out.size();
    // A density that no DENSITY item stores (a settings file of another build) prints as the
    // highest one rather than reading outside the table.
    const std::size_t density = std::min<std::size_t>(counts.density, kDensities - 1);
    for (const Piece& piece : pieces) {
        switch (piece.kind) {
            case PieceKind::End:
                return true;
            case PieceKind::Literal:
                out.insert(out.end(), piece.bytes.begin(), piece.bytes.end());
                break;
            case PieceKind::Density:
                out.insert(out.end(), densities[density].begin(), densities[density].end());
                break;
            case PieceKind::Count: {
                const std::int64_t value = countValue(piece.of, counts);
                if (!countFits(piece.form, value)) {
                    out.resize(before);
                    return false;
                }
                appendCount(piece.form, value, out);
                break;
            }
        }
    }
    return true;
}

}  // namespace talven
