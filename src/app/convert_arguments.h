#pragma once
// talven-convert's command line: IN OUT [--from LABEL] [--to LABEL] [--width 1024..8192]
// [--letter C], or
// IN OUT --print MODEL [--density 1..6] [--strikes 1|2] [--positive], and its usage text with
// the formats it reads and writes and the printer models it prints for.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/convert.h"

namespace talven::app {

// Many files at once: --out-dir DIR with the inputs, converted with -j N at a time.
struct BatchArguments {
    std::filesystem::path outDir;
    std::vector<std::filesystem::path> inputs;
    unsigned jobs = 0;                 // 0: one per core
    std::vector<std::string> perFile;  // the options each file's conversion gets
};

struct ConvertArguments {
    ConvertOptions options;
    std::optional<BatchArguments> batch;
    bool help = false;
    bool version = false;
    std::string error;  // empty when the arguments are usable
};

// The MODEL items of ENVIRN CONFIG PRINTER MODEL DOT and LASER with the `printerModel` each
// selects.
struct PrinterItem {
    std::string_view item;
    std::uint16_t model;
};
std::span<const PrinterItem> printerItems();

// A --print MODEL: a model number 0 … 13 or a MODEL item's name, in either case.
std::optional<std::uint16_t> printerModelNamed(std::string_view name);

// A --letter C: one character (a byte, or a character of code page 437 in UTF-8), or its code
// 0 … 255 in two or more digits.
std::optional<std::uint8_t> letterNamed(const std::string& text);

ConvertArguments parseConvertArguments(const std::vector<std::string>& args);
std::string convertUsage();

}  // namespace talven::app
