#include "codecs/self_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "codecs/codec_bench.h"
#include "codecs/codec_runs.h"
#include "viewer/glance_images.h"

namespace talven {
namespace {

using test::Bytes;
using test::CodecBench;

std::uint16_t le16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b.at(at) | b.at(at + 1) << 8);
}

// One packed row as a plain reading of PackBits gives it; nothing when a packet runs past the
// row's end or the file ends inside the row. `at` moves past the row's packets.
std::optional<Bytes> unpackRow(const Bytes& file, std::size_t& at, std::size_t rowBytes) {
    Bytes row;
    while (row.size() < rowBytes) {
        if (at >= file.size()) return std::nullopt;
        const std::uint8_t flag = file[at++];
        if (flag < 128) {
            const std::size_t count = flag + 1u;
            if (at + count > file.size() || row.size() + count > rowBytes) return std::nullopt;
            row.insert(row.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                       file.begin() + static_cast<std::ptrdiff_t>(at + count));
            at += count;
        } else if (flag > 128) {
            const std::size_t count = 257u - flag;
            if (at >= file.size() || row.size() + count > rowBytes) return std::nullopt;
            row.insert(row.end(), count, file[at++]);
        } else {
            return std::nullopt;  // the writer never uses the no-operation flag
        }
    }
    return row;
}

// The writer SAVE dispatches the format-list choice labelled `label` to.
const FormatEntry& saveChoiceWriter(System& system, std::string_view label) {
    const auto list = formatList();
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const FormatChoice& c) { return c.label == label; });
    EXPECT_NE(it, list.end()) << label;
    EXPECT_TRUE(offeredIn(*it, FileCommand::Save));
    EXPECT_FALSE(offeredIn(*it, FileCommand::Read));
    return formatEntry(dispatchChoice(system, *it).formatIndex);
}

struct Kind {
    const char* what;
    FormatId id;
    std::span<const std::uint8_t> image;
    std::size_t programBytes;
};

std::vector<Kind> kinds() {
    return {
        {"COM", FormatId::ViewerCom, viewer::glanceComImage(), viewer::glanceComProgramBytes()},
        {"SYS", FormatId::ViewerSys, viewer::glanceSysImage(), viewer::glanceSysProgramBytes()}};
}

class SelfDisplayWriters : public ::testing::Test {
protected:
    // The file SAVE writes through the registry entry for the range.
    Bytes save(const Kind& kind, const RangeCorners& range) {
        std::filesystem::remove(bench.hostPath("OUT.BIN"));
        EXPECT_TRUE(test::saveRange(bench, formatEntry(kind.id), "OUT.BIN", range));
        return bench.readFile("OUT.BIN");
    }

    CodecBench bench;
};

// The viewer image padded to its size, the geometry words, then each row packed on its own:
// rows of distinct bytes, of long runs and of pairs, unchanged in sense.
TEST_F(SelfDisplayWriters, WriteTheViewerImageTheGeometryAndEachRowPackedOnItsOwn) {
    // 300 bytes wide is more than a page row of 128 bytes: a 512-byte page.
    test::TestSystemOptions options;
    options.rowBytes = 512;
    CodecBench wide(options);
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.what);
        CodecBench& b = wide;
        const int width = 300;
        const int height = 9;
        std::vector<Bytes> rows;
        for (int r = 0; r < height; ++r) {
            Bytes row = test::streamBytes(b.page().rowBytes(), static_cast<std::size_t>(r) * 17);
            if (r % 3 == 0) std::fill(row.begin(), row.begin() + width, std::uint8_t{0xC3});
            if (r % 3 == 1) {
                for (int i = 0; i < width; i += 4) row[static_cast<std::size_t>(i)] = row[i + 1u];
            }
            b.setPageRow(r + 2, row);
            rows.emplace_back(row.begin(), row.begin() + width);
        }
        std::filesystem::remove(b.hostPath("OUT.BIN"));
        const FormatEntry& writer = saveChoiceWriter(b.system(), kind.what);
        EXPECT_EQ(writer.tag, kind.what);
        ASSERT_TRUE(test::saveRange(b, writer, "OUT.BIN", test::rangeOf(0, 2, width, height)));
        const Bytes file = b.readFile("OUT.BIN");
        const std::size_t imageBytes = kind.image.size();
        ASSERT_GT(file.size(), imageBytes + 4);
        EXPECT_TRUE(std::equal(kind.image.begin(), kind.image.end(), file.begin()));
        EXPECT_EQ(le16(file, imageBytes), width);
        EXPECT_EQ(le16(file, imageBytes + 2), height);
        std::size_t at = imageBytes + 4;
        EXPECT_EQ(at, kind.id == FormatId::ViewerCom ? comRowsOffset() : sysRowsOffset());
        for (int r = 0; r < height; ++r) {
            const std::optional<Bytes> row = unpackRow(file, at, width);
            ASSERT_TRUE(row.has_value()) << "row " << r;
            EXPECT_EQ(*row, rows[static_cast<std::size_t>(r)]) << "row " << r;
        }
        EXPECT_EQ(at, file.size());
    }
}

