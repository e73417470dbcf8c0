/*
 * Tests reading DCX files, which hold several PCX pictures behind a table of offsets. pcxPage and
 * dcxFile build such files in memory, each page filled with its own byte value so that the first
 * byte on the screen page tells which one was read. The page number comes from codec.askPage,
 * replaced by a canned answer in most tests and left to the real prompt with queued keys in one.
 * Damaged offsets and an empty table must be refused.
 */
#include "codecs/dcx.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "codecs/record_bytes.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;
using test::rowStart;

const FormatEntry& dcx() {
    return formatEntry(FormatId::Dcx);
}

// A one-bit PCX picture `rowBytes` wide whose rows are all `value` (runs of the row's length).
Bytes pcxPage(std::uint16_t rowBytes, std::uint16_t rows, std::uint8_t value) {
    Bytes h(128, 0);
    h[0] = 10;
    h[1] = 5;
    h[2] = 1;
    h[3] = 1;
    // The header stores the last column and row, not the width and height: 5 bytes make 40 pixels,
    // so 39 goes here. One byte is written for the last row, which limits rows to 256.
    h[8] = static_cast<std::uint8_t>(rowBytes * 8 - 1);
    h[9] = static_cast<std::uint8_t>((rowBytes * 8 - 1) >> 8);
    h[10] = static_cast<std::uint8_t>(rows - 1);
    h[65] = 1;
    h[66] = static_cast<std::uint8_t>(rowBytes);
    // A run byte has its top two bits set and the count in the low six, so rowBytes may be at most
    // 63. Five bytes of 0x3C become 0xC5, 0x3C.
    for (int r = 0; r < rows; ++r)
        test::append(h, {static_cast<std::uint8_t>(0xC0 | rowBytes), value});
    return h;
}

// A DCX file of the pages, with a table of `entries` offsets (the full table has 1,024).
Bytes dcxFile(const std::vector<Bytes>& pages, std::size_t entries = 1024) {
    Bytes file;
    test::putLe32(file, kDcxMagic);
    // The first page follows the magic number and the table: at 4 + 4 * 1024 = 4100 for a full
    // table, at 260 for 64 entries. The last entry stays 0 to end the list, so at most entries - 1
    // pages get an offset.
    std::uint32_t at = static_cast<std::uint32_t>(4 + 4 * entries);
    for (std::size_t i = 0; i + 1 < entries; ++i) {
        test::putLe32(file, i < pages.size() ? at : 0);
        if (i < pages.size()) at += static_cast<std::uint32_t>(pages[i].size());
    }
    test::putLe32(file, 0);
    for (const Bytes& p : pages) file = test::concat(file, p);
    return file;
}

struct Asked {
    int times = 0;
};

// Installs a page question that answers `answer` (nothing: Esc).
void answerPage(CodecBench& bench, Asked& asked, std::optional<std::string> answer) {
    // The callback keeps a reference to asked, so the counter must outlive the reads made with
    // this bench; the answer is copied in.
    bench.system().codec.askPage = [&asked, answer](System&) {
        ++asked.times;
        return answer;
    };
}

TEST(DcxReader, ASinglePageIsReadWithoutAskingWhereverItsTableEnds) {
    for (const std::size_t entries : {std::size_t{1024}, std::size_t{64}}) {
        SCOPED_TRACE(entries);
        CodecBench bench;
        Asked asked;
        answerPage(bench, asked, "2");
        bench.fillPage(0xC3);
        bench.writeFile("ONE.DCX", dcxFile({pcxPage(5, 3, 0x3C)}, entries));
        ASSERT_TRUE(test::readWhole(bench, dcx(), "ONE.DCX"));
        EXPECT_EQ(asked.times, 0);
        EXPECT_EQ(rowStart(bench, 2, 6), (Bytes{0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0xC3}));
        EXPECT_EQ(bench.pageRow(3)[0], 0xC3);
    }
}

