#pragma once
// The file layer's questions to the user: whether an existing file may be written over, and
// the disk error prompt that the critical-error callback runs in the middle of a disk call.

#include "platform/dos.h"

namespace talven {

struct System;

// "<fileSpec> already exists. Write over it? (y/n)": true for "Y", false for "N".
bool askOverwrite(System& system);
// Retry, or an unwind (cancel) or the exit (leave).
platform::CriticalAction diskErrorPrompt(System& system, const platform::CriticalError& error);

}  // namespace talven
