#include "files/directory_list.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "core/file_access.h"
#include "core/system.h"
#include "core/tones.h"
#include "display/refresh.h"
#include "files/dir_line.h"
#include "platform/ascii.h"
#include "ui/keys.h"
#include "ui/text_output.h"

namespace talven {

namespace {

// The panel: a frame at (64, 32), so its text starts at column 80. Text line 2 (from 0) holds
// the path, lines 4 to 13 the list, drawn at column 128 over "No Matching Files".
constexpr char kPanelText[] =
    "      Use Up and Down Arrows to View Files\n"
    "         Return to Select, Esc to exit\n"
    "\n"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\n"
    "             No Matching Files\n"
    "\n\n\n\n\n\n\n\n\n\n"
    "      Free disk space: 000000K  \n"
    "Press F10 to change Disk, Directory or Filespec";
constexpr char kWriteModeLine[] = "\n      Press F9 to create a new file";
constexpr std::size_t kRuleOffset = std::string_view(kPanelText).find('\xC4');
constexpr bool ruleIsWhole() {
    const std::string_view text(kPanelText);
    const std::size_t end = text.find('\n', kRuleOffset);
    return end - kRuleOffset == 48 &&
           text.substr(kRuleOffset, 48).find_first_not_of('\xC4') == std::string_view::npos;
}
static_assert(ruleIsWhole(), "the rule is 48 horizontal line characters");
constexpr std::size_t kFreeDigitsOffset = std::string_view(kPanelText).find("000000K");
constexpr std::size_t kFreeDigits = 6;
constexpr std::uint32_t kFreeFieldModulus = 1'000'000;

constexpr int kPanelX = 64;
constexpr int kPanelY = 32;
constexpr int kPathX = 80;
constexpr int kListX = 128;
constexpr int kPathLine = 2;
constexpr int kFirstListLine = 4;
constexpr int kWindowRows = 10;
constexpr int kPathCells = 45;
constexpr int kLineCells = static_cast<int>(kDirLineBytes);
constexpr std::size_t kMaxLines = 1152;
constexpr int kMouseStepsPerMove = 8;

constexpr char kConfirmDeleteText[] = "Confirm Delete, Return=Delete, Esc=Abort";
constexpr int kConfirmX = 32;
constexpr int kConfirmY = 100;

constexpr char kBadFileNameText[] = "Bad file name, press any key to continue";
constexpr char kBadFileSpecText[] = "Bad file spec, press any key to continue";
constexpr char kErrorOpeningText[] =
    "Error opening file, Press any key to continue.\nError file = ";
constexpr std::size_t kErrorNameChars = 34;
constexpr int kMessageX = 8;
constexpr int kMessageY = 52;

constexpr std::size_t kMaxPath = kFileSpecPathBytes - 1;

// What a key of the list leads to.
enum class Step : std::uint8_t { Stay, Esc, Enter, Rebuild };

bool hasWildcard(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

// Where the name begins in a path: after its last "\" or ":".
std::size_t nameStart(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\:");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

std::string_view patternText(const BrowserState& b) {
    const auto end = std::find(b.pattern.begin(), b.pattern.end(), '\0');
    return std::string_view(b.pattern.data(), static_cast<std::size_t>(end - b.pattern.begin()));
}

void setPattern(BrowserState& b, std::string_view pattern) {
    b.pattern.fill('\0');
    std::copy_n(pattern.begin(), std::min(pattern.size(), kPatternChars), b.pattern.begin());
}

// A path of parts into fileSpec; false, with fileSpec unchanged, when it does not fit.
bool composeFileSpec(System& system, std::initializer_list<std::string_view> parts) {
    std::array<char, kFileSpecPathBytes> path{};
    std::size_t n = 0;
    for (const std::string_view part : parts) {
        if (n + part.size() > kMaxPath) return false;
        std::copy(part.begin(), part.end(), path.begin() + static_cast<std::ptrdiff_t>(n));
        n += part.size();
    }
    return setFileSpec(system, std::string_view(path.data(), n));
}

// The path split rule: a leading letter and ":" name the working drive; what follows up to the
// last "\" is the working directory (the root when there is none); the rest is the pattern,
// "*.*" when nothing follows. False, with nothing changed, when a part does not fit its field.
bool splitPath(System& system, std::string_view text) {
    char drive = 0;
    if (text.size() >= 2 && platform::isAsciiLetter(text[0]) && text[1] == ':') {
        drive = platform::asciiUpper(text[0]);
        text.remove_prefix(2);
    }
    const std::size_t last = text.rfind('\\');
    const std::string_view directory =
        last == std::string_view::npos ? std::string_view() : text.substr(0, last);
    std::string_view pattern = last == std::string_view::npos ? text : text.substr(last + 1);
    if (pattern.empty()) pattern = "*.*";
    if (directory.size() > kDirBytes - 1 || pattern.size() > kPatternChars) return false;

    FileState& files = system.files;
    if (drive != 0) files.workDrive = drive;
    files.workDir.fill('\0');
    std::copy(directory.begin(), directory.end(), files.workDir.begin());
    setPattern(system.browser, pattern);
    return true;
}

// ---- The list in ioBuffer.

std::size_t listCapacity(const System& system) {
    return std::min(kMaxLines, system.start.ioBuffer.size() / kDirLineBytes);
}

DirLine lineAt(const System& system, std::size_t i) {
    DirLine line;
    std::memcpy(line.text.data(), system.start.ioBuffer.data() + i * kDirLineBytes, kDirLineBytes);
    return line;
}

void storeLine(System& system, std::size_t i, const DirLine& line) {
    std::memcpy(system.start.ioBuffer.data() + i * kDirLineBytes, line.text.data(), kDirLineBytes);
}

// Lists what fileSpec matches, directories included, in the order the search gives them.
void buildList(System& system) {
    BrowserState& b = system.browser;
    b.count = 0;
    b.index = 0;
    b.position = 0;
    const std::size_t capacity = listCapacity(system);
    if (!findFirst(system, platform::attr::kDirectory)) return;
    do {
        if (system.files.searchRecord.name[0] == '.') continue;
        if (b.count >= capacity) break;
        storeLine(system, b.count, formatDirLine(system.files.searchRecord));
        ++b.count;
    } while (findNext(system));
}

std::uint32_t freeSpaceKB(System& system) {
    const auto space = system.machine.dos().freeSpace(system.files.workDrive);
    if (!space.ok()) return 0;
    return static_cast<std::uint32_t>((space.value.freeBytes() + 512) / 1024);
}

// ---- Drawing.

int lineY(const System& system, int line) {
    return kPanelY + (line + 1) * system.browser.lineHeight;
}

void drawPath(System& system) {
    const std::string_view path = fileSpecPath(system);
    setTextCursor(system, kPathX, lineY(system, kPathLine), kPathX);
    drawChars(system, path, std::max(kPathCells, static_cast<int>(path.size())));
}

void drawHighlight(System& system) {
    setTextCursor(system, kListX, lineY(system, kFirstListLine + system.browser.position), kListX);
    invertCells(system, kLineCells);
}

// The ten rows of the window, from line index - position, and the highlight.
void drawWindow(System& system) {
    const BrowserState& b = system.browser;
    if (b.count == 0) return;
    const int first = b.index - b.position;
    for (int row = 0; row < kWindowRows; ++row) {
        setTextCursor(system, kListX, lineY(system, kFirstListLine + row), kListX);
        const int i = first + row;
        if (i < b.count) {
            drawChars(system, lineAt(system, static_cast<std::size_t>(i)).shown(), kLineCells);
        } else {
            drawBlanks(system, kLineCells);
        }
    }
    drawHighlight(system);
}

void showPanel(System& system) {
    BrowserState& b = system.browser;
    std::array<char, sizeof kPanelText + sizeof kWriteModeLine> text{};
    std::size_t n = sizeof kPanelText - 1;
    std::copy_n(kPanelText, n, text.begin());
    std::uint32_t kb = b.freeKB % kFreeFieldModulus;
    for (std::size_t i = kFreeDigits; i > 0; --i) {
        text[kFreeDigitsOffset + i - 1] = static_cast<char>('0' + kb % 10);
        kb /= 10;
    }
    for (std::size_t i = 0; i + 1 < kFreeDigits && text[kFreeDigitsOffset + i] == '0'; ++i) {
        text[kFreeDigitsOffset + i] = ' ';
    }
    if (b.mode == BrowserMode::Write) {
        std::copy_n(kWriteModeLine, sizeof kWriteModeLine - 1, text.begin() + n);
        n += sizeof kWriteModeLine - 1;
    }
    refreshWindow(system);
    setTextCursor(system, kPanelX, kPanelY, kPanelX);
    showBox(system, std::string_view(text.data(), n));
    b.lineHeight = system.fonts.lastHeight;
    drawPath(system);
    drawWindow(system);
}

void showMessage(System& system, std::string_view text) {
    setTextCursor(system, kMessageX, kMessageY, kMessageX);
    showBox(system, text);
    readKey(system);
    system.text.leftMargin = 0;
    refreshWindow(system);
}

// ---- Moving through the list.

void moveWithin(System& system, int step) {
    drawHighlight(system);
    BrowserState& b = system.browser;
    b.index = static_cast<std::uint16_t>(b.index + step);
    b.position = static_cast<std::uint8_t>(b.position + step);
    drawHighlight(system);
}

// The window redrawn from line `index`, highlighted on its first row.
void windowFrom(System& system, int index) {
    BrowserState& b = system.browser;
    b.index = static_cast<std::uint16_t>(std::clamp(index, 0, std::max(b.count - 1, 0)));
    b.position = 0;
    drawWindow(system);
}

void moveDown(System& system) {
    const BrowserState& b = system.browser;
    if (b.index + 1 >= b.count) return;
    if (b.position + 1 < kWindowRows) {
        moveWithin(system, 1);
    } else {
        windowFrom(system, b.index + 1);
    }
}

void moveUp(System& system) {
    const BrowserState& b = system.browser;
    if (b.position > 0) {
        moveWithin(system, -1);
    } else {
        windowFrom(system, std::max(b.index - kWindowRows, 0));
    }
}

void moveEnd(System& system) {
    windowFrom(system, std::max(system.browser.count - kWindowRows, 0));
}

void pageDown(System& system) {
    const int next = system.browser.index + kWindowRows;
    if (next >= system.browser.count) {
        moveEnd(system);
    } else {
        windowFrom(system, next);
    }
}

void pageUp(System& system) {
    windowFrom(system, std::max(system.browser.index - kWindowRows, 0));
}

// ---- Keys.

// Edits the path line. Enter: the path is split and the list must be built again. Esc: the
// path is split all the same, so that a new drive or directory stays, and the browser ends.
Step editPathLine(System& system) {
    for (;;) {
        const int cells = std::max(kPathCells, static_cast<int>(fileSpecPath(system).size()));
        setTextCursor(system, kPathX, lineY(system, kPathLine), kPathX);
        const KeyEvent e =
            lineEdit(system, std::span(system.files.fileSpec).first(kMaxPath), cells);
        system.text.leftMargin = 0;
        if (e.index == key::kF1) continue;
        const bool split = splitPath(system, fileSpecPath(system));
        if (e.index == key::kEsc) {
            refreshWindow(system);
            return Step::Esc;
        }
        if (split) return Step::Rebuild;
        blop(system);
    }
}

// Enter on a directory line: the search moves into it, pattern "*.*".
bool enterDirectory(System& system, std::string_view name) {
    const std::string_view path = fileSpecPath(system);
    const std::size_t cut = path.rfind('\\');
    const std::string_view prefix =
        cut == std::string_view::npos ? path.substr(0, nameStart(path)) : path.substr(0, cut + 1);
    // `name` is a copy of the line; the prefix is a view of fileSpec, so compose into a copy.
    std::array<char, kFileSpecPathBytes> head{};
    std::copy(prefix.begin(), prefix.end(), head.begin());
    if (!composeFileSpec(system, {std::string_view(head.data(), prefix.size()), name, "\\*.*"})) {
        return false;
    }
    return splitPath(system, fileSpecPath(system));
}

Step deleteHighlighted(System& system) {
    const DirLine line = lineAt(system, system.browser.index);
    if (line.isDirectory()) return Step::Stay;
    setTextCursor(system, kConfirmX, kConfirmY, kConfirmX);
    showBox(system, kConfirmDeleteText);
    system.text.leftMargin = 0;
    for (;;) {
        const KeyEvent e = readKey(system);
        if (e.index == key::kEnter) break;
        if (e.index == key::kEsc) {
            system.browser.index = 0;
            system.browser.position = 0;
            showPanel(system);
            return Step::Stay;
        }
    }
    // A delete that fails says nothing; the list built again still shows the file.
    if (setFullPath(system, line.name())) system.machine.dos().remove(fileSpecPath(system));
    return Step::Rebuild;
}

// Read mode, a typed name that matched nothing: whether it has no extension and a file of that
// name with the caller's extension exists. fileSpec keeps the name as typed.
bool existsWithExtension(System& system) {
    const BrowserState& b = system.browser;
    const std::string_view name = patternText(b);
    const std::string_view extension(b.extension.data());
    if (extension.empty() || name.find('.') != std::string_view::npos) return false;
    std::array<char, kFileSpecPathBytes> typed{};
    const std::string_view path = fileSpecPath(system);
    std::copy(path.begin(), path.end(), typed.begin());
    const std::string_view typedPath(typed.data(), path.size());
    const bool found = composeFileSpec(system, {typedPath, ".", extension}) && findFirst(system, 0);
    setFileSpec(system, typedPath);
    return found;
}

Step browseList(System& system) {
    BrowserState& b = system.browser;
    b.mouseSteps = 0;
    for (;;) {
        bool fromMouse = false;
        const KeyEvent e = readKeyWithSource(system, fromMouse);
        if (fromMouse && (e.index == key::kUp || e.index == key::kDown)) {
            if (++b.mouseSteps < kMouseStepsPerMove) continue;
            b.mouseSteps = 0;
        }
        Step step = Step::Stay;
        switch (e.index) {
            case key::kDown:
                moveDown(system);
                break;
            case key::kUp:
                moveUp(system);
                break;
            case key::kPgDn:
                pageDown(system);
                break;
            case key::kPgUp:
                pageUp(system);
                break;
            case key::kHome:
                windowFrom(system, 0);
                break;
            case key::kEnd:
                moveEnd(system);
                break;
            case key::kEnter: {
                const DirLine line = lineAt(system, b.index);
                const bool done = line.isDirectory() ? enterDirectory(system, line.name())
                                                     : setFullPath(system, line.name());
                if (!done) {
                    blop(system);  // the path would not fit
                } else {
                    step = line.isDirectory() ? Step::Rebuild : Step::Enter;
                }
                break;
            }
            case key::kEsc:
                refreshWindow(system);
                step = Step::Esc;
                break;
            case key::kF10:
                step = editPathLine(system);
                break;
            case key::kF9: {
                const std::string_view path = fileSpecPath(system);
                setFileSpec(system, path.substr(0, nameStart(path)));
                step = editPathLine(system);
                break;
            }
            default:
                if (e.character() == '/') {
                    step = editPathLine(system);
                } else if (e.scan() == scancode::kDelete && e.character() != '.') {
                    step = deleteHighlighted(system);
                }
                break;
        }
        if (step != Step::Stay) return step;
    }
}

}  // namespace

BrowserExit dirBrowser(System& system, std::string_view pattern, BrowserMode mode) {
    BrowserState& b = system.browser;
    b.mode = mode;
    setPattern(b, pattern);
    // The extension of the caller's pattern, when it names one ("PC?" of "*.PC?", not "*").
    b.extension.fill('\0');
    if (const std::size_t dot = pattern.rfind('.'); dot != std::string_view::npos) {
        const std::string_view extension = pattern.substr(dot + 1);
        if (!extension.empty() && extension.size() < b.extension.size() &&
            extension.find('*') == std::string_view::npos) {
            std::copy(extension.begin(), extension.end(), b.extension.begin());
        }
    }
    for (;;) {
        if (!setFullPath(system, patternText(b))) {
            // Only a start-up directory deeper than fileSpec holds with the pattern gets here;
            // the browser starts again from the drive's root.
            showMessage(system, kBadFileSpecText);
            system.files.workDir.fill('\0');
            continue;
        }
        buildList(system);
        Step step = Step::Rebuild;
        if (b.count == 0 && !hasWildcard(patternText(b))) {
            // A plain name that does not exist: a new file, or back to the path line; in read
            // mode a name without extension that exists with the caller's one is returned as
            // typed, for name entry to add the extension.
            if (mode == BrowserMode::Write || existsWithExtension(system)) {
                return BrowserExit::Enter;
            }
            step = editPathLine(system);
        } else {
            b.freeKB = freeSpaceKB(system);
            showPanel(system);
            step = b.count == 0 ? editPathLine(system) : browseList(system);
        }
        if (step == Step::Esc) return BrowserExit::Esc;
        if (step == Step::Enter) return BrowserExit::Enter;
    }
}

bool pickFileName(System& system, std::string_view tag, BrowserMode mode) {
    tag = tag.substr(0, 3);
    std::array<char, 6> pattern{'*', '.'};
    std::copy(tag.begin(), tag.end(), pattern.begin() + 2);
    const bool tagEndsInX = !tag.empty() && platform::asciiUpper(tag.back()) == 'X';
    if (mode == BrowserMode::Read && tagEndsInX) pattern[1 + tag.size()] = '?';

    for (;;) {
        if (dirBrowser(system, std::string_view(pattern.data(), 2 + tag.size()), mode) ==
            BrowserExit::Esc) {
            return false;
        }
        std::string_view path = fileSpecPath(system);
        const std::string_view name = path.substr(nameStart(path));
        if (name.empty()) {
            showMessage(system, kBadFileNameText);
            continue;
        }
        bool appendedX = false;
        if (name.find('.') == std::string_view::npos) {
            std::array<char, kFileSpecPathBytes> head{};
            std::copy(path.begin(), path.end(), head.begin());
            if (!composeFileSpec(system, {std::string_view(head.data(), path.size()), ".", tag})) {
                showMessage(system, kBadFileNameText);
                continue;
            }
            appendedX = mode == BrowserMode::Read && tagEndsInX;
        }

        bool opened = false;
        if (mode == BrowserMode::Write) {
            opened = createFileForSave(system);
        } else {
            opened = openFile(system);
            if (!opened && appendedX) {
                // A PCX name typed without extension is tried as a PCC file next.
                path = fileSpecPath(system);
                system.files.fileSpec[path.size() - 1] = 'C';
                opened = openFile(system);
            }
        }
        if (opened) return true;

        const std::string_view failed = fileSpecPath(system);
        std::array<char, sizeof kErrorOpeningText + kErrorNameChars> text{};
        std::copy_n(kErrorOpeningText, sizeof kErrorOpeningText - 1, text.begin());
        const std::size_t shown = std::min(failed.size(), kErrorNameChars);
        std::copy_n(failed.begin(), shown, text.begin() + sizeof kErrorOpeningText - 1);
        showMessage(system, std::string_view(text.data(), sizeof kErrorOpeningText - 1 + shown));
    }
}

void listCommand(System& system) {
    if (dirBrowser(system, "*.*", BrowserMode::Read) == BrowserExit::Enter) refreshWindow(system);
}

}  // namespace talven
