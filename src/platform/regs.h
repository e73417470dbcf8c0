/*
 * Holds four 16-bit registers and reaches their halves by masking and shifting. The static helpers
 * do the bit work on any 16-bit value, and the named accessors apply them to one register each.
 * The bytes are not stored separately, so a write to a half shows at once in the full register,
 * and the result does not depend on the host's byte order.
 */
#pragma once
// The four general registers of a BIOS call, with byte access.

#include <cstdint>

namespace talven::platform {

struct Regs {
    std::uint16_t ax = 0;
    std::uint16_t bx = 0;
    std::uint16_t cx = 0;
    std::uint16_t dx = 0;

    static constexpr std::uint8_t low(std::uint16_t r) {
        return static_cast<std::uint8_t>(r & 0xFF);
    }
    static constexpr std::uint8_t high(std::uint16_t r) {
        return static_cast<std::uint8_t>(r >> 8);
    }
    // The other half is kept: with r = 0x1234, setLow with 0xAB gives 0x12AB and setHigh with 0xAB
    // gives 0xAB34.
    static constexpr void setLow(std::uint16_t& r, std::uint8_t v) {
        r = static_cast<std::uint16_t>((r & 0xFF00) | v);
    }
    static constexpr void setHigh(std::uint16_t& r, std::uint8_t v) {
        r = static_cast<std::uint16_t>((r & 0x00FF) | (v << 8));
    }

    constexpr std::uint8_t al() const { return low(ax); }
    constexpr std::uint8_t ah() const { return high(ax); }
    constexpr std::uint8_t bl() const { return low(bx); }
    constexpr std::uint8_t bh() const { return high(bx); }
    constexpr std::uint8_t cl() const { return low(cx); }
    constexpr std::uint8_t ch() const { return high(cx); }
    constexpr std::uint8_t dl() const { return low(dx); }
    constexpr std::uint8_t dh() const { return high(dx); }
    constexpr void setAl(std::uint8_t v) { setLow(ax, v); }
    constexpr void setAh(std::uint8_t v) { setHigh(ax, v); }
    constexpr void setBl(std::uint8_t v) { setLow(bx, v); }
    constexpr void setBh(std::uint8_t v) { setHigh(bx, v); }
    constexpr void setCl(std::uint8_t v) { setLow(cx, v); }
    constexpr void setCh(std::uint8_t v) { setHigh(cx, v); }
    constexpr void setDl(std::uint8_t v) { setLow(dx, v); }
    constexpr void setDh(std::uint8_t v) { setHigh(dx, v); }
};

}  // namespace talven::platform
