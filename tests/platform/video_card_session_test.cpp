#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/video_card.h"

namespace talven::platform {
namespace {

void setMode(VideoCard& card, std::uint16_t ax) {
    Regs regs;
    regs.ax = ax;
    card.int10(regs);
}

void graphics(VideoCard& card, std::uint8_t index, std::uint8_t value) {
    card.out(0x3CE, index);
    card.out(0x3CF, value);
}

void mapMask(VideoCard& card, std::uint8_t planes) {
    card.out(0x3C4, 2);
    card.out(0x3C5, planes);
}

std::uint8_t pattern(int plane, std::size_t offset) {
    return static_cast<std::uint8_t>(offset * 29u + offset / 251u +
                                     static_cast<unsigned>(plane) * 71u);
}

// Four planes as the card's registers define them, kept by hand beside the card.
using Planes = std::array<std::vector<std::uint8_t>, 4>;

constexpr std::size_t kArea = 8192;

// The bytes of all four planes in the first kArea offsets, read back plane by plane through
// the read map select.
int planeMismatches(VideoCard& card, const Planes& model) {
    int mismatches = 0;
    for (int p = 0; p < 4; ++p) {
        graphics(card, 4, static_cast<std::uint8_t>(p));
        for (std::size_t i = 0; i < kArea; ++i) {
            if (card.read(0xA000, static_cast<std::uint16_t>(i)) !=
                model[static_cast<std::size_t>(p)][i])
                ++mismatches;
        }
    }
    graphics(card, 4, 0);
    return mismatches;
}

// Bytes written once for all four planes are there for everything that comes after: reads of
// each plane, writes to one plane, the latches, and the planes between two such runs keep
// their own bytes.
TEST(VideoCardSession, BytesForEveryPlaneMeetTheWritesAndReadsThatFollow) {
    VideoCard card(Adapter::Vga);
    setMode(card, 0x0012);
    Planes model;
    for (int p = 0; p < 4; ++p) {
        auto& plane = model[static_cast<std::size_t>(p)];
        plane.resize(kArea);
        for (std::size_t i = 0; i < kArea; ++i) plane[i] = pattern(p, i);
        mapMask(card, static_cast<std::uint8_t>(1 << p));
        card.writeBlock(0xA000, 0, plane);
    }
    mapMask(card, 0x0F);
    {
        auto session = card.session();
        const auto direct = session.directBytes(0xA000, 1000, 500);
        ASSERT_EQ(direct.size(), 500u);
        for (std::size_t i = 0; i < direct.size(); ++i) {
            direct[i] = static_cast<std::uint8_t>(i ^ 0xA5);
            for (auto& plane : model) plane[1000 + i] = direct[i];
        }
        // A second run, apart from the first: the planes between keep their own bytes.
        std::vector<std::uint8_t> run(200);
        for (std::size_t i = 0; i < run.size(); ++i) {
            run[i] = static_cast<std::uint8_t>(i * 3);
            for (auto& plane : model) plane[3000 + i] = run[i];
        }
        session.writeBlock(0xA000, 3000, run);
        // One byte joining the first run.
        session.write(0xA000, 1500, 0x3C);
        for (auto& plane : model) plane[1500] = 0x3C;
    }
    // One plane alone.
    mapMask(card, 0x04);
    card.write(0xA000, 1100, 0x81);
    model[2][1100] = 0x81;
    mapMask(card, 0x0F);
    // Exclusive-or with the latches on all planes.
    graphics(card, 3, 0x18);
    card.read(0xA000, 1200);
    card.write(0xA000, 1200, 0xF0);
    for (auto& plane : model) plane[1200] ^= 0xF0;
    graphics(card, 3, 0x00);
    // A byte past the runs, through a session again, after the planes have been read.
    EXPECT_EQ(planeMismatches(card, model), 0);
    card.session().write(0xA000, 7000, 0x99);
    for (auto& plane : model) plane[7000] = 0x99;
    EXPECT_EQ(planeMismatches(card, model), 0);
}

TEST(VideoCardSession, TheBulkPathExistsOnlyWhereAWriteReachesEveryPlaneAsItIs) {
    struct Case {
        const char* what;
        std::uint8_t index;  // graphics controller register, or 0xFF for the map mask
        std::uint8_t value;
        bool direct;
    };
    const std::array<Case, 8> cases{{
        {"registers as a mode set leaves them", 0xFF, 0x0F, true},
        {"three planes enabled", 0xFF, 0x07, false},
        {"bit mask 7Fh", 8, 0x7F, false},
        {"exclusive-or with the latches", 3, 0x18, false},
        {"rotation by one", 3, 0x01, false},
        {"set/reset enabled on plane 0", 1, 0x01, false},
        {"write mode 2", 5, 0x02, false},
        {"read mode 1 (writes unaffected)", 5, 0x08, true},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VideoCard card(Adapter::Vga);
        setMode(card, 0x0012);
        if (c.index == 0xFF) {
            mapMask(card, c.value);
        } else {
            graphics(card, c.index, c.value);
        }
        EXPECT_EQ(card.session().directBytes(0xA000, 0, 38400).empty(), !c.direct);
    }

    VideoCard card(Adapter::Vga);
    setMode(card, 0x0012);
    auto session = card.session();
    EXPECT_TRUE(session.directBytes(0xA000, 65000, 1000).empty()) << "past the window";
    EXPECT_TRUE(session.directBytes(0xC000, 0, 16).empty()) << "no memory there";
    EXPECT_EQ(session.directBytes(0xA000, 65000, 536).size(), 536u);
}

TEST(VideoCardSession, PlainMemoryIsWrittenInPlace) {
    VideoCard card(Adapter::Cga);
    setMode(card, 0x0006);
    {
        auto session = card.session();
        const auto direct = session.directBytes(0xB800, 8192, 80);
        ASSERT_EQ(direct.size(), 80u);
        for (std::size_t i = 0; i < direct.size(); ++i)
            direct[i] = static_cast<std::uint8_t>(i + 1);
        EXPECT_TRUE(session.directBytes(0xB800, 16000, 400).empty()) << "past the 16 KB";
    }
    for (std::uint16_t i = 0; i < 80; ++i) EXPECT_EQ(card.read(0xB800, 8192 + i), i + 1);
}

// The front-end renders on its own thread: a screen written in one session shows whole or not
// at all, never the top of the new screen over the bottom of the old one.
TEST(VideoCardSession, RenderSeesAWholeScreenOrNone) {
    for (const Adapter adapter : {Adapter::Vga, Adapter::Cga}) {
        SCOPED_TRACE(std::string(adapterName(adapter)));
        VideoCard card(adapter);
        const bool planar = adapter == Adapter::Vga;
        setMode(card, planar ? 0x0012 : 0x0006);
        const std::uint16_t segment = planar ? 0xA000 : 0xB800;
        std::atomic<bool> stop{false};
        std::atomic<int> frames{0};
        std::atomic<int> mixed{0};
        std::thread renderer([&] {
            while (!stop.load()) {
                const RenderedFrame frame = card.render();
                ++frames;
                for (const std::uint32_t pel : frame.pixels) {
                    if (pel != frame.pixels.front()) {
                        ++mixed;
                        break;
                    }
                }
            }
        });
        for (int screen = 0; screen < 400 || frames.load() < 20; ++screen) {
            auto session = card.session();
            const std::uint8_t value = (screen & 1) != 0 ? 0xFF : 0x00;
            // Line by line, as a refresh writes them: 80 bytes, banks 8 KB apart on the CGA.
            for (int y = 0; y < (planar ? 480 : 200); ++y) {
                const auto offset =
                    static_cast<std::uint16_t>(planar ? y * 80 : (y % 2) * 8192 + (y / 2) * 80);
                std::vector<std::uint8_t> line(80, value);
                session.writeBlock(segment, offset, line);
            }
        }
        stop = true;
        renderer.join();
        EXPECT_GT(frames.load(), 0);
        EXPECT_EQ(mixed.load(), 0);
    }
}

}  // namespace
}  // namespace talven::platform
