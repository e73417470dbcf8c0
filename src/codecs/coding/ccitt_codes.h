#pragma once
// The modified Huffman run-length code of ITU-T T.4 (section 4.1, tables 1 to 3, with the
// extended make-up codes for runs of 1792 to 2560 that both colours share), shared by the
// one-dimensional coder (ccitt_g3.h) and the two-dimensional one (ccitt_2d.h): the code words,
// a lookup table from any 13-bit window to the code it begins with, and the codes that write
// one run.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace talven::coding::ccitt {

// The code words of T.4 tables 1 to 3, as the recommendation prints them. Terminating codes
// are indexed by run length (0 to 63), make-up codes by run length / 64 − 1 (64 to 1728), the
// extended make-up codes by (run length − 1792) / 64 (1792 to 2560).
inline constexpr std::array<const char*, 64> kWhiteTerminating = {
    "00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",     "1111",
    "10011",    "10100",    "00111",    "01000",    "001000",   "000011",   "110100",   "110101",
    "101010",   "101011",   "0100111",  "0001100",  "0001000",  "0010111",  "0000011",  "0000100",
    "0101000",  "0101011",  "0010011",  "0100100",  "0011000",  "00000010", "00000011", "00011010",
    "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",
    "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011", "00110100"};
inline constexpr std::array<const char*, 27> kWhiteMakeUp = {
    "11011",     "10010",     "010111",    "0110111",   "00110110",  "00110111",  "01100100",
    "01100101",  "01101000",  "01100111",  "011001100", "011001101", "011010010", "011010011",
    "011010100", "011010101", "011010110", "011010111", "011011000", "011011001", "011011010",
    "011011011", "010011000", "010011001", "010011010", "011000",    "010011011"};
inline constexpr std::array<const char*, 64> kBlackTerminating = {
    "0000110111",   "010",          "11",           "10",           "011",          "0011",
    "0010",         "00011",        "000101",       "000100",       "0000100",      "0000101",
    "0000111",      "00000100",     "00000111",     "000011000",    "0000010111",   "0000011000",
    "0000001000",   "00001100111",  "00001101000",  "00001101100",  "00000110111",  "00000101000",
    "00000010111",  "00000011000",  "000011001010", "000011001011", "000011001100", "000011001101",
    "000001101000", "000001101001", "000001101010", "000001101011", "000011010010", "000011010011",
    "000011010100", "000011010101", "000011010110", "000011010111", "000001101100", "000001101101",
    "000011011010", "000011011011", "000001010100", "000001010101", "000001010110", "000001010111",
    "000001100100", "000001100101", "000001010010", "000001010011", "000000100100", "000000110111",
    "000000111000", "000000100111", "000000101000", "000001011000", "000001011001", "000000101011",
    "000000101100", "000001011010", "000001100110", "000001100111"};
inline constexpr std::array<const char*, 27> kBlackMakeUp = {
    "0000001111",    "000011001000",  "000011001001",  "000001011011",  "000000110011",
    "000000110100",  "000000110101",  "0000001101100", "0000001101101", "0000001001010",
    "0000001001011", "0000001001100", "0000001001101", "0000001110010", "0000001110011",
    "0000001110100", "0000001110101", "0000001110110", "0000001110111", "0000001010010",
    "0000001010011", "0000001010100", "0000001010101", "0000001011010", "0000001011011",
    "0000001100100", "0000001100101"};
inline constexpr std::array<const char*, 13> kExtendedMakeUp = {
    "00000001000",  "00000001100",  "00000001101",  "000000010010", "000000010011",
    "000000010100", "000000010101", "000000010110", "000000010111", "000000011100",
    "000000011101", "000000011110", "000000011111"};

inline constexpr std::uint32_t kEolCode = 0x001;  // 000000000001
inline constexpr unsigned kEolBits = 12;
inline constexpr unsigned kEolZeros = 11;
inline constexpr unsigned kRtcEols = 6;
inline constexpr std::uint32_t kFirstExtended = 1792;
inline constexpr std::uint32_t kLongestMakeUp = 2560;
inline constexpr unsigned kLookupBits = 13;  // the longest code

struct Code {
    std::uint16_t bits = 0;
    std::uint8_t length = 0;
};

constexpr Code parse(const char* text) {
    Code code;
    for (; *text != '\0'; ++text) {
        code.bits = static_cast<std::uint16_t>(code.bits << 1 | (*text == '1' ? 1 : 0));
        ++code.length;
    }
    return code;
}

template <std::size_t N>
constexpr std::array<Code, N> parseAll(const std::array<const char*, N>& texts) {
    std::array<Code, N> codes{};
    for (std::size_t i = 0; i < N; ++i) codes[i] = parse(texts[i]);
    return codes;
}

