// The codecs as the registry holds them: what a SAVE choice writes, the matching READ choice
// reads back, each through the entry the format list dispatches the choice to.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "codecs/codec_runs.h"
#include "files/format_registry.h"

namespace talven {
namespace {

// The label has to match exactly, including case and spaces. An unknown label is recorded as a
// failure that names it.
const FormatChoice& choiceLabelled(std::string_view label) {
    const auto list = formatList();
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const FormatChoice& c) { return c.label == label; });
    EXPECT_NE(it, list.end()) << label;
    return *it;
}

TEST(FormatRegistration, EverySaveChoiceReadsBackThroughItsReadChoice) {
    struct Case {
        const char* saveLabel;
        const char* readLabel;
    };
    // Two labels are needed because some writers share a reader: both MAC choices come back
    // through "MAC", and both TIFF choices through "TIFF".
    const Case cases[] = {
        {"ZSOFT PCX", "ZSOFT PCX"}, {"MSP", "MSP"},        {"EFS", "EFS"},
        {"WIPS", "WIPS"},           {"GEM", "GEM"},        {"SQZ", "SQZ"},
        {"MAC Head", "MAC"},        {"MAC NoHead", "MAC"}, {"TIFF UNCOMP", "TIFF"},
        {"TIFF PACK", "TIFF"},
    };
    // The width counts bytes, not pels, so a row is 8 bytes or 64 pels wide.
    constexpr int kWidth = 8;
    constexpr int kRows = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saveLabel);
        test::CodecBench bench;
        System& s = bench.system();
        const FormatChoice& save = choiceLabelled(c.saveLabel);
        const FormatChoice& read = choiceLabelled(c.readLabel);
        ASSERT_TRUE(offeredIn(save, FileCommand::Save));
        ASSERT_TRUE(offeredIn(read, FileCommand::Read));

        bench.fillPage(0);
        for (int r = 0; r < kRows; ++r) {
            // The second argument runs from 0 for row 0 to 200 for row 5, so a row that lands in
            // the wrong place shows in the comparison.
            bench.setPageRow(r, test::streamBytes(kWidth, static_cast<std::size_t>(r) * 40));
        }
        // Dispatching can also set codec state in the system, so the SAVE choice is dispatched
        // just before the save and the READ choice just before the read.
        const FormatEntry& writer = formatEntry(dispatchChoice(s, save).formatIndex);
        ASSERT_TRUE(test::saveRange(bench, writer, "OUT." + std::string(writer.tag),
                                    test::rangeOf(0, 0, kWidth, kRows)));

        // A reader that placed nothing would leave the page blank.
        bench.fillPage(0);
        const FormatEntry& reader = formatEntry(dispatchChoice(s, read).formatIndex);
        // The name keeps the writer's tag here too, since the reader may be a different entry with
        // a different tag.
        ASSERT_TRUE(test::readWhole(bench, reader, "OUT." + std::string(writer.tag)));
        for (int r = 0; r < kRows; ++r) {
            EXPECT_EQ(test::rowStart(bench, r, kWidth),
                      test::streamBytes(kWidth, static_cast<std::size_t>(r) * 40))
                << "row " << r;
        }
    }
}

}  // namespace
}  // namespace talven
