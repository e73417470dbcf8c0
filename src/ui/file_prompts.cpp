/*
 * Puts two questions on the screen and waits in a key loop until one of the listed answers comes;
 * other keys are ignored. askOverwrite hands a yes or no back to its caller. diskErrorPrompt
 * returns just for a retry, while its other two answers close the file and leave through
 * endCommand or exitProgram.
 */
#include "ui/file_prompts.h"

#include <algorithm>
#include <array>

#include "core/exit_path.h"
#include "core/file_access.h"
#include "core/system.h"
#include "core/unwinds.h"
#include "display/refresh.h"
#include "display/screen_text.h"
#include "ui/keys.h"

namespace talven {

namespace {

constexpr char kDiskErrorText[] =
    "An error has occurred while TALVEN was trying to\n"
    "access a disk. Please correct the problem and\n"
    "   press   1  -  Cancel current task\n"
    "   press   2  -  Retry the operation\n"
    "   press   3  -  Leave Talven";
constexpr int kDiskErrorX = 64;
constexpr int kDiskErrorY = 64;

constexpr char kOverwriteQuestion[] = " already exists. Write over it? (y/n)";
constexpr int kOverwriteX = 64;
constexpr int kOverwriteY = 64;

}  // namespace

bool askOverwrite(System& system) {
    const std::string_view path = fileSpecPath(system);
    std::array<char, kFileSpecPathBytes + sizeof kOverwriteQuestion> text{};
    std::copy(path.begin(), path.end(), text.begin());
    // The terminating zero is not copied; the view below carries the length. An 8-character path
    // and the 37 characters of the question give 45.
    std::copy_n(kOverwriteQuestion, sizeof kOverwriteQuestion - 1, text.begin() + path.size());
    refreshWindow(system);
    setTextCursor(system, kOverwriteX, kOverwriteY, kOverwriteX);
    showText(system, std::string_view(text.data(), path.size() + sizeof kOverwriteQuestion - 1));
    system.text.leftMargin = 0;
    for (;;) {
        switch (readKey(system).character()) {
            case 'Y':
            case 'y':
                refreshWindow(system);
                return true;
            case 'N':
            case 'n':
                // After a no the question is still on the screen, as the redraw is done for a yes
                // alone.
                return false;
            default:
                break;
        }
    }
}

platform::CriticalAction diskErrorPrompt(System& system, const platform::CriticalError&) {
    refreshWindow(system);
    setTextCursor(system, kDiskErrorX, kDiskErrorY, kDiskErrorX);
    showBox(system, kDiskErrorText);
    setTextCursor(system, 0, 0, 0);
    for (;;) {
        const KeyEvent e = readKey(system);
        switch (e.character()) {
            case '1':
                // The work drive and directory go back to the starting ones before endCommand,
                // which does not return, so control cannot run on into the retry case.
                system.files.workDrive = system.files.startDrive;
                system.files.workDir = system.files.startDir;
                closeFile(system);
                refreshWindow(system);
                endCommand();
            case '2':
                refreshWindow(system);
                // The file stays open here, since the interrupted disk call is to be tried again.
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
