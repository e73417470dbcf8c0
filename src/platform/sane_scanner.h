#pragma once
// The scanner driver's back-end over SANE (libsane): the first device SANE finds, or the one
// named. Its scan parameters come from the mode byte: the resolution the device offers nearest
// to the one asked for; 1-bit data from the Lineart mode, or Gray at depth 1, or Gray at
// depth 8 (turned black and white here, where DENSITY moves the threshold); the horizontal
// reduction; the left offset and the line width as the scan area. Lines are delivered one by
// one; the end of the frame is the end of the paper (−3), and SANE's failures are the
// driver's errors: no device, a device that cannot be opened, a cover open or access denied
// −1; an I/O error or a busy device −2 (time-out); a jam −5 (paper length); anything else −6.
//
// SANE can block (a network scanner, a device that warms up), so every SANE call runs on a
// thread of the back-end's own; the system thread waits for the answer and still sees
// Ctrl-Break while it waits. A scan left unfinished is given up when the system next waits
// for the user, or at the next reset: the SANE thread cancels it once the read it is in
// returns, and the next call to SANE waits for that.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/scanner_driver.h"

namespace talven::platform {

// Whether this build has SANE.
bool saneBuiltIn();

// The driver's result for a SANE status a scan ended with (the SANE_Status value).
std::int16_t saneStatusResult(int status);

// The back-end; nothing, with the reason in `error`, when the build has no SANE. Nothing is
// asked of SANE before the driver's first reset.
std::shared_ptr<ScannerBackEnd> makeSaneScanner(std::optional<std::string> device,
                                                std::string& error);

}  // namespace talven::platform
