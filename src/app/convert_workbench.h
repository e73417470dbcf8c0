#pragma once
// The virtual PC a conversion runs on: the system with the memory start-up would give it, on
// a drive C of its own, a scratch directory that goes with the conversion.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/system.h"
#include "platform/machine.h"

namespace talven::app {

// The picture's file and the converted file on the workbench's drive C.
inline constexpr char kSourcePath[] = "C:\\SOURCE.DAT";
inline constexpr char kSourceName[] = "SOURCE.DAT";
inline constexpr char kTargetPath[] = "C:\\TARGET.DAT";
inline constexpr char kTargetName[] = "TARGET.DAT";

// A fresh directory under the host's temporary directory, removed with all it holds, also when
// the program is stopped by a signal that removeScratchOnSignals() handles.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Blocks SIGINT, SIGTERM and SIGHUP in the calling thread (call it first in main(), before any
// thread starts, so that every thread inherits the mask) and takes them on a thread of their
// own: it removes every scratch directory there is and ends the program with 128 + the signal.
void removeScratchOnSignals();

// The system on a virtual PC whose drive C is `driveC`, with the work area and page memory
// that start-up would take; EMS is tnems's at `tnemsAddress` when one answers there, else the
// built-in driver's.
class Workbench {
public:
    Workbench(const std::filesystem::path& driveC, const std::optional<std::string>& tnemsAddress);

    System& system() { return *system_; }

    // The program's own memory, the work area and the I/O buffer in it.
    bool takeWorkArea();

    // A page `rowBytes` wide with room for `rows` rows and one band more (the page's end stripe
    // goes there), as far as conventional blocks and EMS reach. Returns the page's rows.
    int makePage(std::uint16_t rowBytes, int rows);

private:
    std::unique_ptr<platform::Machine> machine_;
    std::unique_ptr<System> system_;
    bool pageMade_ = false;  // makePage has taken memory before
};

}  // namespace talven::app
