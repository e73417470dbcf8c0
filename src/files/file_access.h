#pragma once
// The program's door to the disk: one current file, opened, read, written and closed by the
// name in `fileSpec`; and the disk error prompt run from the critical-error callback.

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/dos.h"

namespace talven {

struct System;

// Puts a path into fileSpec (cut to 63 characters; false when it had to be cut).
bool setFileSpec(System& system, std::string_view path);

// Closes any open file and opens fileSpec for reading and writing.
bool openFile(System& system);
// Reads exactly `destination.size()` bytes; `count` receives the number actually read.
bool readBlock(System& system, std::span<std::uint8_t> destination, std::uint16_t& count);
// Writes all of `source`; a count of 0 is a failure.
bool writeBlock(System& system, std::span<const std::uint8_t> source);
void closeFile(System& system);

// The critical-error handler: retry, or an unwind (cancel) or the exit (leave).
platform::CriticalAction diskErrorPrompt(System& system, const platform::CriticalError& error);

}  // namespace talven
