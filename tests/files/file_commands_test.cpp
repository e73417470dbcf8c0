/*
 * Runs the READ, INFO, MERGE and SAVE commands from start to end against a simulated machine and
 * checks what they leave on the page, on the disk, on the screen and in the speaker. CommandRun
 * stands in for the format list, the name entry and the range selection, while panels and
 * questions are answered by keys queued beforehand, so a test must queue its keys in the order the
 * command reads them, before calling it. How a command ends is part of each result: AbortToView
 * once a file has been taken up, EndCommand where the command stops short, and a plain return from
 * a save that ran or was cancelled.
 */
#include "files/file_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codecs/codec_bench.h"
#include "codecs/contract/transfer_window.h"
#include "core/file_access.h"
#include "core/unwinds.h"
#include "ui/keys.h"
#include "ui/tone_sequence.h"

namespace talven {
namespace {

using test::Bytes;

// The index in the whole format list, which is the answer pickFormat has to give. The label must
// match an entry exactly: one that is not there gives the list's size, one past the last valid
// index.
std::size_t positionOf(std::string_view label) {
    const auto list = formatList();
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const FormatChoice& c) { return c.label == label; });
    return static_cast<std::size_t>(it - list.begin());
}

// A one-plane PCX file, `width` bytes by `rows`, each row's bytes telling row and column.
Bytes pcxFile(int width, int rows) {
    // The 128-byte PCX header stays zero except for the fields set below; the row data follows it
    // directly.
    Bytes f(128, 0);
    f[0] = 10;
    f[1] = 5;
    f[2] = 1;
    f[3] = 1;
    // The header holds the last column and row, not the counts, low byte first. For 80 bytes by
    // 480 rows that is 639 (7Fh, 02h) and 479 (DFh, 01h).
    f[8] = static_cast<std::uint8_t>((8 * width - 1) & 0xFF);
    f[9] = static_cast<std::uint8_t>((8 * width - 1) >> 8);
    f[10] = static_cast<std::uint8_t>((rows - 1) & 0xFF);
    f[11] = static_cast<std::uint8_t>((rows - 1) >> 8);
    f[65] = 1;
    // One plane, and the bytes per row in the low byte alone: byte 67 stays zero, so `width` must
    // not go past 255.
    f[66] = static_cast<std::uint8_t>(width);
    for (int r = 0; r < rows; ++r) {
        // Row r takes its bytes from position r * 1000 of the test stream, so a test can work out
        // any row by itself: row 2 starts at 2000.
        for (std::uint8_t b : test::streamBytes(static_cast<std::size_t>(width),
                                                static_cast<std::size_t>(r) * 1000)) {
            // In PCX data a byte with both top bits set is a run count. A pel byte from C0h up
            // must therefore go out as a run of one, C1h and then the byte; written bare it would
            // be taken for a count and shift all that follows.
            if (b >= 0xC0) f.push_back(0xC1);
            f.push_back(b);
        }
    }
    return f;
}

// The file commands with their screens played by the test.
struct CommandRun {
    test::CodecBench bench;
    std::vector<std::string> shown;
    // These three are the answers the test gives. An empty label or name plays Esc at that screen,
    // and so does a range left unset, which is how each run starts. The defaults pick a PCX file,
    // so a test sets just what differs.
    std::string label = "ZSOFT PCX";
    std::string name = "PIC.PCX";
    std::optional<RangeCorners> range;
    // What the command asked for, in order: the command each format list was opened for, and the
    // tag passed to each name entry. The tag comes from the command, so checking it shows which
    // extension it chose for the format.
    std::vector<FileCommand> listsShown;
    std::vector<std::string> tagsAsked;
    FileCommandSeams seams;

