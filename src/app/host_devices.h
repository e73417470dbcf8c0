#pragma once
// The scanner and the CAPCard of talven's virtual PC, as --scanner and --capcard chose them.

#include <optional>
#include <string>

#include "app/host_options.h"
#include "platform/machine.h"

namespace talven::app {

// Puts the scanner's back-end and the CAPCard into `machine`. A paper file that cannot be read,
// or SANE missing from this build, gives the one-line reason and changes nothing.
std::optional<std::string> installHostDevices(const HostOptions& options,
                                              platform::MachineConfig& machine);

}  // namespace talven::app