TEST(DcxReader, AsksForThePageOfAFileOfSeveral) {
    struct Case {
        const char* what;
        std::optional<std::string> answer;
        std::optional<std::uint8_t> read;  // the page's byte, or nothing for the header error
    };
    // With three digits at most, "0013" is cut to 001 and reads page 1, while "1003" is cut to 100
    // and is refused, not taken as page 3. Digits end at the first other character.
    const Case cases[] = {
        {"page 1", "1", 0x11},
        {"page 3", "3", 0x33},
        {"leading digits", "2b7", 0x22},
        {"three digits at most", "0013", 0x11},
        {"three digits past the table", "1003", std::nullopt},
        {"Esc", std::nullopt, std::nullopt},
        {"page 0", "0", std::nullopt},
        {"no digits", "x", std::nullopt},
        {"past the last page", "4", std::nullopt},
        {"far past the table", "999", std::nullopt},
    };
    const Bytes file = dcxFile({pcxPage(4, 2, 0x11), pcxPage(6, 3, 0x22), pcxPage(2, 1, 0x33)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        Asked asked;
        answerPage(bench, asked, c.answer);
        bench.fillPage(0xC3);
        bench.writeFile("P.DCX", file);
        const bool accepted = test::readWhole(bench, dcx(), "P.DCX");
        // A refused answer is not asked for again.
        EXPECT_EQ(asked.times, 1);
        ASSERT_EQ(accepted, c.read.has_value());
        if (c.read) {
            EXPECT_EQ(rowStart(bench, 0, 1), (Bytes{*c.read}));
        }
    }
}

TEST(DcxReader, OffsetsPastTheFileAndEmptyTablesAreRefused) {
    const Bytes page = pcxPage(4, 2, 0x11);
    Bytes pastTheEnd = dcxFile({page, page});
    // The second offset points 10 bytes before the end: no room for a PCX header.
    const auto size = static_cast<std::uint32_t>(pastTheEnd.size());
    // Bytes 8 to 11 are the second table entry, after the magic number and the first offset. The
    // last value is close to 2^32: adding the 128 header bytes in 32 bits would wrap to 0x70 and
    // seem to lie inside the file.
    for (std::uint32_t offset : {size - 10, size + 1000, 0xFFFFFFF0u}) {
        Bytes file = pastTheEnd;
        file[8] = static_cast<std::uint8_t>(offset);
        file[9] = static_cast<std::uint8_t>(offset >> 8);
        file[10] = static_cast<std::uint8_t>(offset >> 16);
        file[11] = static_cast<std::uint8_t>(offset >> 24);
        CodecBench bench;
        Asked asked;
        answerPage(bench, asked, "2");
        bench.writeFile("X.DCX", file);
        EXPECT_FALSE(test::readWhole(bench, dcx(), "X.DCX")) << offset;
    }
    // Here the whole table is zero, so there is no page to read or ask about.
    CodecBench bench;
    bench.writeFile("E.DCX", dcxFile({}));
    EXPECT_FALSE(test::readWhole(bench, dcx(), "E.DCX"));
}

TEST(DcxReader, WithoutAPageQuestionTheFirstPageIsRead) {
    CodecBench bench;
    bench.system().codec.askPage = nullptr;
    bench.writeFile("P.DCX", dcxFile({pcxPage(4, 2, 0x11), pcxPage(6, 3, 0x22)}));
    ASSERT_TRUE(test::readWhole(bench, dcx(), "P.DCX"));
    EXPECT_EQ(rowStart(bench, 1, 4), (Bytes{0x11, 0x11, 0x11, 0x11}));
}

TEST(DcxReader, ThePagePromptOfTheUserInterface) {
    struct Case {
        const char* what;
        std::vector<std::uint16_t> keys;
        std::optional<std::uint8_t> read;
    };
    // Each key is a word with the scan code in the high byte and the character in the low one:
    // 0x1C0D is Enter, 0x0E08 Backspace, 0x011B Esc. They are queued before the read starts, since
    // the prompt runs inside it.
    const Case cases[] = {
        {"Enter on the 1 it shows", {0x1C0D}, 0x11},
        {"the 1 rubbed out, 3 typed", {0x0E08, '3', 0x1C0D}, 0x33},
        {"Esc", {0x011B}, std::nullopt},
        {"0", {0x0E08, '0', 0x1C0D}, std::nullopt},
    };
    const Bytes file = dcxFile({pcxPage(4, 2, 0x11), pcxPage(6, 3, 0x22), pcxPage(2, 1, 0x33)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodecBench bench;
        bench.writeFile("P.DCX", file);
        for (const std::uint16_t k : c.keys) ASSERT_TRUE(bench.test().machine().keyboard().push(k));
        ASSERT_EQ(test::readWhole(bench, dcx(), "P.DCX"), c.read.has_value());
        if (c.read) {
            EXPECT_EQ(rowStart(bench, 0, 1), (Bytes{*c.read}));
        }
        // An empty queue shows that the prompt took the keys, including the one that closed it.
        EXPECT_EQ(bench.test().machine().keyboard().waiting(), 0u);
        // The prompt edits in the file name's buffer, which is given back.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bench.system().files.fileSpec.data())),
                  "C:\\P.DCX");
    }
}

TEST(DcxSniffing, TheMagicNumber) {
    EXPECT_TRUE(looksLikeDcx(Bytes{0xB1, 0x68, 0xDE, 0x3A, 0}));
    EXPECT_FALSE(looksLikeDcx(Bytes{0xB1, 0x68, 0xDE, 0x3B}));
    EXPECT_FALSE(looksLikeDcx(Bytes{0xB1, 0x68}));
}

}  // namespace
}  // namespace talven
