#include "ui/keep_command.h"

#include "core/file_access.h"
#include "core/system.h"
#include "core/tones.h"
#include "core/unwinds.h"

namespace talven {

namespace {

constexpr int kFailureBlops = 4;

}  // namespace

bool saveSettings(System& system) {
    system.settings.setDisplayCode(system.display.modeCode);
    setFileSpec(system, kConfigFileName);
    // A save like any other: the overwrite question, then a temporary file beside the old one
    // that takes its place only once the whole record is in it and closed; a failure, or a
    // cancel at the disk error prompt, leaves the old file as it was.
    const SaveGuard unfinished(system);
    return createFileForSave(system) && writeBlock(system, system.settings.bytes()) &&
           commitSave(system);
}

void keepCommand(System& system) {
    if (saveSettings(system)) endCommand();
    for (int i = 0; i < kFailureBlops; ++i) blop(system);
}

}  // namespace talven
