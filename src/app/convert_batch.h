#pragma once
// talven-convert --out-dir DIR --to LABEL FILE...: many files converted at once, as mogrify
// does, each by a conversion of its own in a child process (a file that crashes or hangs its
// conversion harms no other), -j at a time. Each output keeps its input's name with the
// extension of the output format. A progress line at most once a second and a summary go to
// standard error; one file's failure never stops the others.

#include <string>

#include "app/convert_arguments.h"

namespace talven::app {

// Converts every input; returns the exit status: 0 when all were converted, kExitFailed when
// any failed, else kExitIncomplete when any was written incomplete.
int runBatch(const BatchArguments& batch, const ConvertOptions& options);

// The extension a batch gives the output of format `label` ("pcx" for "ZSOFT PCX"); nothing
// when the label names no format that can be written.
std::optional<std::string> outputExtension(const std::string& label, std::string& error);

}  // namespace talven::app