enum class Kind : std::uint8_t { None, Terminating, MakeUp };

struct Entry {
    std::uint16_t run = 0;
    std::uint8_t length = 0;
    Kind kind = Kind::None;
};
using DecodeTable = std::array<Entry, std::size_t{1} << kLookupBits>;

constexpr void enter(DecodeTable& table, Code code, std::uint16_t run, Kind kind) {
    const unsigned spare = kLookupBits - code.length;
    const std::size_t first = std::size_t{code.bits} << spare;
    for (std::size_t i = 0; i < (std::size_t{1} << spare); ++i) {
        table[first + i] = Entry{run, code.length, kind};
    }
}

// Every 13-bit window maps to the code it begins with; windows that begin with eight zeros
// (only an EOL can) stay empty.
constexpr DecodeTable buildTable(const std::array<const char*, 64>& terminating,
                                 const std::array<const char*, 27>& makeUp) {
    DecodeTable table{};
    for (std::size_t i = 0; i < terminating.size(); ++i) {
        enter(table, parse(terminating[i]), static_cast<std::uint16_t>(i), Kind::Terminating);
    }
    for (std::size_t i = 0; i < makeUp.size(); ++i) {
        enter(table, parse(makeUp[i]), static_cast<std::uint16_t>(64 * (i + 1)), Kind::MakeUp);
    }
    for (std::size_t i = 0; i < kExtendedMakeUp.size(); ++i) {
        enter(table, parse(kExtendedMakeUp[i]), static_cast<std::uint16_t>(kFirstExtended + 64 * i),
              Kind::MakeUp);
    }
    return table;
}

inline constexpr DecodeTable kWhiteTable = buildTable(kWhiteTerminating, kWhiteMakeUp);
inline constexpr DecodeTable kBlackTable = buildTable(kBlackTerminating, kBlackMakeUp);

inline constexpr std::array<Code, 64> kWhiteTerminatingCodes = parseAll(kWhiteTerminating);
inline constexpr std::array<Code, 27> kWhiteMakeUpCodes = parseAll(kWhiteMakeUp);
inline constexpr std::array<Code, 64> kBlackTerminatingCodes = parseAll(kBlackTerminating);
inline constexpr std::array<Code, 27> kBlackMakeUpCodes = parseAll(kBlackMakeUp);
inline constexpr std::array<Code, 13> kExtendedMakeUpCodes = parseAll(kExtendedMakeUp);

// Calls put(bits, length) for each code of a run of `run` pels: make-up codes of 2560 while
// the run is longer, one make-up code for its multiple of 64, then the terminating code.
template <typename Put>
void putRunCodes(std::uint32_t run, bool black, Put&& put) {
    while (run >= kLongestMakeUp) {
        const Code code = kExtendedMakeUpCodes.back();
        put(code.bits, code.length);
        run -= kLongestMakeUp;
    }
    if (run >= 64) {
        const std::uint32_t makeUp = run / 64 * 64;
        const Code code = makeUp >= kFirstExtended
                              ? kExtendedMakeUpCodes[(makeUp - kFirstExtended) / 64]
                              : (black ? kBlackMakeUpCodes : kWhiteMakeUpCodes)[makeUp / 64 - 1];
        put(code.bits, code.length);
        run -= makeUp;
    }
    const Code code = (black ? kBlackTerminatingCodes : kWhiteTerminatingCodes)[run];
    put(code.bits, code.length);
}

// Eight bytes from `bytes` as one word, the first byte in the top bits.
inline std::uint64_t loadBigEndian64(const std::uint8_t* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word;
}

// Sets the bits of pels [from, end) of a packed row (the leftmost pel in the top bit); pels
// past the row's bytes are left out. A whole run costs two masked bytes and a fill between.
inline void setPelRun(std::span<std::uint8_t> row, std::uint64_t from, std::uint64_t end) {
    end = std::min<std::uint64_t>(end, std::uint64_t{row.size()} * 8);
    if (from >= end) return;
    const auto first = static_cast<std::size_t>(from / 8);
    const auto last = static_cast<std::size_t>((end - 1) / 8);
    const auto head = static_cast<std::uint8_t>(0xFFu >> (from % 8));
    const auto tail = static_cast<std::uint8_t>(0xFFu << (7 - (end - 1) % 8));
    if (first == last) {
        row[first] = static_cast<std::uint8_t>(row[first] | (head & tail));
        return;
    }
    row[first] = static_cast<std::uint8_t>(row[first] | head);
    std::fill(row.begin() + static_cast<std::ptrdiff_t>(first + 1),
              row.begin() + static_cast<std::ptrdiff_t>(last), std::uint8_t{0xFF});
    row[last] = static_cast<std::uint8_t>(row[last] | tail);
}

}  // namespace talven::coding::ccitt
