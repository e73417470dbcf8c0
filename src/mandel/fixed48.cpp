#include "mandel/fixed48.h"

#include <array>

namespace talven {

namespace {

// The three words of a magnitude, least significant first (fraction low, fraction high,
// integer), each held in 32 bits so that a carry shows above bit 15.
using Words = std::array<std::uint32_t, 3>;

Words wordsOf(const Fixed48& v) {
    return {v.fractionLow, v.fractionHigh, v.integer};
}

Fixed48 fromWords(const Words& w, std::uint8_t sign) {
    Fixed48 v;
    v.sign = sign;
    v.fractionLow = static_cast<std::uint16_t>(w[0]);
    v.fractionHigh = static_cast<std::uint16_t>(w[1]);
    v.integer = static_cast<std::uint16_t>(w[2]);
    return v;
}

// Adds `amount` (16 bits) to word `at` and carries upward; a carry out of the integer word
// is lost.
void addWord(Words& w, std::size_t at, std::uint32_t amount) {
    std::uint32_t carry = amount & 0xFFFFu;
    for (std::size_t i = at; i < w.size() && carry != 0; ++i) {
        const std::uint32_t sum = w[i] + carry;
        w[i] = sum & 0xFFFFu;
        carry = sum >> 16;
    }
}

// Adds a 32-bit partial product whose low word lands on word `at` (at may be −1 for the
// products below the fraction's low word, whose low words are dropped by the caller).
void addProduct(Words& w, std::size_t at, std::uint32_t product) {
    addWord(w, at, product & 0xFFFFu);
    if (at + 1 < w.size()) addWord(w, at + 1, product >> 16);
}

// The high word of a product reaching below the fraction's low word, rounded: 7FFFh is added
// to its low word first and a carry counts.
std::uint32_t roundedHigh(std::uint32_t product) {
    const std::uint32_t carry = ((product & 0xFFFFu) + 0x7FFFu) >> 16;
    return (product >> 16) + carry;
}

bool sameSign(const Fixed48& a, const Fixed48& b) {
    return isNegative(a) == isNegative(b);
}

}  // namespace

std::uint64_t magnitudeOf(const Fixed48& v) {
    return (std::uint64_t{v.integer} << 32) | (std::uint64_t{v.fractionHigh} << 16) | v.fractionLow;
}

Fixed48 fixedFromMagnitude(std::uint64_t magnitude, bool negative) {
    Fixed48 v;
    v.sign = negative ? Fixed48::kNegative : Fixed48::kPositive;
    v.integer = static_cast<std::uint16_t>(magnitude >> 32);
    v.fractionHigh = static_cast<std::uint16_t>(magnitude >> 16);
    v.fractionLow = static_cast<std::uint16_t>(magnitude);
    return v;
}

bool isNegative(const Fixed48& v) {
    return v.sign == Fixed48::kNegative;
}

bool isEntered(const Fixed48& v) {
    return v.integer != 0 || v.fractionHigh != 0 || v.fractionLow != 0;
}

Fixed48 fixedAdd(const Fixed48& a, const Fixed48& b) {
    Words w = wordsOf(a);
    const Words other = wordsOf(b);
    if (sameSign(a, b)) {
        for (std::size_t i = 0; i < w.size(); ++i) addWord(w, i, other[i]);
        return fromWords(w, a.sign);
    }
    // |A| − |B| word by word with borrow.
    std::uint32_t borrow = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const std::uint32_t subtrahend = other[i] + borrow;
        borrow = w[i] < subtrahend ? 1u : 0u;
        w[i] = (w[i] + (borrow << 16) - subtrahend) & 0xFFFFu;
    }
    if (borrow == 0) return fromWords(w, a.sign);
    // The difference went below zero: its two's complement is |B| − |A|.
    for (std::uint32_t& word : w) word = ~word & 0xFFFFu;
    addWord(w, 0, 1);
    return fromWords(w, b.sign);
}

Fixed48 fixedSubtract(const Fixed48& a, const Fixed48& b) {
    Fixed48 negated = b;
    negated.sign = isNegative(b) ? Fixed48::kPositive : Fixed48::kNegative;
    return fixedAdd(a, negated);
}

