// AMIGA IFF against programs nobody here wrote: netpbm's ppmtoilbm writes ILBM files of one
// plane from a PBM (ByteRun1 and uncompressed, with colour 0 black or, through a colour map,
// white, with and without a mask plane) and of four planes from a 16-colour PPM; the reader
// places them pel for pel as the source shows them, and netpbm's ilbmtoppm decodes the same
// picture.
//
// Polarity: a lone plane is placed in the page's sense, a set bit where the picture is white;
// the reader inverts the plane when CMAP colour 0 is brighter than colour 1. Colour planes are
// colour numbers: the page rows of a line spell each pel's CMAP entry.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "codecs/amiga_iff.h"
#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "peers/peer_support.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;
using Colour = std::array<std::uint8_t, 3>;

constexpr int kWidth = 157;  // an odd width: rows padded to 160 pels in the file
constexpr int kHeight = 43;

bool sourceWhite(int x, int y) {
    return (x * 7 + y * 3) % 13 < 6 || (x > 40 && x < 90 && y > 10 && y < 30);
}

// Sixteen colours no program would merge.
Colour paletteColour(unsigned i) {
    return {static_cast<std::uint8_t>(i * 16 + 8), static_cast<std::uint8_t>(255 - i * 16),
            static_cast<std::uint8_t>((i * 5 % 16) * 16)};
}
unsigned sourceIndex(int x, int y) {
    return static_cast<unsigned>(x / 3 + y * 7 + (x * y) / 11) % 16;
}

// The CMAP entries of an ILBM file, read here independently of the reader.
std::vector<Colour> colourMap(const Bytes& f) {
    std::vector<Colour> map;
    std::size_t at = 12;
    while (at + 8 <= f.size()) {
        const std::uint32_t length = static_cast<std::uint32_t>(f[at + 4]) << 24 |
                                     static_cast<std::uint32_t>(f[at + 5]) << 16 |
                                     static_cast<std::uint32_t>(f[at + 6]) << 8 | f[at + 7];
        if (std::string(f.begin() + static_cast<std::ptrdiff_t>(at),
                        f.begin() + static_cast<std::ptrdiff_t>(at) + 4) == "CMAP") {
            for (std::size_t i = 0; i + 2 < length && at + 8 + i + 2 < f.size(); i += 3) {
                map.push_back({f[at + 8 + i], f[at + 9 + i], f[at + 10 + i]});
            }
        }
        at += 8 + length + (length & 1);
    }
    return map;
}

bool pageBit(const Bytes& row, int x) {
    return (row[static_cast<std::size_t>(x / 8)] >> (7 - x % 8) & 1) != 0;
}

class IlbmPeer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::findTool("ppmtoilbm") || !test::findTool("ilbmtoppm")) {
            GTEST_SKIP() << "netpbm's ppmtoilbm and ilbmtoppm are not installed";
        }
        const std::string size = std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n";
        Bytes ppm;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const Colour c = paletteColour(sourceIndex(x, y));
                ppm.insert(ppm.end(), c.begin(), c.end());
            }
        }
        test::writeBytes(path("SRC16.PPM"), "P6\n" + size + "255\n", ppm);
        std::ofstream(path("SRC.PBM"), std::ios::binary)
            << test::pbmOf(kWidth, kHeight, sourceWhite);
        std::ofstream(path("WHITE0.PPM"), std::ios::binary) << "P3\n2 1\n255\n255 255 255 0 0 0\n";
    }

    std::filesystem::path path(const std::string& name) const { return bench.hostPath(name); }

    // Makes PEER.IFF with `make` ({file} the output) and decodes it with ilbmtoppm.
    Bytes make(const std::string& command) {
        std::filesystem::remove(path("PEER.IFF"));
        const std::string line = test::substitute(command, path("PEER.IFF"), {});
        EXPECT_TRUE(test::runTool(line)) << line;
        const std::string decode =
            "ilbmtoppm " + test::quoted(path("PEER.IFF")) + " > " + test::quoted(path("REF.PPM"));
        EXPECT_TRUE(test::runTool(decode)) << decode;
        peer = test::readPnm(path("REF.PPM"));
        EXPECT_TRUE(peer.has_value());
        return bench.readFile("PEER.IFF");
    }

    void read(std::uint8_t colourPlanes) {
        System& s = bench.system();
        s.settings.setColourPlanes(colourPlanes);
        s.display.planesInUse = 1;
        bench.fillPage(0xA5);
        ASSERT_TRUE(test::readWhole(bench, formatEntry(FormatId::AmigaIff), "PEER.IFF"));
        ASSERT_EQ(s.codec.fileWidth, kWidth);
    }

    CodecBench bench;
    std::optional<test::Pnm> peer;
};

