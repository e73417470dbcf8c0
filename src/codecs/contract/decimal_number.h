#pragma once
// Numbers written as decimal text, for the text-based formats (PostScript image parameters and
// the like).

#include <cstdint>
#include <functional>
#include <optional>

namespace talven {

// The next byte of the file (readByte), or nothing at its end.
using ByteSource = std::function<std::optional<std::uint8_t>()>;

// Skips bytes up to the first decimal digit, then reads up to five digits; the byte that ends
// a shorter number is taken too. The value wraps to 16 bits, as the system's numbers do.
// Nothing when the file ends before a digit.
std::optional<std::uint16_t> readDecimalNumber(const ByteSource& next);

}  // namespace talven