    // The callbacks hold `this`, so a run has to stay where it was built; each test keeps it as a
    // local and changes the fields, which are read when the command calls.
    CommandRun() {
        bench.test().machine().setScreenTextTrace(
            [this](int, int, std::span<const std::uint8_t> text) {
                shown.emplace_back(text.begin(), text.end());
            });
        seams.pickFormat = [this](System&, FileCommand c) -> std::optional<std::size_t> {
            listsShown.push_back(c);
            if (label.empty()) return std::nullopt;
            return positionOf(label);
        };
        // Does the file work of the name entry as well as giving the name: a save creates its file
        // here, other modes open one. With an old file of that name, createFileForSave reads a key
        // for its question, so that "y" must be first in the queue.
        seams.pickFileName = [this](System& s, std::string_view tag, BrowserMode mode) {
            tagsAsked.emplace_back(tag);
            if (name.empty()) return false;
            setFileSpec(s, "C:\\" + name);
            return mode == BrowserMode::Write ? createFileForSave(s) : openFile(s);
        };
        seams.selectRange = [this](System&) { return range; };
    }
    System& system() { return bench.system(); }
    void press(std::uint16_t code) { bench.test().machine().keyboard().push(code); }
    // Looks within one traced piece of text at a time; a phrase drawn in two pieces would not be
    // found.
    bool shows(const std::string& text) const {
        return std::any_of(shown.begin(), shown.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }
};

// The page starts as A5h so that erased bytes can be told from untouched ones: zero right of the
// picture (byte 80) and below it (row 480) shows the erase. No key is queued, as a good read shows
// its geometry without waiting.
TEST(ReadCommand, ErasesThePageLoadsThePictureAndGoesToViewMode) {
    CommandRun run;
    run.bench.fillPage(0xA5);
    run.bench.writeFile("PIC.PCX", pcxFile(80, 480));
    EXPECT_THROW(readCommand(run.system(), run.seams), AbortToView);
    EXPECT_EQ(run.system().files.currentFile, 0);
    EXPECT_EQ(run.tagsAsked, std::vector<std::string>{"PCX"});
    EXPECT_TRUE(run.shows("Height = 0480 lines"));
    EXPECT_TRUE(run.shows("Width = 0640 pixels"));
    EXPECT_FALSE(run.shows("Press any key"));
    for (int r : {0, 1, 479}) {
        const Bytes row = run.bench.pageRow(r);
        const Bytes want = test::streamBytes(80, static_cast<std::size_t>(r) * 1000);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), row.begin())) << "row " << r;
        EXPECT_EQ(row[80], 0) << "row " << r;
    }
    EXPECT_EQ(run.bench.pageRow(480)[0], 0);
}

// A picture that may not be written (mode 444, a CD, another user's file) reads as any other.
TEST(ReadCommand, ReadsAReadOnlyPicture) {
    CommandRun run;
    run.bench.writeFile("PIC.PCX", pcxFile(10, 3));
    // With no write permission on the host file, an open that asked for writing as well would fail
    // for an ordinary user, so this holds the command to opening for reading.
    std::filesystem::permissions(run.bench.hostPath("PIC.PCX"),
                                 std::filesystem::perms::owner_read |
                                     std::filesystem::perms::group_read |
                                     std::filesystem::perms::others_read);
    EXPECT_THROW(readCommand(run.system(), run.seams), AbortToView);
    EXPECT_TRUE(run.shows("Height = 0003 lines"));
    const Bytes want = test::streamBytes(10, 2000);
    const Bytes row = run.bench.pageRow(2);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), row.begin()));
}

// The first byte is 0Bh where PCX has 0Ah, so the header is refused. By then the page is already
// erased: the zero in row 0 fixes that order, and currentFile 0 shows that the file is closed on
// this path too.
TEST(ReadCommand, AMalformedFileGivesTheHeaderErrorAfterTheErase) {
    CommandRun run;
    run.bench.fillPage(0xA5);
    run.bench.writeFile("PIC.PCX", Bytes(300, 0x0B));
    run.press(0x1C0D);
    EXPECT_THROW(readCommand(run.system(), run.seams), AbortToView);
    EXPECT_TRUE(run.shows(kHeaderErrorText));
    EXPECT_FALSE(run.bench.test().machine().keyboard().peekKey());  // the key was read
    EXPECT_EQ(run.bench.pageRow(0)[0], 0);
    EXPECT_EQ(run.system().files.currentFile, 0);
}

