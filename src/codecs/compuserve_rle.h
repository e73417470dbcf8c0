#pragma once
// CompuServe RLE pictures, the run-length graphics of CompuServe's terminal protocol: the file
// starts with ESC "G" "H" (256 × 192 pels) or ESC "G" "M" (128 × 96 pels); the characters after
// it are runs of alternating colours, the first of clear bits (black): a character c from 32 up
// stands for c − 32 pels. The runs fill the picture row after row, eight pels to a page byte,
// the first in its top bit. ESC "G" with any third character but "N" is passed over; ESC "G"
// "N", ESC with another character and any character below 32 end the picture. The picture is
// decoded whole and placed at once.

#include <cstdint>
#include <optional>
#include <span>

namespace talven {

struct System;

inline constexpr std::uint16_t kRleHeaderBytes = 3;

// Entry 10 ("RLE").
bool rleReadHeader(System& system);
std::optional<std::uint16_t> rleReadBody(System& system);

// Whether a file's first bytes are those of a CompuServe RLE picture.
bool looksLikeCompuServeRle(std::span<const std::uint8_t> head);

}  // namespace talven
