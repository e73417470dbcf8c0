/*
 * Tests the list of format choices and the registry of entries behind it. Each choice carries a
 * label, a description and an index into the registry, and the tests follow that index to see that
 * the entry has the reader or writer which the offered command needs. Dispatch runs on a test
 * system because it returns an entry and a use but also leaves its layout or font slot in the
 * codec state.
 */
#include "files/format_registry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/test_system.h"

namespace talven {
namespace {

TEST(FormatList, EachCommandOffersItsChoices) {
    EXPECT_EQ(offeredChoices(FileCommand::Read).count, 48u);
    EXPECT_EQ(offeredChoices(FileCommand::Merge).count, 48u);
    EXPECT_EQ(offeredChoices(FileCommand::Info).count, 48u);
    EXPECT_EQ(offeredChoices(FileCommand::Save).count, 34u);
    for (const FormatChoice& c : unofferedFormatChoices()) {
        for (FileCommand command :
             {FileCommand::Read, FileCommand::Merge, FileCommand::Save, FileCommand::Info}) {
            EXPECT_FALSE(offeredIn(c, command)) << c.label;
        }
    }
}

TEST(FormatList, ChoicesPointAtEntriesThatCanDoWhatIsOffered) {
    std::set<std::string> labels;
    for (const FormatChoice& c : formatList()) {
        SCOPED_TRACE(std::string(c.label));
        EXPECT_LE(c.label.size(), kLabelChars);
        EXPECT_LE(c.description.size(), 74u);
        // insert reports false for a label already in the set, so a second choice with the same
        // label fails here.
        EXPECT_TRUE(labels.insert(std::string(c.label)).second) << "label twice";
        // Ends the test on a bad index, since the next line uses it to reach the entry.
        ASSERT_LT(static_cast<std::size_t>(c.formatIndex), kFormatEntries);
        const FormatEntry& e = formatEntry(c.formatIndex);
        // MOUSE stands in both lists although its entry refuses every file and has no writer.
        if (offeredIn(c, FileCommand::Read)) {
            EXPECT_NE(e.reader, ReaderKind::None);
        }
        if (offeredIn(c, FileCommand::Save) && c.label != "MOUSE") {
            EXPECT_EQ(e.writer, WriterKind::Codec);
        }
    }
}

TEST(FormatList, DispatchSelectsScreenLayoutsAndFontSlots) {
    test::TestSystem t;
    System& s = t.system();
    struct Case {
        std::size_t position;
        FormatId entry;
        ChoiceUse use;
        std::uint8_t layout;
        std::uint8_t slot;
    };
    const Case cases[] = {
        {7, FormatId::ScreenDump, ChoiceUse::ScreenDump, 0, 0},
        {15, FormatId::ScreenDump, ChoiceUse::ScreenDump, 8, 0},
        {41, FormatId::SqzFont, ChoiceUse::FontSlot, 0, 2},
        {57, FormatId::Pcx, ChoiceUse::Normal, 0, 0},
        {34, FormatId::MousePaint, ChoiceUse::Normal, 0, 0},
    };
    for (const Case& c : cases) {
        const FormatChoice& choice = formatList()[c.position];
        SCOPED_TRACE(std::string(choice.label));
        // Cleared so that nothing carries over between cases: position 15 leaves layout 8, while
        // the case after it expects 0.
        s.codec.screenLayout = s.codec.fontSlot = 0;
        const Dispatch d = dispatchChoice(s, choice);
        EXPECT_EQ(d.formatIndex, c.entry);
        EXPECT_EQ(d.use, c.use);
        EXPECT_EQ(s.codec.screenLayout, c.layout);
        EXPECT_EQ(s.codec.fontSlot, c.slot);
    }
}

TEST(FormatRegistry, ReadingEntriesFitTheHeaderBuffer) {
    for (std::size_t i = 0; i < kFormatEntries; ++i) {
        const FormatEntry& e = formatRegistry()[i];
        SCOPED_TRACE(i);
        if (e.usesHeaderBuffer()) {
            EXPECT_LE(e.headerSize, 512);
        }
        // Such an entry still needs a header function, one that returns false; the pointer is
        // checked first because the call goes through it.
        if (e.reader == ReaderKind::NotSupported) {
            test::TestSystem t;
            ASSERT_NE(e.readHeader, nullptr);
            EXPECT_FALSE(e.readHeader(t.system()));
        }
    }
    EXPECT_EQ(formatEntry(FormatId::Ascii).tag, "   ");
    EXPECT_EQ(formatEntry(FormatId::ScreenDump).tag, "BAS");
}

}  // namespace
}  // namespace talven