// The list offers the format and a name is asked for, yet the read ends in the header error panel,
// whose key is the one queued here.
TEST(ReadCommand, MouseIsOfferedButRefused) {
    CommandRun run;
    run.label = "MOUSE";
    run.name = "M.PIC";
    run.bench.writeFile("M.PIC", Bytes(200, 0));
    run.press(0x1C0D);
    EXPECT_THROW(readCommand(run.system(), run.seams), AbortToView);
    EXPECT_EQ(run.tagsAsked, std::vector<std::string>{"PIC"});
    EXPECT_TRUE(run.shows(kHeaderErrorText));
}

TEST(ReadCommand, EndsQuietlyWhereAChoiceCannotGoOn) {
    struct Case {
        const char* what;
        std::string label;
        std::string name;
    };
    // No case writes a file, as none gets as far as reading one. Byte A5h in row 0 shows that all
    // three end before the erase, unlike a bad header, which is found after it.
    const Case cases[] = {
        {"Esc in the format list", "", "PIC.PCX"},
        {"Esc in the name entry", "ZSOFT PCX", ""},
        {"a format whose reader is not there yet", "MSP", "PIC.PCX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandRun run;
        run.bench.fillPage(0xA5);
        run.label = c.label;
        run.name = c.name;
        EXPECT_THROW(readCommand(run.system(), run.seams), EndCommand);
        EXPECT_EQ(run.bench.pageRow(0)[0], 0xA5);
        EXPECT_EQ(run.system().files.currentFile, 0);
    }
}

TEST(InfoCommand, ShowsTheGeometryAndWaitsForAKeyWithoutTouchingThePage) {
    CommandRun run;
    run.bench.fillPage(0xA5);
    run.bench.writeFile("PIC.PCX", pcxFile(80, 480));
    run.press(0x3920);
    EXPECT_THROW(infoCommand(run.system(), run.seams), AbortToView);
    EXPECT_EQ(run.listsShown, std::vector<FileCommand>{FileCommand::Info});
    EXPECT_TRUE(run.shows("File information:"));
    EXPECT_TRUE(run.shows("Height = 0480 lines"));
    EXPECT_TRUE(run.shows("Width = 0640 pixels"));
    EXPECT_TRUE(run.shows("Press any key to continue"));
    EXPECT_FALSE(run.bench.test().machine().keyboard().peekKey());
    EXPECT_EQ(run.bench.pageRow(0)[0], 0xA5);
}

TEST(InfoCommand, AReaderOfTheHeaderAloneSaysSoUnderTheGeometry) {
    CommandRun run;
    run.label = "HALO PIC";
    run.name = "PIC.PIC";
    // Apart from the two signature bytes and byte 6 the file is zeros, and it has no picture data,
    // so the size and the screen name shown must come from the header.
    Bytes halo(16, 0);
    halo[0] = 'A';
    halo[1] = 'H';
    halo[6] = 0x07;
    run.bench.writeFile("PIC.PIC", halo);
    run.press(0x3920);
    EXPECT_THROW(infoCommand(run.system(), run.seams), AbortToView);
    EXPECT_TRUE(run.shows("Height = 0348 lines"));
    EXPECT_TRUE(run.shows("Width = 0720 pixels"));
    EXPECT_TRUE(run.shows("Dr. Halo PIC, Hercules 720 x 348 screen"));
    EXPECT_TRUE(run.shows("Picture data is not decoded"));
    EXPECT_TRUE(run.shows("Press any key to continue"));
}

TEST(MergeCommand, PlacesIntoTheRangeWithoutErasing) {
    CommandRun run;
    run.bench.fillPage(0xA5);
    run.bench.writeFile("PIC.PCX", pcxFile(100, 50));
    // Corners the other way round: bytes 10 … 89 (80 wide), rows 20 … 29.
    run.range = RangeCorners{90, 0, 30, 10, 0, 20};
    EXPECT_THROW(mergeCommand(run.system(), run.seams), AbortToView);
    // Goes one row past the range at both ends, so that a row too many shows. The picture is 100
    // bytes by 50 rows and is cut to the range's 80 by 10: page row 20 gets picture row 0 and row
    // 29 gets picture row 9. Bytes 9 and 90 guard the sides.
    for (int r = 19; r <= 30; ++r) {
        const Bytes row = run.bench.pageRow(r);
        if (r < 20 || r >= 30) {
            EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](auto b) { return b == 0xA5; }))
                << "row " << r;
            continue;
        }
        const Bytes want = test::streamBytes(80, static_cast<std::size_t>(r - 20) * 1000);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), row.begin() + 10)) << "row " << r;
        EXPECT_EQ(row[9], 0xA5);
        EXPECT_EQ(row[90], 0xA5);
    }
}

