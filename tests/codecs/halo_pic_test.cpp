/*
 * Checks that the reader accepts a header by its letters AH and a known screen byte, takes the row
 * bytes and row count from that byte, and leaves the start of the page as it was. Each file is
 * also given to looksLikeHaloPic, which must agree with the reader.
 */
#include "codecs/halo_pic.h"

#include <gtest/gtest.h>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;

Bytes haloHeader(std::uint8_t screen) {
    Bytes h(40, 0x33);
    h[0] = 'A';
    h[1] = 'H';
    h[6] = screen;
    return h;
}

TEST(HaloPicReader, TheScreenByteGivesTheGeometryAndNothingIsPlaced) {
    struct Case {
        const char* what;
        Bytes file;
        bool accepted;
        std::uint16_t rowBytes, rows;
    };
    // Screen byte 6 is accepted in the first case, so only the changed letter can cause the
    // refusal here.
    Bytes notAh = haloHeader(6);
    notAh[1] = 'X';
    const Case cases[] = {
        {"CGA", haloHeader(0x06), true, 80, 200},
        {"Hercules", haloHeader(0x07), true, 90, 348},
        {"EGA 0Fh", haloHeader(0x0F), true, 80, 350},
        {"EGA 10h", haloHeader(0x10), true, 80, 350},
        {"a screen the reader does not know", haloHeader(0x13), false, 0, 0},
        {"not AH", notAh, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        bench.fillPage(0xA5);
        bench.writeFile("H.PIC", c.file);
        EXPECT_EQ(test::readWhole(bench, formatEntry(FormatId::HaloPic), "H.PIC"), c.accepted);
        EXPECT_EQ(looksLikeHaloPic(c.file), c.accepted);
        EXPECT_EQ(bench.pageRow(0)[0], 0xA5);
        // A refused case has no geometry to compare; its zeros only fill the struct.
        if (!c.accepted) continue;
        EXPECT_EQ(bench.system().codec.fileRowBytes, c.rowBytes);
        EXPECT_EQ(bench.system().codec.fileRows, c.rows);
        EXPECT_NE(bench.system().codec.infoNote.find("not decoded"), std::string_view::npos);
    }
}

}  // namespace
}  // namespace talven
