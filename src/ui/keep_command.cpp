#include "ui/keep_command.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/system.h"
#include "core/unwinds.h"
#include "display/refresh.h"
#include "files/file_access.h"
#include "ui/keys.h"
#include "ui/text_output.h"
#include "ui/tones.h"

namespace talven {

namespace {

// Written first and renamed over CONFIG.TN; it lies in the same (current) directory, so the
// rename replaces the old file in one step. "$$$" is the DOS custom for a file in the making.
constexpr char kTemporaryName[] = "CONFIG.$$$";
constexpr char kOverwriteQuestion[] = " already exists. Write over it? (y/n)";
constexpr int kQuestionX = 64;
constexpr int kQuestionY = 64;
constexpr int kFailureBlops = 4;

std::string fileSpecText(const System& system) {
    const auto& spec = system.files.fileSpec;
    const auto end = std::find(spec.begin(), spec.begin() + kFileSpecPathBytes, 0);
    return {spec.begin(), end};
}

// The overwrite question of `createFile`: true when there is no file of the name in
// `fileSpec` or the user answers Y; false, with the file untouched, when the answer is N.
// FIXME: once the file layer offers its safe saves (the overwrite question, a temporary file
// and its commit), KEEP should use them instead of its own question and temporary.
bool confirmOverwrite(System& system) {
    platform::FindRecord found;
    if (system.machine.dos().findFirst(fileSpecText(system), 0, found) !=
        platform::DosError::None) {
        return true;
    }
    refreshWindow(system);
    setTextCursor(system, kQuestionX, kQuestionY, kQuestionX);
    showText(system, fileSpecText(system) + kOverwriteQuestion);
    system.text.leftMargin = 0;
    for (;;) {
        switch (readKey(system).character()) {
            case 'Y':
            case 'y':
                refreshWindow(system);
                return true;
            case 'N':
            case 'n':
                return false;
            default:
                break;
        }
    }
}

// Creates the temporary file (`created` tells whether it now exists) and writes the record into
// it; true when all of it was written and the file closed without an error. The handle is the
// current file meanwhile, so that the disk error prompt's cancel closes it.
bool writeTemporary(System& system, bool& created) {
    platform::Dos& dos = system.machine.dos();
    closeFile(system);
    const auto handle = dos.create(kTemporaryName, 0);
    if (!handle.ok()) return false;
    created = true;
    system.files.currentFile = handle.value;
    const bool written = writeBlock(system, system.settings.bytes());
    const platform::DosError closed = dos.close(system.files.currentFile);
    system.files.currentFile = 0;
    return written && closed == platform::DosError::None;
}

// Removes the temporary file without the disk error prompt: a fault leaves it behind, never a
// second prompt or unwind while the first one is still being handled.
void discardTemporary(System& system) {
    platform::Dos& dos = system.machine.dos();
    struct PromptOff {
        platform::Dos& dos;
        platform::CriticalErrorHandler saved;
        ~PromptOff() { dos.exchangeCriticalErrorHandler(std::move(saved)); }
    } off{dos, dos.exchangeCriticalErrorHandler(nullptr)};
    dos.remove(kTemporaryName);
}

bool replaceConfigFile(System& system) {
    platform::Dos& dos = system.machine.dos();
    bool created = false;
    bool complete = false;
    try {
        complete = writeTemporary(system, created) &&
                   dos.rename(kTemporaryName, kConfigFileName) == platform::DosError::None;
    } catch (const EndCommand&) {
        // The disk error prompt's cancel: the old file is untouched; take the partial new one
        // away (the prompt has closed it).
        if (created) discardTemporary(system);
        throw;
    }
    if (created && !complete) discardTemporary(system);
    return complete;
}

}  // namespace

bool saveSettings(System& system) {
    system.settings.setDisplayCode(system.display.modeCode);
    setFileSpec(system, kConfigFileName);
    if (!confirmOverwrite(system)) return false;
    return replaceConfigFile(system);
}

void keepCommand(System& system) {
    if (saveSettings(system)) endCommand();
    for (int i = 0; i < kFailureBlops; ++i) blop(system);
}

}  // namespace talven