// The range is left unset, which plays Esc. No tag was asked for, so the range comes before the
// file name and nothing has been opened yet.
TEST(MergeCommand, EscAtTheRangeEndsTheCommand) {
    CommandRun run;
    run.bench.writeFile("PIC.PCX", pcxFile(10, 10));
    EXPECT_THROW(mergeCommand(run.system(), run.seams), EndCommand);
    EXPECT_TRUE(run.tagsAsked.empty());
}

TEST(SaveCommand, WritesTheRangeAndReturnsToTheMenu) {
    CommandRun run;
    // The page byte at row r, column c is stream position r * 128 + c. The range starts at row 2,
    // byte 4, so row 0 of the saved picture must begin at 2 * 128 + 4 = 260.
    for (int r = 0; r < 10; ++r) run.bench.setPageRow(r, test::streamBytes(128, r * 128));
    run.range = RangeCorners{4, 0, 2, 24, 0, 5};  // 20 bytes by 3 rows
    run.name = "OUT.PCX";
    saveCommand(run.system(), run.seams);
    EXPECT_EQ(run.system().files.currentFile, 0);
    EXPECT_EQ(run.listsShown, std::vector<FileCommand>{FileCommand::Save});

    // Read it back into a cleared page: exactly 3 rows of 20 bytes.
    run.bench.fillPage(0xA5);
    run.name = "OUT.PCX";
    EXPECT_THROW(readCommand(run.system(), run.seams), AbortToView);
    EXPECT_TRUE(run.shows("Height = 0003 lines"));
    EXPECT_TRUE(run.shows("Width = 0160 pixels"));
    for (int r = 0; r < 3; ++r) {
        const Bytes want = test::streamBytes(20, static_cast<std::size_t>(r + 2) * 128 + 4);
        const Bytes row = run.bench.pageRow(r);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), row.begin())) << "row " << r;
    }
    // Row 3 was A5h before the read; zero here means the erase reached it and the file held no
    // fourth row.
    EXPECT_EQ(run.bench.pageRow(3)[0], 0);
}

TEST(SaveCommand, AFormatWithoutWriterLeavesNoFile) {
    // Every other format the list offers for SAVE has its writer now.
    for (const char* label : {"MOUSE"}) {
        SCOPED_TRACE(label);
        CommandRun run;
        run.label = label;
        run.name = "NONE.DAT";
        run.range = RangeCorners{0, 0, 0, 10, 0, 10};
        EXPECT_THROW(saveCommand(run.system(), run.seams), EndCommand);
        EXPECT_FALSE(std::filesystem::exists(run.bench.hostPath("NONE.DAT")));
        EXPECT_EQ(run.system().files.currentFile, 0);
    }
}

