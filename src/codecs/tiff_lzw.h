#pragma once
// The LZW code of TIFF compression 5 (TIFF 6.0 section 13). Codes are packed most significant
// bit first; 256 is the clear code, 257 the end of information, table entries follow from
// 258. Codes start 9 bits wide and widen one code earlier than in GIF: the width grows when
// the next free code reaches 2^width − 1 (511, 1023, 2047), up to 12 bits. A code equal to the
// next free code is the previous string plus its own first byte. Each strip is coded on its
// own and begins with a clear code; once the table holds 4,096 codes no entries are added.
// The bytes that come out are the strip's rows as they would be stored uncompressed, with no
// sense of their own.
//
// The decoder takes input in pieces of any size and output space of any size: a string that
// does not fit is held over to the next call. It stops at a code that cannot be in the table.
// The bit-reversed variant of early writers (data starting 00h 01h) is not this code and stops
// at once or decodes to nothing useful.

#include "codecs/coding/lzw_decoder.h"

namespace talven {

// TIFF's rules for the shared decoder: 9 bits after a clear, most significant bit first, the
// width growing one code early.
inline constexpr coding::LzwCodeRules kTiffLzwRules{
    256, 9, coding::LzwBitOrder::MostSignificantFirst, true};

// reset() starts it again for the next strip.
class TiffLzwDecoder : public coding::LzwDecoder {
public:
    TiffLzwDecoder() : LzwDecoder(kTiffLzwRules) {}
};

}  // namespace talven
