#pragma once
// talven-convert's command line: IN OUT [--from LABEL] [--to LABEL] [--width 1024..8192], and
// its usage text with the formats it reads and writes.

#include <string>
#include <vector>

#include "app/convert.h"

namespace talven::app {

struct ConvertArguments {
    ConvertOptions options;
    bool help = false;
    std::string error;  // empty when the arguments are usable
};

ConvertArguments parseConvertArguments(const std::vector<std::string>& args);
std::string convertUsage();

}  // namespace talven::app