// How a save that does not run to its end leaves the disk: over an old file, the old file
// stays and the temporary goes; a new file keeps what was written. A failure is told with four
// blops, an Esc is not.
TEST(SaveCommand, AFailedOrStoppedSaveNeverReplacesTheOldFile) {
    enum class Stop : std::uint8_t { DiskFull, Esc };
    struct Case {
        const char* name;
        Stop stop;
        bool oldFile;
        const char* tones;
    };
    const Case cases[] = {
        {"disk full over an old file", Stop::DiskFull, true, "blop blop blop blop"},
        {"Esc over an old file", Stop::Esc, true, ""},
        {"disk full, no old file", Stop::DiskFull, false, "blop blop blop blop"},
    };
    const Bytes old = pcxFile(4, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRun run;
        // Fills 400 rows and saves 127 bytes of each, 50,800 bytes of page data, so that the stop
        // comes while the save is under way.
        for (int r = 0; r < 400; ++r) run.bench.setPageRow(r, test::streamBytes(128, r * 7));
        run.range = RangeCorners{0, 0, 0, 127, 0, 399};
        run.name = "OUT.PCX";
        // The question about writing over is asked just when the file exists. Its "y" goes in
        // ahead of the Esc below, because the keys are read in the order they were queued.
        if (c.oldFile) {
            run.bench.writeFile("OUT.PCX", old);
            run.press(0x1579);  // "y": write over it
        }
        if (c.stop == Stop::DiskFull) {
            run.system().machine.dos().injectFault('C', platform::InjectedFault::DiskFull, 1000);
        } else {
            run.press(keycode::kEsc);
        }
        // Takes out the tones heard so far, so that the comparison at the end holds the save's
        // own.
        run.bench.test().machine().speaker().takeEvents();
        saveCommand(run.system(), run.seams);
        run.system().machine.dos().injectFault('C', platform::InjectedFault::DiskFull, 0);

        EXPECT_EQ(run.system().files.currentFile, 0);
        EXPECT_FALSE(run.system().files.save.active);
        EXPECT_FALSE(std::filesystem::exists(run.bench.hostPath("TALVEN.$$$")));
        if (c.oldFile) {
            EXPECT_EQ(run.bench.readFile("OUT.PCX"), old);
        } else {
            EXPECT_TRUE(std::filesystem::exists(run.bench.hostPath("OUT.PCX")));
        }
        EXPECT_EQ(test::toneSequence(run.bench.test().machine().speaker().takeEvents()), c.tones);
    }
}

