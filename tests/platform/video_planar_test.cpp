/*
 * Exercises the planar write and read logic directly on PlanarMemory, then the same registers
 * through a VideoCard's ports and memory. A read fills four latches, one for each plane, and later
 * writes may combine with them, so the order of reads, register changes and writes matters in
 * nearly every test. Registers are reached by selecting an index and then writing data, and the
 * index stays selected for further data. Tests fill the planes first, while the registers still
 * have their initial values, and change the registers afterwards.
 */
#include "platform/video_planar.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/video_card.h"

namespace talven::platform {
namespace {

constexpr std::uint16_t kA000 = 0xA000;

// Plane p holds values[p] at `offset`, written one plane at a time.
void fillPlanes(PlanarMemory& memory, std::uint16_t offset, std::array<std::uint8_t, 4> values) {
    // The bytes arrive unchanged only while write mode 0, the full bit mask and no set/reset are
    // in force, as on a new PlanarMemory. Plane 2, for example, is reached with map mask 04h.
    for (int p = 0; p < 4; ++p) {
        memory.selectSequencer(PlanarMemory::kSeqMapMask);
        memory.writeSequencer(static_cast<std::uint8_t>(1 << p));
        memory.write(offset, values[static_cast<std::size_t>(p)]);
    }
    // Enables all four planes again; the map mask is still the selected register.
    memory.writeSequencer(0x0F);
}

// Looks at the planes themselves; going through memory.read would reload the latches.
std::array<std::uint8_t, 4> planeBytes(const PlanarMemory& memory, std::uint16_t offset) {
    return {memory.plane(0)[offset], memory.plane(1)[offset], memory.plane(2)[offset],
            memory.plane(3)[offset]};
}

void setGraphics(PlanarMemory& memory, std::uint8_t index, std::uint8_t value) {
    memory.selectGraphics(index);
    memory.writeGraphics(value);
}

TEST(PlanarMemory, MapMaskChoosesPlanesAndReadMapChoosesThePlaneRead) {
    PlanarMemory memory;
    fillPlanes(memory, 100, {0x11, 0x22, 0x44, 0x88});
    memory.selectSequencer(PlanarMemory::kSeqMapMask);
    // 05h is 0101b, so planes 1 and 3 must keep their 22h and 88h.
    memory.writeSequencer(0x05);  // planes 0 and 2
    memory.write(100, 0xC3);
    EXPECT_EQ(planeBytes(memory, 100), (std::array<std::uint8_t, 4>{0xC3, 0x22, 0xC3, 0x88}));
    for (std::uint8_t p = 0; p < 4; ++p) {
        setGraphics(memory, PlanarMemory::kGcReadMap, p);
        EXPECT_EQ(memory.read(100), planeBytes(memory, 100)[p]) << "read map " << int{p};
    }
}

TEST(PlanarMemory, BitMaskKeepsTheLatchedBitsOfTheLastReadNotOfTheDestination) {
    PlanarMemory memory;
    fillPlanes(memory, 10, {0x11, 0x22, 0x44, 0x88});  // the destination
    fillPlanes(memory, 20, {0xA0, 0xB0, 0xC0, 0xD0});  // what the latches are loaded from
    // The value is dropped; the read is there to load the latches from offset 20.
    memory.read(20);
    setGraphics(memory, PlanarMemory::kGcBitMask, 0x0F);
    memory.write(10, 0x5A);
    // Low nibble from the processor byte, high nibble from the latches (offset 20).
    EXPECT_EQ(planeBytes(memory, 10), (std::array<std::uint8_t, 4>{0xAA, 0xBA, 0xCA, 0xDA}));
}

TEST(PlanarMemory, WriteModeOneCopiesTheLatchesWhateverTheByteAndBitMask) {
    PlanarMemory memory;
    fillPlanes(memory, 300, {0x01, 0x23, 0x45, 0x67});
    // Loads the four latches; the single write at 7000 then stores a different byte in each plane.
    memory.read(300);
    setGraphics(memory, PlanarMemory::kGcMode, 0x01);
    setGraphics(memory, PlanarMemory::kGcBitMask, 0x00);
    memory.write(7000, 0xFF);
    EXPECT_EQ(planeBytes(memory, 7000), (std::array<std::uint8_t, 4>{0x01, 0x23, 0x45, 0x67}));
}

TEST(PlanarMemory, WriteModeZeroCombinesRotationSetResetFunctionAndMask) {
    struct Case {
        const char* what;
        std::uint8_t enableSetReset, setReset, rotate, bitMask, value;
        std::array<std::uint8_t, 4> expected;  // latches are 0x0F, 0x33, 0x55, 0xFF
    };
    // The low three bits of the rotate value are the count, and 08h, 10h and 18h choose and, or
    // and exclusive-or. With set/reset, plane 0 becomes FFh and plane 1 00h, while planes 2 and 3
    // take the byte. In the last row plane 0 gives 96h xor 0Fh = 99h; the mask keeps its high
    // nibble 90h and adds 0Fh from the latch, making 9Fh.
    const std::array<Case, 6> cases{{
        {"replace", 0x0, 0x0, 0x00, 0xFF, 0x96, {0x96, 0x96, 0x96, 0x96}},
        {"set/reset planes 0 and 1", 0x3, 0x1, 0x00, 0xFF, 0x96, {0xFF, 0x00, 0x96, 0x96}},
        {"rotate right by 4", 0x0, 0x0, 0x04, 0xFF, 0x96, {0x69, 0x69, 0x69, 0x69}},
        {"and with latch", 0x0, 0x0, 0x08, 0xFF, 0x96, {0x06, 0x12, 0x14, 0x96}},
        {"or with latch", 0x0, 0x0, 0x10, 0xFF, 0x96, {0x9F, 0xB7, 0xD7, 0xFF}},
        {"xor with latch, low bits masked", 0x0, 0x0, 0x18, 0xF0, 0x96, {0x9F, 0xA3, 0xC5, 0x6F}},
    }};
    for (const Case& c : cases) {
        PlanarMemory memory;
        fillPlanes(memory, 0, {0x0F, 0x33, 0x55, 0xFF});
        // Loads the latches with the values just filled in, before the registers under test are
        // set.
        memory.read(0);
        setGraphics(memory, PlanarMemory::kGcEnableSetReset, c.enableSetReset);
        setGraphics(memory, PlanarMemory::kGcSetReset, c.setReset);
        setGraphics(memory, PlanarMemory::kGcDataRotate, c.rotate);
        setGraphics(memory, PlanarMemory::kGcBitMask, c.bitMask);
        memory.write(0, c.value);
        EXPECT_EQ(planeBytes(memory, 0), c.expected) << c.what;
    }
}

TEST(PlanarMemory, ReadModeOneReportsThePelsOfTheCompareColour) {
    PlanarMemory memory;
    // Pel colours left to right: 0, 5, 5, 7, 5, 1, 4, 5 (bit p of a colour is in plane p).
    fillPlanes(memory, 0, {0b0111'1101, 0b0001'0000, 0b0111'1011, 0b0000'0000});
    setGraphics(memory, PlanarMemory::kGcMode, 0x08);
    setGraphics(memory, PlanarMemory::kGcColourCompare, 5);
    // Counted from 0 at the left, pels 1, 2, 4 and 7 have colour 5, and the leftmost pel is bit 7.
    EXPECT_EQ(memory.read(0), 0b0110'1001);
    // Plane 1 does not take part: colour 7 now matches 5 too.
    setGraphics(memory, PlanarMemory::kGcColourDontCare, 0x0D);
    // 0Dh is 1101b. Colours 5 and 7 differ only in the bit of plane 1, so pel 3 joins the matches
    // and sets bit 4.
    EXPECT_EQ(memory.read(0), 0b0111'1001);
}

// Both memories get the same planes, latches and registers, so a difference can come only from
// writeBlock. With bit mask 3Ch the first byte, 12h, gives plane 0 10h from the byte and 81h from
// the latch, which is 91h.
TEST(PlanarMemory, BlockWriteMatchesByteWritesWithAndWithoutMasking) {
    const std::vector<std::uint8_t> bytes = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    for (const std::uint8_t bitMask : {std::uint8_t{0xFF}, std::uint8_t{0x3C}}) {
        PlanarMemory byBytes;
        PlanarMemory byBlock;
        for (PlanarMemory* m : {&byBytes, &byBlock}) {
            for (std::uint16_t i = 0; i < 8; ++i)
                fillPlanes(*m, static_cast<std::uint16_t>(500 + i), {0x81, 0x42, 0x24, 0x18});
            m->read(500);
            m->selectSequencer(PlanarMemory::kSeqMapMask);
            // 0Bh leaves out plane 2, which must keep its 24h. It is set after the filling, since
            // fillPlanes ends by enabling every plane.
            m->writeSequencer(0x0B);
            setGraphics(*m, PlanarMemory::kGcBitMask, bitMask);
        }
        for (std::uint16_t i = 0; i < 8; ++i)
            byBytes.write(static_cast<std::uint16_t>(500 + i), bytes[i]);
        byBlock.writeBlock(500, bytes);
        for (std::uint16_t i = 0; i < 8; ++i) {
            EXPECT_EQ(planeBytes(byBlock, static_cast<std::uint16_t>(500 + i)),
                      planeBytes(byBytes, static_cast<std::uint16_t>(500 + i)))
                << "bit mask " << int{bitMask} << " byte " << i;
        }
    }
}

// The same registers reached through the card's ports and A000h.
TEST(VideoCardPlanar, PortsAndSegmentA000ReachThePlanesInMode12h) {
    VideoCard card(Adapter::Vga);
    Regs regs;
    regs.ax = 0x0012;
    card.int10(regs);
    card.out(0x3C4, 2);
    card.out(0x3C5, 0x02);  // plane 1 only
    card.write(kA000, 0x1234, 0x5A);
    card.out(0x3C5, 0x0F);
    card.out(0x3CE, 4);
    for (std::uint8_t p = 0; p < 4; ++p) {
        // Index 4, the read map, stays selected, so each data byte picks the next plane.
        card.out(0x3CF, p);
        EXPECT_EQ(card.read(kA000, 0x1234), p == 1 ? 0x5A : 0x00) << "plane " << int{p};
    }
    // The latch copy through the ports: read 1234h, write mode 1 at 2000h.
    card.out(0x3CE, 5);
    card.out(0x3CF, 0x01);
    // The read map still names plane 3 after the loop, but the latches load from all four planes,
    // so the 5Ah of plane 1 is among them.
    card.read(kA000, 0x1234);
    card.write(kA000, 0x2000, 0x00);
    // Back to write mode 0 before the read map is set to plane 1, where the copied byte must
    // appear.
    card.out(0x3CF, 0x00);
    card.out(0x3CE, 4);
    card.out(0x3CF, 1);
    EXPECT_EQ(card.read(kA000, 0x2000), 0x5A);
}

// 3FFFh is the last byte of the CGA's 16 KB and 4000h the first outside, so the two writes fall on
// either side of the limit.
TEST(VideoCardMemory, AddressesOutsideDisplayMemoryReadFFAndIgnoreWrites) {
    VideoCard cga(Adapter::Cga);
    cga.write(0xB800, 0x3FFF, 0x42);
    cga.write(0xB800, 0x4000, 0x42);  // past the CGA's 16 KB
    cga.write(0xA000, 0x0000, 0x42);  // no planar memory on a CGA
    EXPECT_EQ(cga.read(0xB800, 0x3FFF), 0x42);
    EXPECT_EQ(cga.read(0xB800, 0x4000), 0xFF);
    EXPECT_EQ(cga.read(0xA000, 0x0000), 0xFF);
    // A block running past the end keeps only the bytes inside.
    const std::vector<std::uint8_t> block = {1, 2, 3, 4};
    // Bytes 1 and 2 land at 3FFEh and 3FFFh, the latter over the earlier 42h; 3 and 4 are dropped.
    cga.writeBlock(0xB800, 0x3FFE, block);
    EXPECT_EQ(cga.read(0xB800, 0x3FFE), 1);
    EXPECT_EQ(cga.read(0xB800, 0x3FFF), 2);
    EXPECT_EQ(cga.read(0xB800, 0x4000), 0xFF);

    // In the text mode a VGA decodes B800h, not A000h.
    VideoCard vga(Adapter::Vga);
    // No mode has been set yet, so the card is still in its starting text mode.
    vga.write(0xA000, 0x0010, 0x42);
    EXPECT_EQ(vga.read(0xA000, 0x0010), 0xFF);
}

}  // namespace
}  // namespace talven::platform
