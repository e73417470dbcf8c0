#pragma once
// ENVIRN CONFIG KEEP: the settings record written to CONFIG.TN.

namespace talven {

struct System;

// `saveSettings`: stores the display mode in force as `displayCode`, asks before writing over
// an existing CONFIG.TN, and writes the 1024 bytes of the record through the file layer's safe
// save: over an existing file the record goes into a temporary file in the same directory
// first, which replaces CONFIG.TN only once it is complete, so a failure at any step leaves the
// old file as it was (and a new file that fails is removed). True on success.
bool saveSettings(System& system);

// The menu leaf: success ends the command without a panel; any failure (a refused overwrite, a
// create, write, close or rename error) gives four blops and the CONFIG menu stays.
void keepCommand(System& system);

}  // namespace talven
