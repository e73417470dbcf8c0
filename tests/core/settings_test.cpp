/*
 * Checks the settings record from both sides: values set through the typed accessors are read back
 * as raw bytes at fixed offsets, so a moved field or a changed byte order fails here. The last
 * test damages several fields, runs repairLoaded and checks which values it replaces and which it
 * leaves alone.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace talven {
namespace {

TEST(Settings, DefaultsSitAtTheirOffsets) {
    const Settings s;
    const auto b = s.bytes();
    EXPECT_EQ(std::memcmp(b.data(), "QZT", 3), 0);
    EXPECT_EQ(std::memcmp(&b[15], "HELP.TN\0", 8), 0);
    const std::pair<std::size_t, std::uint8_t> bytes[] = {
        {6, 0},    {11, 0}, {12, 0}, {79, 8},  {83, 1},  {88, 1},  {90, 1},
        {91, 128}, {92, 0}, {94, 0}, {751, 0}, {824, 0}, {834, 0}, {837, 1},
    };
    for (auto [offset, value] : bytes) EXPECT_EQ(b[offset], value) << offset;
    EXPECT_EQ(s.rowBytes(), 128);
    EXPECT_EQ(s.textScale(), 1);
}

TEST(Settings, MacroSlotsAreSeventyThreeBytesApartWithTheTenthAt751) {
    Settings s;
    // Slot n starts at 94 + 73 * (n - 1) for 1 to 9; slot 0 follows slot 9, at 94 + 73 * 9 = 751.
    s.macroSlot(1)[0] = 'A';
    s.macroSlot(9)[0] = 'I';
    s.macroSlot(0)[0] = 'Z';
    EXPECT_EQ(s.bytes()[94], 'A');
    EXPECT_EQ(s.bytes()[94 + 73 * 8], 'I');
    EXPECT_EQ(s.bytes()[751], 'Z');
    EXPECT_FALSE(s.macroEmpty(0));
    EXPECT_TRUE(s.macroEmpty(5));
}

TEST(Settings, FieldsAreLittleEndian) {
    Settings s;
    s.setRowBytes(1024);
    // 4800 is 12C0h, so byte 824 holds C0h and byte 825 holds 12h.
    s.setEmsAllocKB(4800);
    EXPECT_EQ(s.bytes()[91], 0x00);
    EXPECT_EQ(s.bytes()[92], 0x04);
    EXPECT_EQ(s.bytes()[824], 4800 & 0xFF);
    EXPECT_EQ(s.bytes()[825], 4800 >> 8);
}

TEST(Settings, RepairReplacesOnlyUnsafeValues) {
    Settings s;
    s.setRowBytes(1000);
    auto slot = s.macroSlot(3);
    std::fill(slot.begin(), slot.end(), std::uint8_t{'X'});  // no terminating zero
    s.setTextFont(0x1234);
    s.setTextAttribute(9);  // shown as it is; the renderer copes
    s.setByteAt(3, 0x77);   // reserved, carried unchanged
    const auto repaired = s.repairLoaded();
    // One entry each for the row width, macro slot 3 and the font; the slot is cut only at its
    // last byte, 72.
    EXPECT_EQ(repaired.size(), 3u);
    EXPECT_EQ(s.rowBytes(), 128);
    EXPECT_EQ(s.macroSlot(3)[72], 0);
    EXPECT_EQ(s.macroSlot(3)[71], 'X');
    EXPECT_EQ(s.textFont(), 0);
    EXPECT_EQ(s.textAttribute(), 9);
    EXPECT_EQ(s.byteAt(3), 0x77);

    Settings good;
    good.setRowBytes(512);
    EXPECT_TRUE(good.repairLoaded().empty());
}

}  // namespace
}  // namespace talven
