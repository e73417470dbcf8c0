#pragma once
// Building the byte layouts of the record formats' test files: words in either order, and
// pictures whose page rows are made of distinct bytes.

#include <cstdint>
#include <initializer_list>

#include "codecs/codec_bench.h"

namespace talven::test {

inline void putLe16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void putLe32(Bytes& b, std::uint32_t v) {
    putLe16(b, v & 0xFFFF);
    putLe16(b, v >> 16);
}
inline void putBe16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
inline void append(Bytes& b, std::initializer_list<std::uint8_t> bytes) {
    b.insert(b.end(), bytes.begin(), bytes.end());
}

// Page rows of random-looking bytes with runs of 00h and FFh of many lengths among them, the
// material of the round trips: every packet kind of the run-length coders shows up.
inline Bytes mixedRow(std::size_t bytes, std::size_t seed) {
    Bytes row = streamBytes(bytes, seed * 977);
    for (std::size_t at = seed % 7, run = 1; at < bytes; at += run + 5, run = run * 3 % 211 + 1) {
        const std::uint8_t value = (at / 3) % 3 == 0 ? 0x00 : (at % 2 == 0 ? 0xFF : 0x5A);
        for (std::size_t k = at; k < bytes && k < at + run; ++k) row[k] = value;
    }
    return row;
}

}  // namespace talven::test