Fixed48 fixedMultiply(const Fixed48& a, const Fixed48& b) {
    const std::uint32_t ai = a.integer, ah = a.fractionHigh, al = a.fractionLow;
    const std::uint32_t bi = b.integer, bh = b.fractionHigh, bl = b.fractionLow;
    Words w{};
    // Word 2 is the integer, word 1 the fraction's high word, word 0 its low word.
    addWord(w, 2, ai * bi);  // I·I: only its low word stays in the integer word
    addProduct(w, 1, ai * bh);
    addProduct(w, 1, ah * bi);
    addProduct(w, 0, ai * bl);
    addProduct(w, 0, ah * bh);
    addProduct(w, 0, al * bi);
    addWord(w, 0, roundedHigh(ah * bl) & 0xFFFFu);
    addWord(w, 1, roundedHigh(ah * bl) >> 16);
    addWord(w, 0, roundedHigh(al * bh) & 0xFFFFu);
    addWord(w, 1, roundedHigh(al * bh) >> 16);
    const bool negative = !sameSign(a, b);
    return fromWords(w, negative ? Fixed48::kNegative : Fixed48::kPositive);
}

Fixed48 fixedDouble(const Fixed48& v) {
    Words w = wordsOf(v);
    std::uint32_t carry = 0;
    for (std::uint32_t& word : w) {
        const std::uint32_t shifted = (word << 1) | carry;
        carry = shifted >> 16;
        word = shifted & 0xFFFFu;
    }
    return fromWords(w, v.sign);
}

Fixed48 fixedDivide(const Fixed48& v, std::uint16_t count) {
    if (count == 0) return fromWords(Words{}, v.sign);
    // Long division from the integer word down, then one more quotient word to round with.
    const std::array<std::uint32_t, 4> dividend{v.integer, v.fractionHigh, v.fractionLow, 0};
    std::array<std::uint32_t, 4> quotient{};
    std::uint32_t remainder = 0;
    for (std::size_t i = 0; i < dividend.size(); ++i) {
        const std::uint32_t current = (remainder << 16) | dividend[i];
        quotient[i] = current / count;
        remainder = current % count;
    }
    Words w{quotient[2], quotient[1], quotient[0]};
    addWord(w, 0, (quotient[3] + 0x7FFFu) >> 16);
    return fromWords(w, v.sign);
}

Fixed48 fixedFromInteger(std::int32_t value) {
    const std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    Fixed48 v;
    v.sign = value < 0 ? Fixed48::kNegative : Fixed48::kPositive;
    v.integer = static_cast<std::uint16_t>(magnitude);
    return v;
}

void storeFixed(const Fixed48& v, std::span<std::uint8_t, Fixed48::kStoredBytes> bytes) {
    bytes[0] = v.sign;
    const std::array<std::uint16_t, 4> words{v.extension, v.integer, v.fractionHigh, v.fractionLow};
    for (std::size_t i = 0; i < words.size(); ++i) {
        bytes[1 + 2 * i] = static_cast<std::uint8_t>(words[i]);
        bytes[2 + 2 * i] = static_cast<std::uint8_t>(words[i] >> 8);
    }
}

Fixed48 loadFixed(std::span<const std::uint8_t, Fixed48::kStoredBytes> bytes) {
    const auto word = [&](std::size_t at) {
        return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
    };
    Fixed48 v;
    v.sign = bytes[0];
    v.extension = word(1);
    v.integer = word(3);
    v.fractionHigh = word(5);
    v.fractionLow = word(7);
    return v;
}

std::int64_t packedFixed(const Fixed48& v) {
    const auto magnitude = static_cast<std::int64_t>(magnitudeOf(v));
    return isNegative(v) ? -magnitude : magnitude;
}

Fixed48 unpackedFixed(std::int64_t packed) {
    const std::uint64_t magnitude =
        packed < 0 ? 0 - static_cast<std::uint64_t>(packed) : static_cast<std::uint64_t>(packed);
    return fixedFromMagnitude(magnitude, packed < 0);
}

}  // namespace talven
