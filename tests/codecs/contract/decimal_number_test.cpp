/*
 * Checks readDecimalNumber on short texts, comparing both the number it returns and how many bytes
 * it pulled from its source, since the next read goes on from there.
 */
#include "codecs/contract/decimal_number.h"

#include <gtest/gtest.h>

#include <string>

namespace talven {
namespace {

TEST(DecimalNumber, ReadsUpToFiveDigitsAfterAnyLeadingText) {
    struct Case {
        std::string text;
        std::optional<std::uint16_t> value;
        std::string rest;  // what is left for the next read
    };
    // The byte that ends a number is consumed too, such as the space after 123, but after a fifth
    // digit nothing more is read. 99999 - 65536 is 34463.
    const Case cases[] = {
        {"  123 456", 123, "456"}, {"image 72\n", 72, ""},
        {"0042x", 42, ""},         {"00042x", 42, "x"},   // five digits end the number
        {"1234567", 12345, "67"},  {"99999", 34463, ""},  // wraps to 16 bits
        {"", std::nullopt, ""},    {"no digits", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::size_t pos = 0;
        const ByteSource next = [&]() -> std::optional<std::uint8_t> {
            if (pos >= c.text.size()) return std::nullopt;
            return static_cast<std::uint8_t>(c.text[pos++]);
        };
        EXPECT_EQ(readDecimalNumber(next), c.value);
        EXPECT_EQ(c.text.substr(pos), c.rest);
    }
}

}  // namespace
}  // namespace talven