TEST_F(IlbmPeer, OnePlaneReadsAsThePictureLooks) {
    const char* const commands[] = {
        "ppmtoilbm {SRC} > {file}",
        "ppmtoilbm -nocompress {SRC} > {file}",
        "ppmtoilbm -map {MAP} {SRC} > {file}",
        "ppmtoilbm -maskfile {SRC} -mmethod maskplane {SRC} > {file}",
    };
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        std::string line = command;
        for (const auto& [key, value] :
             {std::pair<std::string, std::string>{"{SRC}", test::quoted(path("SRC.PBM"))},
              {"{MAP}", test::quoted(path("WHITE0.PPM"))}}) {
            for (std::size_t at = line.find(key); at != std::string::npos; at = line.find(key)) {
                line.replace(at, key.size(), value);
            }
        }
        const Bytes file = make(line);
        ASSERT_TRUE(peer.has_value());
        ASSERT_EQ(peer->width, kWidth);
        ASSERT_EQ(peer->height, kHeight);
        read(1);
        EXPECT_EQ(bench.system().codec.fileRows, kHeight);
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y) {
            const Bytes row = bench.pageRow(y);
            for (int x = 0; x < kWidth; ++x) {
                ASSERT_EQ(peer->white(x, y), sourceWhite(x, y)) << "ilbmtoppm at " << x << "," << y;
                wrong += pageBit(row, x) != sourceWhite(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(bench.pageRow(kHeight)[0], 0xA5) << "rows below the picture are left alone";
    }
}

TEST_F(IlbmPeer, FourPlanesSpellEachPelsColourOrGiveTheirFirstPlane) {
    for (const char* option : {"", "-nocompress"}) {
        SCOPED_TRACE(option);
        const Bytes file = make(std::string("ppmtoilbm -maxplanes 4 ") + option + " " +
                                test::quoted(path("SRC16.PPM")) + " > {file}");
        ASSERT_TRUE(peer.has_value());
        ASSERT_EQ(file[12 + 8 + 8], 4) << "four planes";
        const std::vector<Colour> map = colourMap(file);
        ASSERT_EQ(map.size(), 16u);

        read(4);
        const System& s = bench.system();
        ASSERT_EQ(s.display.planesInUse, 4);
        ASSERT_EQ(s.codec.fileRows, 4 * kHeight);
        EXPECT_TRUE(s.codec.paletteLoaded);
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y) {
            std::array<Bytes, 4> planes;
            for (int k = 0; k < 4; ++k)
                planes[static_cast<std::size_t>(k)] = bench.pageRow(4 * y + k);
            for (int x = 0; x < kWidth; ++x) {
                unsigned index = 0;
                for (unsigned k = 0; k < 4; ++k) index |= (pageBit(planes[k], x) ? 1u : 0u) << k;
                const Colour want = paletteColour(sourceIndex(x, y));
                ASSERT_EQ(peer->at(x, y), want) << "ilbmtoppm at " << x << "," << y;
                wrong += map[index] != want ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);

        // One colour plane: plane 0, inverted when colour 0 is the brighter.
        read(1);
        ASSERT_EQ(bench.system().codec.fileRows, kHeight);
        const auto brightness = [](const Colour& c) {
            return 299 * c[0] + 587 * c[1] + 114 * c[2];
        };
        const bool inverted = brightness(map[0]) > brightness(map[1]);
        wrong = 0;
        for (int y = 0; y < kHeight; ++y) {
            const Bytes row = bench.pageRow(y);
            for (int x = 0; x < kWidth; ++x) {
                const auto index = static_cast<unsigned>(
                    std::find(map.begin(), map.end(), peer->at(x, y)) - map.begin());
                ASSERT_LT(index, 16u);
                wrong += pageBit(row, x) != (((index & 1) != 0) != inverted) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
}  // namespace talven
