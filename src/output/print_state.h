#pragma once
// The state of a print job, kept for the program's run but not in the settings: whether the
// bytes go into the print file (PRINT FILE) instead of a port, whether the job was abandoned,
// and which pass over a strip the engine is on.

namespace talven {

struct PrintState {
    bool toFile = false;      // the current file is the print file
    bool aborted = false;     // Esc, or a printer that did not take a byte
    bool secondPass = false;  // the second of two passes over a strip (STRIKES TWO)
};

}  // namespace talven
