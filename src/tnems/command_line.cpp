/*
 * Turns the program's arguments into host options, a DOS-style command tail and finally the
 * argument list for a shell. parseHostOptions takes off the leading host options and leaves the
 * rest in dos; commandTail joins such a list into one string, parseTail reads the page count,
 * drive and command from it, and processorArguments rewrites the command for the shell. Nothing
 * here throws its own errors: failures come back as an error text or a TailError, to be tested
 * before the other results are used.
 */
#include "tnems/command_line.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "tnems/ems_emulator.h"

namespace tnems {

namespace {

constexpr std::size_t kShortestTail = 3;  // a tail this long or shorter is an error
constexpr std::string_view kProcessorSwitch = "/C ";
constexpr std::string_view kShellSwitch = "-c";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

char upperLetter(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Returns an empty string on success. The length test comes first, so mapping[1] is never read
// from a shorter string; "c=/x" stores "/x" under 'C', replacing an earlier mapping of that
// letter.
std::string applyDrive(HostOptions& o, const std::string& mapping) {
    const char letter = mapping.empty() ? '\0' : upperLetter(mapping[0]);
    if (mapping.size() < 3 || mapping[1] != '=' || letter < 'A' || letter > 'Z') {
        return "--drive wants LETTER=DIRECTORY, as in C=/home/me/pics, not '" + mapping + "'";
    }
    o.drives[letter] = mapping.substr(2);
    return {};
}

}  // namespace

// Each argument gets a blank before it, so "/4", "/C:", "dir" become " /4 /C: dir".
std::string commandTail(const std::vector<std::string>& arguments) {
    std::string tail;
    for (const std::string& a : arguments) tail += " " + a;
    return tail;
}

// With " /4 /C: dir" the result is 4 pages, drive 'C' and the processor tail "/C " followed by "
// dir".
std::variant<ParsedTail, TailError> parseTail(std::string_view tail) {
    if (tail.size() <= kShortestTail) return TailError::Malformed;
    std::size_t i = 0;
    const auto atEnd = [&] { return i >= tail.size(); };
    const auto skipBlanks = [&] {
        while (!atEnd() && tail[i] == ' ') ++i;
    };

    ParsedTail parsed;
    skipBlanks();
    if (atEnd()) return TailError::EndsEarly;
    if (tail[i++] != '/') return TailError::Malformed;

    // The page count: decimal digits up to the first blank. Past five digits the value stays
    // too large rather than wrapping round into the range.
    std::uint32_t pages = 0;
    for (;;) {
        if (atEnd()) return TailError::EndsEarly;
        const char c = tail[i++];
        if (c == ' ') break;
        if (!isDigit(c)) return TailError::Malformed;
        // The cap keeps the next step at 655359 or less, well inside 32 bits, however many digits
        // follow.
        pages = std::min<std::uint32_t>(pages * 10 + static_cast<std::uint32_t>(c - '0'), 0xFFFF);
    }
    // A slash followed directly by a blank gives a count of 0 and is refused here.
    if (pages < kMinPages || pages > kMaxPages) return TailError::Malformed;
    parsed.pages = static_cast<std::uint16_t>(pages);

    skipBlanks();
    if (atEnd()) return TailError::EndsEarly;
    if (tail[i++] != '/') return TailError::Malformed;
    if (atEnd()) return TailError::EndsEarly;
    parsed.drive = tail[i++];
    if (atEnd()) return TailError::EndsEarly;
    if (tail[i++] != ':') return TailError::Malformed;
    if (atEnd()) return TailError::Malformed;  // no command

    // Everything after the colon, its leading blank included.
    parsed.processorTail = std::string(kProcessorSwitch) + std::string(tail.substr(i));
    return parsed;
}

// Undoes the prefix parseTail added: "/C " plus " dir" yields the processor, "-c" and " dir". A
// tail without the prefix passes unchanged.
std::vector<std::string> processorArguments(const std::string& processor,
                                            std::string_view processorTail) {
    std::string_view command = processorTail;
    if (command.substr(0, kProcessorSwitch.size()) == kProcessorSwitch) {
        command.remove_prefix(kProcessorSwitch.size());
    }
    return {processor, std::string(kShellSwitch), std::string(command)};
}

// An unset variable gives nullopt, one set to nothing gives an empty string.
std::optional<std::string> processEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

HostOptions parseHostOptions(const std::vector<std::string>& arguments, Environment environment) {
    HostOptions o;
    // The environment first, so that options override it.
    if (std::optional<std::string> drives = environment("TALVEN_DRIVES")) {
        std::stringstream list(*drives);
        std::string item;
        while (std::getline(list, item, ';')) {
            // A doubled or leading semicolon yields an empty item, which is no error.
            if (item.empty()) continue;
            if (std::string error = applyDrive(o, item); !error.empty()) {
                o.error = "TALVEN_DRIVES: " + error;
                return o;
            }
        }
    }
    std::size_t i = 0;
    for (; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--drive") {
            if (i + 1 >= arguments.size()) {
                o.error = "--drive needs a value";
                return o;
            }
            // Success assigns an empty text, so o.error stays clear; the increment consumes the
            // value.
            if (o.error = applyDrive(o, arguments[++i]); !o.error.empty()) return o;
        } else if (a.rfind("--", 0) == 0) {
            o.error = "unknown option " + a + " (see --help)";
            return o;
        } else {
            // The first argument that is no option starts the DOS part, so a later "--drive"
            // belongs to the command.
            break;
        }
    }
    o.dos.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
    // Added last, so the current directory serves as C only when neither source mapped it.
    if (o.drives.find('C') == o.drives.end()) o.drives['C'] = std::filesystem::current_path();
    return o;
}

// The page limits are written out in the text and must be kept in step with kMinPages and
// kMaxPages.
std::string usageText() {
    return "usage: tnems [--drive L=DIR]... [--] /n /d: command [arguments]\n"
           "\n"
           "Serves LIM EMS 3.2 from a swap file to one command, then removes itself.\n"
           "  n        pages of 16 KB, 4 to 128 (64 KB to 2 MB)\n"
           "  d        drive of the swap file $$$EMS@@.QZT (in the drive's root; the first\n"
           "           free one of $$$EMS01.QZT to $$$EMS99.QZT when another tnems has it)\n"
           "  command  run by the command processor ($COMSPEC, else /bin/sh) with -c\n"
           "\n"
           "options:\n"
           "  --drive L=DIR  map DOS drive L to a host directory (repeatable; default C=.)\n"
           "  --help\n"
           "\n"
           "environment: TALVEN_DRIVES (L=DIR;L=DIR...), COMSPEC. The command finds the driver\n"
           "through TALVEN_EMS_DRIVER, which tnems sets for it.\n";
}

}  // namespace tnems