// HP LETTER asks for its character before it writes anything: a key answers, Esc cancels with
// the disk as it was (an old file kept, a new one not left behind) and no failure blops.
TEST(SaveCommand, HpLetterAsksForItsCharacterBeforeWriting) {
    struct Case {
        const char* what;
        std::uint16_t key;
        bool oldFile;
    };
    const Case cases[] = {
        {"A answers", 0x1E41, false},
        {"A answers over an old file", 0x1E41, true},
        {"Esc over an old file", keycode::kEsc, true},
        {"Esc, no old file", keycode::kEsc, false},
    };
    const Bytes old = {1, 2, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandRun run;
        for (int r = 0; r < 20; ++r) run.bench.setPageRow(r, test::streamBytes(128, r * 128));
        run.label = "HP LETTER";
        run.name = "A.SFL";
        run.range = RangeCorners{0, 0, 0, 2, 0, 20};
        if (c.oldFile) {
            run.bench.writeFile("A.SFL", old);
            run.press(0x1579);  // "y": write over it
        }
        // Queued after the "y", if there is one. Without an old file no question comes first, and
        // this key is the answer to the letter prompt.
        run.press(c.key);
        run.bench.test().machine().speaker().takeEvents();
        saveCommand(run.system(), run.seams);

        EXPECT_TRUE(run.shows("Enter the letter that this image represents:"));
        EXPECT_EQ(run.tagsAsked, std::vector<std::string>{"SFL"});
        EXPECT_FALSE(run.system().files.save.active);
        EXPECT_FALSE(std::filesystem::exists(run.bench.hostPath("TALVEN.$$$")));
        EXPECT_EQ(test::toneSequence(run.bench.test().machine().speaker().takeEvents()), "");
        // Three outcomes: Esc with an old file keeps its bytes, Esc without one leaves no file,
        // and a letter gives the finished file, whether or not it replaced an old one.
        const bool esc = c.key == keycode::kEsc;
        if (esc && c.oldFile) {
            EXPECT_EQ(run.bench.readFile("A.SFL"), old);
        } else if (esc) {
            EXPECT_FALSE(std::filesystem::exists(run.bench.hostPath("A.SFL")));
        } else {
            const Bytes file = run.bench.readFile("A.SFL");
            // The range is 2 bytes by 20 rows, 40 bytes of pels. Before them come the 15 bytes of
            // the two escape sequences and a 16-byte descriptor, 31 in all. In the sequences 065
            // is the code of "A" and 0056 counts descriptor and pels, 16 + 40.
            ASSERT_EQ(file.size(), 31u + 40u);
            EXPECT_EQ(std::string(file.begin(), file.begin() + 15), "\x1b*c065E\x1b(s0056W");
        }
    }
}

// A range the letter's four-digit fields cannot count is refused with a panel, before the
// question and before anything is written.
TEST(SaveCommand, HpLetterRefusesARangeItCannotCount) {
    for (const bool oldFile : {false, true}) {
        SCOPED_TRACE(oldFile ? "over an old file" : "no old file");
        CommandRun run;
        run.label = "HP LETTER";
        run.name = "BIG.SFL";
        // The count would be 10,016, and four digits end at 9999.
        run.range = RangeCorners{0, 0, 0, 100, 0, 100};  // 16 + 10,000 bytes
        const Bytes old = {9, 9};
        if (oldFile) {
            run.bench.writeFile("BIG.SFL", old);
            run.press(0x1579);
        }
        run.press(0x1C0D);  // the key after the panel
        run.bench.test().machine().speaker().takeEvents();
        saveCommand(run.system(), run.seams);

        EXPECT_TRUE(run.shows("This range is too large for an HP soft font letter:"));
        EXPECT_TRUE(run.shows("Press any key to continue"));
        EXPECT_FALSE(run.shows("Enter the letter"));
        EXPECT_EQ(test::toneSequence(run.bench.test().machine().speaker().takeEvents()), "blop");
        // Both the "y" and the panel's key have been read, so no stray key is left to answer a
        // later screen.
        EXPECT_EQ(run.system().machine.keyboard().waiting(), 0u);
        if (oldFile) {
            EXPECT_EQ(run.bench.readFile("BIG.SFL"), old);
        } else {
            EXPECT_FALSE(std::filesystem::exists(run.bench.hostPath("BIG.SFL")));
        }
        EXPECT_FALSE(std::filesystem::exists(run.bench.hostPath("TALVEN.$$$")));
    }
}

TEST(InfoPanel, ShowsFourDigitsOfEachNumber) {
    EXPECT_EQ(infoPanelText(480, 80, false),
              "File information:\nHeight = 0480 lines\nWidth = 0640 pixels");
    // The width is given in bytes and shown in pels, and each number keeps its last four digits:
    // 12345 lines show as 2345, and 1250 bytes are 10,000 pels, shown as 0000. The last argument
    // adds the line about the key.
    EXPECT_EQ(infoPanelText(12345, 1250, true),
              "File information:\nHeight = 2345 lines\nWidth = 0000 pixels\n"
              "Press any key to continue");
}

}  // namespace
}  // namespace talven