// Runs of 2 to 128 equal bytes are repeat packets; a run never reaches into the next row.
TEST_F(SelfDisplayWriters, PackRunsAsRepeatPacketsThatStopAtTheRowEnd) {
    bench.fillPage(0);
    Bytes row(128, 0x5A);
    row[0] = 0x11;  // one literal byte, then a run of 127 ... to the row end
    bench.setPageRow(0, row);
    bench.setPageRow(1, Bytes(128, 0x5A));
    const Bytes file = save(kinds()[0], test::rangeOf(0, 0, 128, 2));
    const Bytes expected = {0x00, 0x11, 0x82, 0x5A,  // literal 0x11, 127 x 0x5A
                            0x81, 0x5A};             // the next row: its own 128 x 0x5A
    ASSERT_EQ(file.size(), viewer::kComImageBytes + 4 + expected.size());
    EXPECT_EQ(Bytes(file.end() - static_cast<std::ptrdiff_t>(expected.size()), file.end()),
              expected);
}

// The two programs as DOS takes them: the COM image begins with a near jump into the program,
// the SYS image with a driver header that chains to nothing and names a character device, and
// every entry lies inside the program; each is padded with zeros.
TEST(GlanceImages, AreDosProgramsOfTheirImageSize) {
    const auto com = viewer::glanceComImage();
    ASSERT_EQ(com.size(), 5744u);
    EXPECT_EQ(com[0], 0xE9);
    const std::size_t comEntry = 3u + static_cast<std::size_t>(com[1] | com[2] << 8);
    EXPECT_LT(comEntry, viewer::glanceComProgramBytes());

    const auto sys = viewer::glanceSysImage();
    ASSERT_EQ(sys.size(), 7312u);
    const Bytes header(sys.begin(), sys.begin() + 18);
    EXPECT_EQ(le16(header, 0), 0xFFFF);
    EXPECT_EQ(le16(header, 2), 0xFFFF);
    EXPECT_EQ(le16(header, 4), 0x8000);
    for (std::size_t entry : {le16(header, 6), le16(header, 8)}) {
        EXPECT_GE(entry, 18u);
        EXPECT_LT(entry, viewer::glanceSysProgramBytes());
    }
    for (std::size_t i = 10; i < 18; ++i) {
        EXPECT_GT(header[i], 0x20);
        EXPECT_LT(header[i], 0x7F);
    }

    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.what);
        EXPECT_GT(kind.programBytes, 100u);
        EXPECT_LE(kind.programBytes, kind.image.size());
        EXPECT_TRUE(std::all_of(kind.image.begin() + static_cast<std::ptrdiff_t>(kind.programBytes),
                                kind.image.end(), [](std::uint8_t b) { return b == 0; }));
    }
}

}  // namespace
}  // namespace talven
