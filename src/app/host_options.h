#pragma once
// talven's own command line: host settings as long options, then the DOS command tail, which
// the system plays as keystrokes. The same settings may come from environment variables.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace talven::app {

// The version both programs report.
inline constexpr char kTalvenVersion[] = "0.1.0";
// --scanner: what the scanner driver on interrupt 7Fh scans. By default the built-in test
// sheet; `none` loads no driver.
struct ScannerChoice {
    enum class Kind : std::uint8_t { TestSheet, None, Sane, File };
    Kind kind = Kind::TestSheet;
    std::string saneDevice;  // empty: the first device SANE finds
    std::filesystem::path file;
    int dpi = 300;  // of the picture file
};

// --capcard FILE[,LPTn]: a CAPCard on printer port LPTn (LPT1 by default) whose pages are
// written to FILE (PNG when the name ends in .png, else PBM), FILE-2, FILE-3 ... after it.
struct CapCardChoice {
    std::filesystem::path file;
    std::uint16_t port = 0;
};

struct HostOptions {
    platform::MachineConfig machine;
    bool headless = false;
    bool help = false;
    bool version = false;
    std::optional<std::filesystem::path> screenshot;
    std::optional<std::filesystem::path> textLog;
    std::optional<std::filesystem::path> dumpPage;
    // A picture to put on the page before the keystrokes play (PBM, PNG or a registry format).
    std::optional<std::filesystem::path> load;
    // --keys FILE: keystrokes played after the command line, with its escapes.
    std::vector<std::uint8_t> keys;
    // --max-keys N: the bound on the stream characters played (0: none); a headless run has
    // kHeadlessMaxKeys when the option is not given.
    std::optional<std::uint64_t> maxKeys;
    ScannerChoice scanner;
    std::optional<CapCardChoice> capCard;
};

// A headless run plays at most this many stream characters, so that a "*" that replays the
// command line for ever still ends.
inline constexpr std::uint64_t kHeadlessMaxKeys = 1'000'000;

struct ParseResult {
    HostOptions options;
    std::string error;  // empty on success
};

// `environment` looks up a variable (std::getenv in the program, a table in tests).
using Environment = std::optional<std::string> (*)(const char* name);
std::optional<std::string> processEnvironment(const char* name);

ParseResult parseHostOptions(const std::vector<std::string>& args,
                             Environment environment = processEnvironment);

// The address of the EMS driver of a tnems the program runs under: TALVEN_EMS_DRIVER, which
// tnems sets for its command; nothing outside tnems. talven's options take it from here, and so
// does every other host program that builds a virtual PC.
std::optional<std::string> tnemsDriverAddress(Environment environment = processEnvironment);

std::string usageText();

// The value of --scanner and of --capcard; an empty text on success, else the reason.
std::string parseScannerChoice(const std::string& value, ScannerChoice& choice);
std::string parseCapCardChoice(const std::string& value, CapCardChoice& choice);

}  // namespace talven::app
