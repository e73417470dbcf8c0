/*
 * Keeps one current DOS file, named by the zero-padded path in fileSpec: setFileSpec comes first,
 * openFile turns the path into a handle, and the block calls work on that handle until closeFile.
 * A handle of 0 stands for no file, which makes reads and writes fail and a second close do
 * nothing. The disk error prompt shares this state and closes the file before it leaves a command
 * or the program.
 */
#include "files/file_access.h"

#include <algorithm>
#include <cstring>

#include "core/startup.h"
#include "core/system.h"
#include "core/unwinds.h"
#include "display/refresh.h"
#include "ui/keys.h"
#include "ui/text_output.h"

namespace talven {

namespace {

constexpr char kDiskErrorText[] =
    "An error has occurred while TALVEN was trying to\n"
    "access a disk. Please correct the problem and\n"
    "   press   1  -  Cancel current task\n"
    "   press   2  -  Retry the operation\n"
    "   press   3  -  Leave Talven";

std::string_view fileSpecText(const System& system) {
    const auto& spec = system.files.fileSpec;
    const auto end = std::find(spec.begin(), spec.begin() + kFileSpecPathBytes, 0);
    return std::string_view(reinterpret_cast<const char*>(spec.data()),
                            static_cast<std::size_t>(end - spec.begin()));
}

}  // namespace

bool setFileSpec(System& system, std::string_view path) {
    auto& spec = system.files.fileSpec;
    std::fill(spec.begin(), spec.end(), std::uint8_t{0});
    // One byte stays 0 as the terminator, so a path of 70 characters is cut to 63 and reported
    // with false. The path must not view fileSpec itself, which has just been cleared.
    const std::size_t n = std::min(path.size(), kFileSpecPathBytes - 1);
    std::memcpy(spec.data(), path.data(), n);
    return n == path.size();
}

bool openFile(System& system) {
    // Closing first means that a failed open leaves no current file; lastFileName changes only on
    // success.
    closeFile(system);
    auto result = system.machine.dos().open(fileSpecText(system), platform::access::kReadWrite);
    if (!result.ok()) return false;
    system.files.currentFile = result.value;
    auto& last = system.files.lastFileName;
    std::fill(last.begin(), last.end(), std::uint8_t{0});
    const std::string_view spec = fileSpecText(system);
    std::memcpy(last.data(), spec.data(), std::min(spec.size(), last.size() - 1));
    return true;
}

bool readBlock(System& system, std::span<std::uint8_t> destination, std::uint16_t& count) {
    count = 0;
    if (system.files.currentFile == 0) return false;
    auto result = system.machine.dos().read(system.files.currentFile, destination);
    if (!result.ok()) return false;
    count = result.value;
    // A short read at the end of the file returns false, with the bytes that did arrive in count.
    return count == destination.size();
}

bool writeBlock(System& system, std::span<const std::uint8_t> source) {
    if (source.empty() || system.files.currentFile == 0) return false;
    auto result = system.machine.dos().write(system.files.currentFile, source);
    // DOS reports a full disk as a short count without an error, so the count is checked too.
    return result.ok() && result.value == source.size();
}

void closeFile(System& system) {
    if (system.files.currentFile == 0) return;
    system.machine.dos().close(system.files.currentFile);
    system.files.currentFile = 0;
}

platform::CriticalAction diskErrorPrompt(System& system, const platform::CriticalError&) {
    refreshWindow(system);
    setTextCursor(system, 64, 64, 64);
    showBox(system, kDiskErrorText);
    setTextCursor(system, 0, 0, 0);
    for (;;) {
        const KeyEvent e = readKey(system);
        switch (e.character()) {
            case '1':
                // Cancel returns to the start drive and directory before the unwind.
                system.files.workDrive = system.files.startDrive;
                system.files.workDir = system.files.startDir;
                closeFile(system);
                refreshWindow(system);
                endCommand();
            case '2':
                refreshWindow(system);
                return platform::CriticalAction::Retry;
            case '3':
                closeFile(system);
                exitProgram(system);
            default:
                break;
        }
    }
}

}  // namespace talven
