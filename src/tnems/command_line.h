#pragma once
// tnems's command line. On the host, long options for the drive map come first (`--drive
// L=DIR`, as talven takes them, or TALVEN_DRIVES); what follows is the DOS command tail:
//
//     /n /d: command [arguments]
//
// n is the number of 16 KB pages (4 to 128), d the drive of the swap file, and everything after
// the colon is the command given to the command processor, behind "/C ".

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tnems {

// The command tail DOS would pass for these arguments: a blank in front of each.
std::string commandTail(const std::vector<std::string>& arguments);

struct ParsedTail {
    std::uint16_t pages = 0;
    char drive = 'C';           // as given, not folded to upper case
    std::string processorTail;  // 0x2F 0x43 0x20 and the user's command
};

enum class TailError : std::uint8_t {
    Malformed,  // "Command line error" and the pointer to the documentation
    EndsEarly,  // the tail stops before the command: exit code 255 and no message
};

std::variant<ParsedTail, TailError> parseTail(std::string_view tail);

// The host form of a command processor tail: "/C command" is the shell's "-c command".
std::vector<std::string> processorArguments(const std::string& processor,
                                            std::string_view processorTail);

// Host options in front of the DOS tail.
struct HostOptions {
    std::map<char, std::filesystem::path> drives;  // upper-case letters
    bool help = false;
    std::string error;             // empty when the options were understood
    std::vector<std::string> dos;  // the arguments that make the DOS tail
};

using Environment = std::optional<std::string> (*)(const char* name);
std::optional<std::string> processEnvironment(const char* name);

HostOptions parseHostOptions(const std::vector<std::string>& arguments,
                             Environment environment = processEnvironment);

std::string usageText();

}  // namespace tnems
