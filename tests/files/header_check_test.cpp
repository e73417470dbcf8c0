/*
 * Checks how a file's format is guessed from its first bytes, at two levels. Byte arrays go
 * straight to recogniseHeader and the returned line is compared; then checkCommand is run on files
 * on the bench's disk. The command returns nothing and ends by throwing EndCommand, so CheckRun
 * records the text written to the screen and the tests search that record afterwards.
 */
#include "files/header_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/codec_bench.h"
#include "core/unwinds.h"

namespace talven {
namespace {

using test::Bytes;

// Builds a header from its leading bytes and pads the rest with a nonzero fill, so that it does
// not pass for one of the formats marked by zeros. For example, {0x1B, 0x47} becomes 1B 47 55 55
// and so on.
std::array<std::uint8_t, kCheckedHeaderBytes> header(std::initializer_list<std::uint8_t> start,
                                                     std::uint8_t fill = 0x55) {
    std::array<std::uint8_t, kCheckedHeaderBytes> h{};
    h.fill(fill);
    std::copy(start.begin(), start.end(), h.begin());
    return h;
}

// A MacBinary header with the name "PICTURE" and file type "PNTG"; `paint` puts a MacPaint
// version word behind it.
std::array<std::uint8_t, kCheckedHeaderBytes> macBinary(bool paint, std::string name = "PICTURE") {
    std::array<std::uint8_t, kCheckedHeaderBytes> h{};
    // The name length sits in byte 1 and the name starts at byte 2, so "PICTURE" gives 7 and fills
    // bytes 2 to 8. A name of more than 63 characters would run into the type at byte 65.
    h[1] = static_cast<std::uint8_t>(name.size());
    std::copy(name.begin(), name.end(), h.begin() + 2);
    const std::string type = "PNTG";
    std::copy(type.begin(), type.end(), h.begin() + 65);
    h[83] = 0x12;  // data fork length
    if (paint) {
        // Bytes 128 to 131 now read 00 00 00 02, a version within the accepted range. The other
        // branch makes byte 128 nonzero, so no such version is found.
        h[131] = 2;
    } else {
        h[128] = 'X';
    }
    return h;
}

TEST(HeaderCheck, NamesTheFormatTheFirstBytesSuggest) {
    struct Case {
        const char* what;
        std::array<std::uint8_t, kCheckedHeaderBytes> header;
        std::string result;
    };
    auto zeroedMac = header({0x00, 0x00}, 0x00);
    // Byte 100 lies beyond bytes 2 to 65, so the header is still taken for the zeroed kind
    // although it is not zero throughout.
    zeroedMac[100] = 0x77;
    auto wips = macBinary(false);
    // The two 0xFF bytes replace the leading zero and the name length, while the name and type
    // stay in place behind them.
    wips[0] = 0xFF;
    wips[1] = 0xFF;
    auto macResource = macBinary(true);
    macResource[88] = 1;  // a resource fork: not the MacBinary of a picture
    macResource[0] = 0x00;
    // Byte 1 tells where the mark 0x91 is: 5 puts it at 2 + 5 = 7. With 0xF0 the same sum is 242,
    // past the bytes read.
    auto isf = header({0x70, 0x05});
    isf[7] = 0x91;
    auto isfOutside = header({0x70, 0xF0});
    // Several rows are near misses of a good one: MacPaint version 6 against 3, PCX version 5
    // against 2, and a Lotus header whose last byte is 7 instead of 6. Mac names fill 11 columns,
    // so "PICTURE" is followed by four spaces and a name of 15 letters loses its last four.
    const Case cases[] = {
        {"bytes 2 to 65 zero", zeroedMac, kCheckMacZeroes},
        {"MacBinary and MacPaint", macBinary(true), " Mac header found, name is: PICTURE    "},
        {"a long Mac name is cut to 11", macBinary(true, "ABCDEFGHIJKLMNO"),
         " Mac header found, name is: ABCDEFGHIJK"},
        {"MacBinary of another kind falls through to the signatures", wips, kCheckWips},
        {"MacPaint without MacBinary", header({0x00, 0x00, 0x00, 0x03, 0x41}), kCheckMacNoHeader},
        {"a version above 5 is no MacPaint", header({0x00, 0x00, 0x00, 0x06, 0x41}), kCheckUnknown},
        {"a MacBinary resource fork", macResource, kCheckUnknown},
        {"Microsoft Paint", header({'D', 'a', 'n', 'M'}), kCheckMsp},
        {"GEM", header({0x00, 0x01, 0x00, 0x08}), kCheckGem},
        {"RLE", header({0x1B, 0x47}), kCheckRle},
        {"PCX", header({0x0A, 0x02, 0x01}), kCheckPcx},
        {"PCX of another version", header({0x0A, 0x05, 0x01}), kCheckUnknown},
        {"SQZ", header({'Q', 'Z', 'T'}), kCheckSqz},
        {"BLOAD", header({0xFD, 0x00, 0xB8}), kCheckBload},
        {"WIPS", header({0xFF, 0xFF}), kCheckWips},
        {"PC Paint 1.50", header({0xFE, 0x00, 0xB8}), kCheckPcPaint150},
        {"PC Paint 2.00", header({0x34, 0x12}), kCheckPcPaint200},
        {"ISF", isf, kCheckIsf},
        {"ISF mark past the bytes read", isfOutside, kCheckUnknown},
        {"Lotus", header({1, 0, 0, 0, 1, 0, 8, 0, 0x44, 0, 0, 0, 0, 0x0C, 0x7F, 9, 6}),
         kCheckLotus},
        {"Lotus cut short", header({1, 0, 0, 0, 1, 0, 8, 0, 0x44, 0, 0, 0, 0, 0x0C, 0x7F, 9, 7}),
         kCheckUnknown},
        {"nothing known", header({0x42, 0x4D}), kCheckUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(recogniseHeader(c.header), c.result);
    }
}

TEST(HeaderCheck, TheSqzLineStartsWithTheBell) {
    // The first two characters are the bell code and a space.
    EXPECT_EQ(std::string(kCheckSqz).substr(0, 2), "\x07 ");
}

struct CheckRun {
    test::CodecBench bench;
    std::vector<std::string> shown;

    explicit CheckRun() {
        // The callback holds this object's address, so a CheckRun must not be copied or moved
        // while its machine can still write text.
        bench.test().machine().setScreenTextTrace(
            [this](int, int, std::span<const std::uint8_t> text) {
                shown.emplace_back(text.begin(), text.end());
            });
    }
    // Looks for the text inside a single write to the screen; text split over two writes would not
    // be found.
    bool shows(const std::string& text) const {
        for (const std::string& line : shown) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    void run(const std::string& path) {
        // The callback plays the part of the user's file prompt: it sets the path and returns true
        // to go on. EndCommand is the command's normal way out, whether or not a result was shown.
        EXPECT_THROW(checkCommand(bench.system(),
                                  [&](System& s) {
                                      setFileSpec(s, path);
                                      return true;
                                  }),
                     EndCommand);
        // Zero means no file is current, which must hold after a failed open or read as well.
        EXPECT_EQ(bench.system().files.currentFile, 0);
    }
};

TEST(CheckCommand, ShowsOneLineForEveryOutcomeAndClosesTheFile) {
    struct Case {
        const char* what;
        Bytes file;  // empty: no file
        std::string result;
    };
    // The signature is good, but 100 bytes are fewer than the check reads, so a read error must
    // win over a match.
    Bytes rle(100, 0);
    rle[0] = 0x1B;
    rle[1] = 0x47;
    Bytes pcx(200, 0x11);
    pcx[0] = 0x0A;
    pcx[1] = 0x02;
    pcx[2] = 0x01;
    const Case cases[] = {
        {"a readable header", pcx, kCheckPcx},
        {"a file too short, even a good RLE file", rle, kCheckReadError},
        {"no such file", {}, kCheckOpenError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CheckRun run;
        // With no bytes given nothing is written, and the command meets a missing file.
        if (!c.file.empty()) run.bench.writeFile("PIC.DAT", c.file);
        run.run("C:\\PIC.DAT");
        EXPECT_TRUE(run.shows(c.result));
    }
}

TEST(CheckCommand, EscOrAnEmptyNameEndsWithoutAResult) {
    CheckRun run;
    // Returning false from the prompt stands for Esc. The second run goes on with a path that has
    // no file name, and both share one record, which must stay empty.
    EXPECT_THROW(checkCommand(run.bench.system(), [](System&) { return false; }), EndCommand);
    run.run("C:\\");
    EXPECT_TRUE(run.shown.empty());
}

}  // namespace
}  // namespace talven
