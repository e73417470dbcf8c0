#pragma once
// CompuServe Graphics Interchange Format pictures, GIF87a and GIF89a (the GIF89a definition,
// CompuServe 1990): a 13-byte screen descriptor with an optional global colour table, extension
// blocks, then image descriptors with an optional local colour table and LZW-coded data in
// sub-blocks (coding/lzw_gif.h). Only the first image is read; extension blocks in
// front of it (graphic control, comments, application data) are passed over.
//
// Bit sense: GIF stores colour indices, not pels. A picture of b bits per pel becomes b page
// rows per line, page row k holding bit k of every pel's index (the least significant plane
// first), so a two-colour picture gives one row per line with index 1 as a set bit whatever
// colours the table gives. The colour table (the local one when the image has it) is loaded
// into the display's palette registers. Interlaced images are placed in picture order.
//
// The handlers: gifReadHeader and gifReadBody (registry entry 31, "GIF"); GIF is not written.

#include <cstdint>
#include <optional>

namespace talven {

struct System;

// Bytes of the file read into the header buffer before the header handler runs: the screen
// descriptor.
inline constexpr std::uint16_t kGifHeaderBytes = 13;

bool gifReadHeader(System& system);
std::optional<std::uint16_t> gifReadBody(System& system);

}  // namespace talven
