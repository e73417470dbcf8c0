// READ, SAVE, MERGE, INFO and CHECK played as keystrokes on the whole running program, over a
// temporary drive C holding PCX files made by talven-convert: the format list, the directory
// browser, the range selection and view mode as the user meets them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/convert.h"
#include "app/engine.h"
#include "core/system.h"
#include "scenarios/menu_screen.h"

namespace talven {
namespace {

using test::drawnSince;
using test::ScenarioDir;

constexpr std::uint16_t kEnter = 0x1C0D;
constexpr std::uint16_t kEsc = 0x011B;
constexpr std::uint16_t kF2 = 0x3C00;
constexpr std::uint16_t kF9 = 0x4300;
constexpr std::uint16_t kF10 = 0x4400;

constexpr int kPictureBytes = 8;  // 64 pels
constexpr int kPictureRows = 6;

using Rows = std::vector<std::string>;

// A picture of distinct bytes in the page's sense (a set bit is a white pel).
Rows picture(int seed) {
    Rows rows;
    for (int r = 0; r < kPictureRows; ++r) {
        std::string row;
        for (int c = 0; c < kPictureBytes; ++c)
            row.push_back(static_cast<char>(seed + 37 * r + 5 * c));
        rows.push_back(row);
    }
    return rows;
}

// Writes `rows` as a PBM (where a set bit is black) and converts it to a PCX file on drive C.
void writePcx(const ScenarioDir& dir, const std::string& name, const Rows& rows) {
    const auto pbm = dir.path() / "picture.pbm";
    {
        std::ofstream out(pbm, std::ios::binary);
        out << "P4\n" << 8 * kPictureBytes << " " << rows.size() << "\n";
        for (const std::string& row : rows) {
            for (char c : row) out.put(static_cast<char>(~c));
        }
    }
    app::ConvertOptions options;
    options.input = pbm;
    options.output = dir.path() / name;
    ASSERT_EQ(app::convertPicture(options).error, std::nullopt);
    std::filesystem::remove(pbm);
}

// The program on drive C; at its exit the top left of the page is recorded.
class FileRun : public test::ScenarioRun {
public:
    explicit FileRun(const ScenarioDir& dir) : ScenarioRun(dir) {
        engine().setBeforeExit([this](System& s) {
            PageStore& page = s.page;
            for (int r = 0; r < kPictureRows + 1; ++r) {
                page.primaryBand = static_cast<std::int16_t>(r / page.rowsPerBand());
                const std::uint8_t* band = page.mapPrimary();
                const std::uint8_t* row =
                    band + static_cast<std::size_t>(r % page.rowsPerBand()) * page.rowBytes();
                // The picture's bytes and the one after them.
                pageTop_.emplace_back(row, row + kPictureBytes + 1);
            }
            pageRows_ = s.page.pageRows;
        });
        start();
    }
    ~FileRun() {
        if (!engine().finished()) finish();
    }
    // A picked format (by its first letter) and a file name typed in the browser.
    std::size_t pickFormatAndFile(std::string_view letter, std::string_view name) {
        const std::size_t mark = type(letter);
        press(kEnter);
        press(kF9);
        type(std::string(name) + "\r");
        return mark;
    }
    bool drawn(std::size_t from, const std::string& part) const {
        return drawnSince(engine(), from, part);
    }
    // Leaves from view mode with Alt-Q.
    void finish() {
        EXPECT_EQ(quit(), 0) << engine().failure();
        EXPECT_EQ(engine().failure(), "");
    }
    // The top left of the page at exit: the picture's rows, each with the byte after it, and
    // the row below.
    const std::vector<std::string>& pageTop() const { return pageTop_; }
    int pageRows() const { return pageRows_; }

private:
    std::vector<std::string> pageTop_;
    int pageRows_ = 0;
};

// The page after a read of `rows`: the picture on black (clear bits).
std::vector<std::string> pageWith(const Rows& rows) {
    std::vector<std::string> page;
    for (const std::string& row : rows) page.push_back(row + std::string(1, '\0'));
    page.emplace_back(kPictureBytes + 1, '\0');
    return page;
}

TEST(FileCommandsRun, ReadLoadsThePcxChosenInTheListsAndViewModeShowsIt) {
    ScenarioDir dir;
    const Rows pic = picture(3);
    writePcx(dir, "PIC.PCX", pic);
    FileRun run(dir);
    run.type("F");
    std::size_t mark = run.type("R");
    EXPECT_TRUE(run.drawn(mark, "READ A FILE"));
    EXPECT_TRUE(run.drawn(mark, "Select a File Format and Press Enter"));
    mark = run.pickFormatAndFile("z", "PIC");
    EXPECT_TRUE(run.drawn(mark, "ZSOFT PC Paintbrush PCX or PCC files"));
    EXPECT_TRUE(run.drawn(mark, "Use Up and Down Arrows"));
    EXPECT_TRUE(run.drawn(mark, "Height = 0006 lines"));
    EXPECT_TRUE(run.drawn(mark, "Width = 0064 pixels"));
    EXPECT_TRUE(run.drawn(mark, test::kViewModeGreeting));
    EXPECT_FALSE(run.drawn(mark, "Error reading file header"));
    run.finish();
    EXPECT_EQ(run.pageTop(), pageWith(pic));
}

TEST(FileCommandsRun, SavedPageReadsBackAsTheSamePageAndTheHotKeysRunTheCommands) {
    ScenarioDir dir;
    const Rows pic = picture(11);
    const Rows other = picture(200);
    writePcx(dir, "PIC.PCX", pic);
    writePcx(dir, "OTHER.PCX", other);
    FileRun run(dir);
    run.press(kF10);  // view mode
    // R in view mode: READ.
    std::size_t mark = run.type("r");
    EXPECT_TRUE(run.drawn(mark, "READ A FILE"));
    run.pickFormatAndFile("z", "PIC");
    // S: SAVE of the whole page (F2 at the first corner) under a new name.
    mark = run.type("s");
    EXPECT_TRUE(run.drawn(mark, "SAVE A FILE"));
    run.type("z");
    run.press(kEnter);
    run.press(kF2);
    run.press(kF9);
    mark = run.type("SAVED\r");
    EXPECT_FALSE(run.drawn(mark, "Error"));
    ASSERT_TRUE(std::filesystem::exists(dir.path() / "SAVED.PCX"));
    // Another picture in between, then the saved page again.
    run.type("r");
    run.pickFormatAndFile("z", "OTHER");
    mark = run.type("r");
    run.pickFormatAndFile("z", "SAVED");
    // F2's whole page is a window one byte column and one row short of the page (the last
    // corner is exclusive), which is what was saved.
    EXPECT_TRUE(run.drawn(mark, "Width = 1016 pixels"));
    run.finish();
    EXPECT_EQ(run.pageTop(), pageWith(pic));
    char height[32];
    std::snprintf(height, sizeof height, "Height = %04d lines", (run.pageRows() - 1) % 10000);
    EXPECT_TRUE(run.drawn(mark, height));
}

TEST(FileCommandsRun, MergeFromViewModeAsksForARangeAndEscEndsIt) {
    ScenarioDir dir;
    FileRun run(dir);
    run.press(kF10);
    std::size_t mark = run.type("m");
    EXPECT_TRUE(run.drawn(mark, "MERGE A FILE"));
    run.type("z");
    // The range comes first, then the file name.
    mark = run.press(kEnter);
    EXPECT_TRUE(run.drawn(mark, "Move the pointer to the upper left corner"));
    EXPECT_FALSE(run.drawn(mark, "Use Up and Down Arrows"));
    mark = run.press(kEsc);
    EXPECT_FALSE(run.drawn(mark, "Use Up and Down Arrows"));
    EXPECT_TRUE(run.drawn(mark, test::kViewModeGreeting));
}

TEST(FileCommandsRun, InfoShowsThePanelAndLeavesThePageAlone) {
    ScenarioDir dir;
    writePcx(dir, "PIC.PCX", picture(5));
    FileRun run(dir);
    run.type("F");
    std::size_t mark = run.type("I");
    EXPECT_TRUE(run.drawn(mark, "GET FILE INFORMATION"));
    mark = run.pickFormatAndFile("z", "PIC");
    EXPECT_TRUE(run.drawn(mark, "File information:"));
    EXPECT_TRUE(run.drawn(mark, "Height = 0006 lines"));
    EXPECT_TRUE(run.drawn(mark, "Width = 0064 pixels"));
    EXPECT_TRUE(run.drawn(mark, "Press any key to continue"));
    EXPECT_FALSE(run.drawn(mark, test::kViewModeGreeting));
    mark = run.type(" ");
    EXPECT_TRUE(run.drawn(mark, test::kViewModeGreeting));
    run.finish();
    EXPECT_EQ(run.pageTop(), std::vector<std::string>(kPictureRows + 1, std::string(9, '\0')));
}

TEST(FileCommandsRun, CheckNamesAPcxFileAndAHeaderErrorEndsARead) {
    ScenarioDir dir;
    writePcx(dir, "PIC.PCX", picture(7));
    std::ofstream(dir.path() / "JUNK.PCX", std::ios::binary) << std::string(300, '\x0B');
    FileRun run(dir);
    run.type("F");
    run.type("C");
    // The path line edited to the file's name lists it alone; Enter picks it.
    run.press(kF9);
    run.type("PIC.PCX\r");
    std::size_t mark = run.press(kEnter);
    EXPECT_TRUE(run.drawn(mark, "Looks like a ZSOFT PC Paintbrush file"));
    // READ of a file the PCX reader refuses: the header error, then view mode after a key.
    run.type("F");
    run.type("R");
    mark = run.pickFormatAndFile("z", "JUNK");
    EXPECT_TRUE(run.drawn(mark, "Error reading file header or unsupported file type"));
    EXPECT_FALSE(run.drawn(mark, "File information:"));
    mark = run.type(" ");
    EXPECT_TRUE(run.drawn(mark, test::kViewModeGreeting));
}

TEST(FileCommandsRun, TheFormatListRemembersItsPositionPerCommand) {
    ScenarioDir dir;
    FileRun run(dir);
    // READ: ZSOFT PCX is chosen, then the browser is left with Esc.
    run.type("F");
    run.type("R");
    run.type("z");
    run.press(kEnter);
    run.press(kEsc);
    // INFO shares READ's position; SAVE and MERGE start at their first choices.
    constexpr char kPcxDescription[] = "ZSOFT PC Paintbrush PCX or PCC files";
    struct Case {
        const char* letter;
        const char* first;  // the description shown as the list opens
    };
    const Case cases[] = {
        {"I", kPcxDescription},
        {"S", "AutoCAD Binary Drawing Interchage Files"},
        {"M", "AutoCAD SLD Slide files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        run.type("F");
        const std::size_t mark = run.type(c.letter);
        EXPECT_TRUE(run.drawn(mark, c.first));
        if (c.first != kPcxDescription) {
            EXPECT_FALSE(run.drawn(mark, kPcxDescription));
        }
        run.press(kEsc);
    }
}

}  // namespace
}  // namespace talven
