#include "files/file_commands.h"

#include <string>
#include <utility>

#include "codecs/contract/transfer_steps.h"
#include "core/file_access.h"
#include "core/progress_mark.h"
#include "core/system.h"
#include "core/tones.h"
#include "core/unwinds.h"
#include "display/refresh.h"
#include "draw/range.h"
#include "files/directory_list.h"
#include "files/format_list.h"
#include "files/header_check.h"
#include "ui/keys.h"
#include "ui/text_output.h"

namespace talven {

namespace {

void programLoadedPalette(System& system) {
    if (std::exchange(system.codec.paletteLoaded, false))
        system.machine.video().setAllPaletteRegisters(system.codec.palette);
}

constexpr int kInfoX = 80;
constexpr int kInfoY = 16;
// A save that could not be completed says so as KEEP does.
constexpr int kSaveFailureBlops = 4;
constexpr int kErrorX = 8;
constexpr int kErrorY = 52;
// Where the panel's two numbers go: after "Height = " and after "Width = ".
constexpr std::size_t kHeightDigits = 27;
constexpr std::size_t kWidthDigits = 46;
// Ties the two positions to the panel text, so that rewording it stops the build instead of
// putting digits over letters.
static_assert(kInfoPanelText[kHeightDigits - 2] == '=' && kInfoPanelText[kHeightDigits] == '0' &&
              kInfoPanelText[kWidthDigits - 2] == '=' && kInfoPanelText[kWidthDigits + 3] == '0');

void putDigits(std::string& text, std::size_t at, std::uint32_t value) {
    value %= 10000;
    // Fills four places from the right, so 480 becomes "0480"; of 12,345 only "2345" is left. The
    // text keeps its length, which keeps the second position valid.
    for (std::size_t i = 4; i-- > 0;) {
        text[at + i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

// The format list; Esc redraws and ends the command.
const FormatChoice& chooseFormat(System& system, const FileCommandSeams& seams,
                                 FileCommand command) {
    const std::optional<std::size_t> position = seams.pickFormat(system, command);
    // A position past the end of the list is treated like Esc, so the index below is always in
    // range.
    if (!position || *position >= kFormatChoices) {
        refreshWindow(system);
        endCommand();
    }
    return formatList()[*position];
}

// The common end of the reading commands once a file is open; it closes the file before leaving
// because abortToView does not return.
[[noreturn]] void closeAndView(System& system) {
    closeFile(system);
    refreshWindow(system);
    abortToView();
}

// The file being saved is still empty.
bool nothingWritten(System& system) {
    const std::optional<std::uint32_t> at = seek(system, 0, platform::SeekOrigin::Current);
    return at && *at == 0;
}

[[noreturn]] void headerError(System& system) {
    setTextCursor(system, kErrorX, kErrorY, kErrorX);
    showBox(system, kHeaderErrorText);
    // Waits for a key so that the message can be read before closeAndView redraws over it.
    readKey(system);
    closeAndView(system);
}

void showInformation(System& system, bool askKey) {
    setTextCursor(system, kInfoX, kInfoY, kInfoX);
    std::string text = infoPanelText(system.codec.fileRows, system.codec.fileRowBytes, false);
    if (!system.codec.infoNote.empty()) {
        text += '\n';
        text += system.codec.infoNote;
    }
    if (askKey) text += kInfoKeyText;
    showBox(system, text);
}

[[noreturn]] void runReadingCommand(System& system, const FileCommandSeams& seams,
                                    FileCommand command) {
    // One choice in the list stands for both a format and a use; the use decides below whether a
    // range and the page are involved.
    const Dispatch dispatch = dispatchChoice(system, chooseFormat(system, seams, command));
    const FormatEntry& entry = formatEntry(dispatch.formatIndex);
    // FIXME: entries whose codec is not built yet have no readHeader; the command ends here.
    if (entry.readHeader == nullptr) {
        refreshWindow(system);
        endCommand();
    }
    const bool fontSlot = dispatch.use == ChoiceUse::FontSlot;
    // MERGE places the picture in a range the user selects. A font goes to its slot and needs
    // none, so it takes the whole page window like READ and INFO.
    if (command == FileCommand::Merge && !fontSlot) {
        const std::optional<RangeCorners> corners = seams.selectRange(system);
        if (!corners) endCommand();
        setWindowCorners(system.codec.window, *corners);
    } else {
        setWholePageWindow(system);
        if (command == FileCommand::Read) refreshWindow(system);
    }
    // On success the file is already open, so the exits after this point have to close it; the
    // ones before have nothing to close.
    if (!seams.pickFileName(system, entry.tag, BrowserMode::Read)) endCommand();
    if (command == FileCommand::Read && !fontSlot) {
        progressReset(system);
        // Done only after a file was picked, so Esc in name entry keeps the picture. MERGE and
        // font reads leave the page alone.
        system.page.erasePage();
    } else if (command == FileCommand::Merge) {
        progressReset(system);
    }

    const bool accepted = readFileHeader(system, entry);
    // A reader that met a palette (in the header, or a GIF colour table) left it in the codec
    // state; the card shows the picture with it, even when the rest of the header is refused.
    programLoadedPalette(system);
    if (!accepted) headerError(system);
    showInformation(system, command == FileCommand::Info);
    if (command == FileCommand::Info) {
        readKey(system);
    } else {
        readFileBody(system, entry);
        programLoadedPalette(system);
    }
    closeAndView(system);
}

}  // namespace

FileCommandSeams systemFileCommandSeams() {
    FileCommandSeams seams;
    seams.pickFormat = [](System& system, FileCommand command) {
        return pickFormat(system, command);
    };
    seams.pickFileName = [](System& system, std::string_view tag, BrowserMode mode) {
        return pickFileName(system, tag, mode);
    };
    seams.selectRange = [](System& system) -> std::optional<RangeCorners> {
        // Anything but Enter counts as Esc. The corners are not in the result but in
        // system.pointer.range, so they are copied after the selection has ended.
        if (selectRange(system).index != key::kEnter) return std::nullopt;
        const Range& r = system.pointer.range;
        RangeCorners c;
        c.startByte = r.startByte;
        c.startBit = static_cast<std::uint8_t>(r.startBit);
        c.startRow = r.startRow;
        c.endByte = r.endByte;
        c.endBit = static_cast<std::uint8_t>(r.endBit);
        c.endRow = r.endRow;
        return c;
    };
    return seams;
}

std::string_view commandTitle(FileCommand command) {
    switch (command) {
        case FileCommand::Read:
            return kReadTitle;
        case FileCommand::Merge:
            return kMergeTitle;
        case FileCommand::Save:
            return kSaveTitle;
        case FileCommand::Info:
            return kInfoTitle;
    }
    // Reached only by a value outside the enumeration; it gives the function a result on every
    // path.
    return kReadTitle;
}

std::string infoPanelText(std::uint16_t fileRows, std::uint16_t fileRowBytes, bool askKey) {
    std::string text = kInfoPanelText;
    putDigits(text, kHeightDigits, fileRows);
    // The width is stored in bytes of eight pixels: 80 bytes show as "0640", while 1,250 bytes
    // make 10,000 and show as "0000".
    putDigits(text, kWidthDigits, 8u * fileRowBytes);
    if (askKey) text += kInfoKeyText;
    return text;
}

void readCommand(System& system, const FileCommandSeams& seams) {
    runReadingCommand(system, seams, FileCommand::Read);
}

void mergeCommand(System& system, const FileCommandSeams& seams) {
    runReadingCommand(system, seams, FileCommand::Merge);
}

void infoCommand(System& system, const FileCommandSeams& seams) {
    runReadingCommand(system, seams, FileCommand::Info);
}

void saveCommand(System& system, const FileCommandSeams& seams) {
    const Dispatch dispatch =
        dispatchChoice(system, chooseFormat(system, seams, FileCommand::Save));
    const FormatEntry& entry = formatEntry(dispatch.formatIndex);
    const std::optional<RangeCorners> corners = seams.selectRange(system);
    if (!corners) endCommand();
    setWindowCorners(system.codec.window, *corners);
    if (!seams.pickFileName(system, entry.tag, BrowserMode::Write)) endCommand();
    const SaveGuard guard(system);
    // A format that cannot be written (or whose writer is not built yet) leaves no file.
    if (entry.writeHeader == nullptr || entry.writeBody == nullptr) {
        abandonSave(system);
        closeFile(system);
        refreshWindow(system);
        endCommand();
    }
    progressReset(system);
    // Writers end quietly at an Esc, as at the last row: the codec state tells the two apart.
    const bool written = writeFileBody(system, entry) && !system.codec.aborted;
    // A save over an existing file goes into a temporary file beside it: one that failed (a
    // write error, a full disk) or was stopped with Esc is dropped and the old file stays. A
    // new file keeps what was written before the end; one that the user or the writer called
    // off before anything went into it (Esc at a writer's question, a range the writer
    // refused) is removed again.
    const PendingSave& save = system.files.save;
    const bool overOldFile = save.active && save.temporary != save.target;
    const bool calledOff = system.codec.aborted || !system.codec.refusal.empty();
    bool saved = false;
    if (written) {
        saved = commitSave(system);
    } else if (overOldFile || (calledOff && nothingWritten(system))) {
        abandonSave(system);
    } else {
        commitSave(system);
    }
    const std::string_view refusal = system.codec.refusal;
    if (!saved && !refusal.empty()) {
        blop(system);
        setTextCursor(system, kErrorX, kErrorY, kErrorX);
        showBox(system, std::string(refusal) + kInfoKeyText);
        readKey(system);
        setTextCursor(system, 0, 0, 0);
    }
    refreshWindow(system);
    if (!saved && !system.codec.aborted && refusal.empty()) {
        for (int i = 0; i < kSaveFailureBlops; ++i) blop(system);
    }
}

void fileReadCommand(System& system) {
    readCommand(system, systemFileCommandSeams());
}

void fileMergeCommand(System& system) {
    mergeCommand(system, systemFileCommandSeams());
}

void fileInfoCommand(System& system) {
    infoCommand(system, systemFileCommandSeams());
}

void fileSaveCommand(System& system) {
    saveCommand(system, systemFileCommandSeams());
}

void fileCheckCommand(System& system) {
    // The browser only leaves the path in fileSpec and opens nothing; the callback tells
    // checkCommand whether a file was chosen or the user left with Esc.
    checkCommand(system, [](System& s) {
        return dirBrowser(s, "*.*", BrowserMode::Read) == BrowserExit::Enter;
    });
}

}  // namespace talven
