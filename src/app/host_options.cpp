#include "app/host_options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/startup_state.h"
#include "platform/tnems_ems_client.h"

namespace talven::app {

namespace {

// Conventional memory the program gets by default: its image, the 56 KB work area and twenty
// 32 KB page blocks, with a little to spare.
constexpr std::uint32_t kDefaultConventionalKB = 776;
// Segment E000h begins at 896 KB, so this limit stops 2 KB short of it.
constexpr std::uint32_t kMaxConventionalKB = 894;  // below the EMS page frame at E000h
constexpr std::uint32_t kMaxEmsKB = 32768;         // LIM 3.2 addresses 32 MB
// DOS passes at most 126 characters of command tail.
constexpr std::size_t kMaxTail = 126;

// Accepts plain decimal digits only: from_chars takes no leading blank or sign for an unsigned
// type and reports overflow. Comparing p with end refuses trailing text, so "640K" fails; value
// may already hold 640 then, so callers use it only after a true result.
bool parseNumber(const std::string& text, std::uint32_t& value) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end && !text.empty();
}

// A letter that is already mapped gets the new directory instead of a second entry, which is how
// --drive c=/b replaces C=/a from TALVEN_DRIVES.
std::string applyDrive(HostOptions& o, const std::string& spec) {
    // The size test must come first, since it makes spec[0] and spec[1] readable; it also refuses
    // "C=" with no directory. The cast keeps isalpha defined for bytes above 7Fh.
    if (spec.size() < 3 || spec[1] != '=' || !std::isalpha(static_cast<unsigned char>(spec[0]))) {
        return "--drive wants LETTER=DIRECTORY, as in C=/home/me/pics, not '" + spec + "'";
    }
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(spec[0])));
    std::filesystem::path dir = spec.substr(2);
    auto& drives = o.machine.dos.drives;
    for (auto& d : drives) {
        if (d.letter == letter) {
            d.hostDirectory = dir;
            return {};
        }
    }
    drives.push_back(platform::DriveMapping{letter, dir});
    return {};
}

std::string applyAdapter(HostOptions& o, const std::string& name) {
    if (!platform::parseAdapter(name, o.machine.adapter)) {
        return "unknown adapter '" + name + "' (vga, ega, cga, herc, att, genius or amdek)";
    }
    return {};
}

// "off" empties the optional, whereas "0" is stored as a size of zero, so the two stay distinct in
// the configuration.
std::string applyEms(HostOptions& o, const std::string& value) {
    if (value == "off") {
        o.machine.emsKB.reset();
        return {};
    }
    std::uint32_t kb = 0;
    if (!parseNumber(value, kb) || kb > kMaxEmsKB)
        return "--ems wants a size in KB up to 32768, or off";
    o.machine.emsKB = kb;
    return {};
}

// The file's bytes are keystrokes as on the command line; its line breaks are not, so that a
// long script can be written over many lines.
std::string applyKeys(HostOptions& o, const std::string& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return "--keys: cannot read " + path + ": " + std::strerror(errno);
    for (int c; (c = std::getc(in)) != EOF;) {
        if (c != '\r' && c != '\n') o.keys.push_back(static_cast<std::uint8_t>(c));
    }
    const bool failed = std::ferror(in) != 0;
    const int error = errno;
    std::fclose(in);
    if (failed) return "--keys: cannot read " + path + ": " + std::strerror(error);
    return {};
}

std::string applyMaxKeys(HostOptions& o, const std::string& value) {
    std::uint64_t n = 0;
    const char* end = value.data() + value.size();
    auto [p, ec] = std::from_chars(value.data(), end, n);
    if (ec != std::errc() || p != end || value.empty())
        return "--max-keys wants a number of keystrokes (0: no bound), not '" + value + "'";
    o.maxKeys = n;
    return {};
}

// --lpt N=TARGET and --com N=DEVICE: N is 1, 2 or 3; a printer target is a path or |command, a
// serial one a device path. An empty target takes the mapping away again.
std::string applyPort(HostOptions& o, const std::string& spec, bool serial) {
    const char* option = serial ? "--com" : "--lpt";
    if (spec.size() < 2 || spec[1] != '=' || spec[0] < '1' || spec[0] > '3') {
        return std::string(option) +
               (serial ? " wants N=DEVICE with N 1 to 3, as in 1=/dev/ttyUSB0"
                       : " wants N=TARGET with N 1 to 3, as in 1=/dev/usb/lp0, "
                         "1=out.prn or '1=|lp -o raw'") +
               ", not '" + spec + "'";
    }
    auto& ports = serial ? o.machine.ports.com : o.machine.ports.lpt;
    auto& port = ports[static_cast<std::size_t>(spec[0] - '1')];
    const std::string target = spec.substr(2);
    if (target.empty()) {
        port.reset();
        return {};
    }
    platform::PortTarget parsed;
    if (!platform::PortTarget::parse(target, parsed)) {
        return std::string(option) + ": '" + target + "' names no target";
    }
    if (serial && parsed.kind == platform::PortTarget::Kind::Command) {
        return "--com wants a serial device (a termios device such as /dev/ttyUSB0), not a command";
    }
    port = parsed;
    return {};
}

std::string applyLpt(HostOptions& o, const std::string& spec) {
    return applyPort(o, spec, false);
}

std::string applyCom(HostOptions& o, const std::string& spec) {
    return applyPort(o, spec, true);
}

std::string applyConventional(HostOptions& o, const std::string& value) {
    std::uint32_t kb = 0;
    if (!parseNumber(value, kb) || kb > kMaxConventionalKB)
        return "--conventional wants a size in KB up to 894";
    o.machine.dos.conventionalKB = kb;
    return {};
}

std::string applyScanner(HostOptions& o, const std::string& value) {
    return parseScannerChoice(value, o.scanner);
}

std::string applyCapCard(HostOptions& o, const std::string& value) {
    if (value.empty()) {
        o.capCard.reset();
        return {};
    }
    CapCardChoice choice;
    if (std::string err = parseCapCardChoice(value, choice); !err.empty()) return err;
    o.capCard = choice;
    return {};
}

}  // namespace

std::string parseScannerChoice(const std::string& value, ScannerChoice& choice) {
    ScannerChoice c;
    if (value.empty()) return "--scanner wants sane, sane:DEVICE, FILE, FILE@DPI or none";
    if (value == "none") {
        c.kind = ScannerChoice::Kind::None;
    } else if (value == "test") {
        c.kind = ScannerChoice::Kind::TestSheet;
    } else if (value == "sane" || value.rfind("sane:", 0) == 0) {
        c.kind = ScannerChoice::Kind::Sane;
        if (value.size() > 5) c.saneDevice = value.substr(5);
    } else {
        c.kind = ScannerChoice::Kind::File;
        std::string path = value;
        if (const std::size_t at = value.rfind('@'); at != std::string::npos) {
            std::uint32_t dpi = 0;
            if (!parseNumber(value.substr(at + 1), dpi) || dpi < 10 || dpi > 2400) {
                return "--scanner FILE@DPI wants a resolution of 10 to 2400 dpi, not '" +
                       value.substr(at + 1) + "'";
            }
            c.dpi = static_cast<int>(dpi);
            path = value.substr(0, at);
        }
        if (path.empty()) return "--scanner FILE@DPI names no file";
        c.file = path;
    }
    choice = c;
    return {};
}

std::string parseCapCardChoice(const std::string& value, CapCardChoice& choice) {
    CapCardChoice c;
    std::string file = value;
    if (const std::size_t comma = value.rfind(','); comma != std::string::npos) {
        const std::string port = value.substr(comma + 1);
        if (port.size() != 4 || (port.rfind("LPT", 0) != 0 && port.rfind("lpt", 0) != 0) ||
            port[3] < '1' || port[3] > '3') {
            return "--capcard wants FILE or FILE,LPTn with n 1 to 3, not '" + value + "'";
        }
        c.port = static_cast<std::uint16_t>(port[3] - '1');
        file = value.substr(0, comma);
    }
    if (file.empty()) return "--capcard names no file for the pages";
    c.file = file;
    choice = c;
    return {};
}

// Keeps an unset variable (nullopt) apart from one set to an empty string; the null check is
// needed because std::string cannot be built from a null pointer.
std::optional<std::string> processEnvironment(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr) return std::nullopt;
    return std::string(v);
}

std::optional<std::string> tnemsDriverAddress(Environment environment) {
    return environment(platform::kTnemsDriverVariable);
}

std::string usageText() {
    return "usage: talven [options] [--] [keystrokes...]\n"
           "\n"
           "The keystrokes are the DOS command line of the system: they are played as if typed\n"
           "(~ Enter, ^ Esc, ! End, @ Home, ( ) + - arrows, $ pause, ? wait for a key; a leading "
           "?\n"
           "starts in the CGA 640x200 two-colour mode).\n"
           "\n"
           "options:\n"
           "  --drive L=DIR       map DOS drive L to a host directory (repeatable; default C=.)\n"
           "  --adapter NAME      display adapter: vga (default), ega, cga, herc, att, genius, "
           "amdek\n"
           "  --ems KB|off        built-in expanded memory (default 4096 KB)\n"
           "  --conventional KB   conventional memory for the program (default 776 KB)\n"
           "  --headless          no window: play the keystrokes, then leave when idle\n"
           "  --screenshot FILE   write the screen as a PNG at exit\n"
           "  --text-log FILE     write every text drawn on the screen (x y text, UTF-8)\n"
           "  --dump-page FILE    write the page as a PBM at exit\n"
           "  --load FILE         start with this picture on the page (PBM, PNG, PCX, ...)\n"
           "  --keys FILE         play the keystrokes in FILE after the command line (same\n"
           "                      escapes; line breaks in the file are left out)\n"
           "  --max-keys N        leave after N keystrokes of the command line and --keys\n"
           "                      (headless default 1000000; 0: no bound)\n"
           "  --lpt N=TARGET      printer port LPTN (N 1-3): a file (appended to), a device such\n"
           "                      as /dev/usb/lp0, or |COMMAND, run by /bin/sh with the bytes on\n"
           "                      its standard input (closed each time the program waits for a\n"
           "                      key, so '|lp -o raw' prints each command's output as a job);\n"
           "                      an unmapped port is a printer that is switched off\n"
           "  --com N=DEVICE      serial port COMN (N 1-3) on a termios device (/dev/ttyUSB0);\n"
           "                      COM INIT sets its speed, parity, data and stop bits\n"
           "  --scanner WHAT      the scanner of SCAN: sane (the first SANE device), sane:DEVICE,\n"
           "                      FILE or FILE@DPI (a picture as the paper, 300 dpi unless\n"
           "                      given), test (a built-in test sheet, the default) or none\n"
           "                      (no driver)\n"
           "  --capcard FILE[,LPTn]  a CAPCard on LPTn (default LPT1): each page it ejects is\n"
           "                      written to FILE, then FILE-2, FILE-3 ... (PNG when FILE ends\n"
           "                      in .png, else PBM); without it no card is installed\n"
           "  --help, --version\n"
           "\n"
           "environment: TALVEN_DRIVES (L=DIR;L=DIR...), TALVEN_ADAPTER, TALVEN_EMS,\n"
           "TALVEN_CONVENTIONAL, TALVEN_LPT1..TALVEN_LPT3 (TARGET), TALVEN_COM1..TALVEN_COM3\n"
           "(DEVICE), TALVEN_SCANNER (WHAT), TALVEN_CAPCARD (FILE[,LPTn]); options given on the\n"
           "command line take precedence.\n"
           "Under tnems, TALVEN_EMS_DRIVER names its EMS driver, which replaces the built-in one.\n"
           "TALVEN_FRAME_LOG=FILE makes the window log each frame and key (ms) to FILE.\n"
           "In the window, F11 toggles full screen and Ctrl-Pause is Ctrl-Break.\n";
}

ParseResult parseHostOptions(const std::vector<std::string>& args, Environment environment) {
    ParseResult r;
    HostOptions& o = r.options;
    o.machine.dos.conventionalKB = kDefaultConventionalKB;
    o.machine.dos.programImageBytes = kProgramImageBytes;
    o.machine.tnemsAddress = tnemsDriverAddress(environment);

    // Environment first, so that options override it.
    if (auto drives = environment("TALVEN_DRIVES")) {
        std::string_view list = *drives;
        while (!list.empty()) {
            const std::size_t end = std::min(list.find(';'), list.size());
            const std::string item(list.substr(0, end));
            list.remove_prefix(std::min(end + 1, list.size()));
            if (item.empty()) continue;
            if (r.error = applyDrive(o, item); !r.error.empty()) {
                r.error = "TALVEN_DRIVES: " + r.error;
                return r;
            }
        }
    }
    struct EnvSetting {
        const char* name;
        std::string (*apply)(HostOptions&, const std::string&);
    };
    for (const EnvSetting& s :
         {EnvSetting{"TALVEN_ADAPTER", applyAdapter}, EnvSetting{"TALVEN_EMS", applyEms},
          EnvSetting{"TALVEN_CONVENTIONAL", applyConventional},
          EnvSetting{"TALVEN_SCANNER", applyScanner}, EnvSetting{"TALVEN_CAPCARD", applyCapCard}}) {
        if (auto v = environment(s.name)) {
            if (r.error = s.apply(o, *v); !r.error.empty()) {
                r.error = std::string(s.name) + ": " + r.error;
                return r;
            }
        }
    }

    struct PortVariable {
        const char* name;
        char port;
        bool serial;
    };
    for (const PortVariable& p :
         {PortVariable{"TALVEN_LPT1", '1', false}, PortVariable{"TALVEN_LPT2", '2', false},
          PortVariable{"TALVEN_LPT3", '3', false}, PortVariable{"TALVEN_COM1", '1', true},
          PortVariable{"TALVEN_COM2", '2', true}, PortVariable{"TALVEN_COM3", '3', true}}) {
        if (auto v = environment(p.name)) {
            if (r.error = applyPort(o, std::string(1, p.port) + "=" + *v, p.serial);
                !r.error.empty()) {
                r.error = std::string(p.name) + ": " + r.error;
                return r;
            }
        }
    }

    std::size_t i = 0;
    auto value = [&](const std::string& option, std::string& out) {
        if (i + 1 >= args.size()) {
            r.error = option + " needs a value";
            return false;
        }
        out = args[++i];
        return true;
    };
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        std::string err;
        if (a == "--") {
            ++i;
            break;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--drive") {
            if (!value(a, v)) return r;
            err = applyDrive(o, v);
        } else if (a == "--adapter") {
            if (!value(a, v)) return r;
            err = applyAdapter(o, v);
        } else if (a == "--ems") {
            if (!value(a, v)) return r;
            err = applyEms(o, v);
        } else if (a == "--conventional") {
            if (!value(a, v)) return r;
            err = applyConventional(o, v);
        } else if (a == "--screenshot") {
            if (!value(a, v)) return r;
            o.screenshot = v;
        } else if (a == "--text-log") {
            if (!value(a, v)) return r;
            o.textLog = v;
        } else if (a == "--dump-page") {
            if (!value(a, v)) return r;
            o.dumpPage = v;
        } else if (a == "--load") {
            if (!value(a, v)) return r;
            o.load = v;
        } else if (a == "--keys") {
            if (!value(a, v)) return r;
            err = applyKeys(o, v);
        } else if (a == "--lpt") {
            if (!value(a, v)) return r;
            err = applyLpt(o, v);
        } else if (a == "--com") {
            if (!value(a, v)) return r;
            err = applyCom(o, v);
        } else if (a == "--scanner") {
            if (!value(a, v)) return r;
            err = applyScanner(o, v);
        } else if (a == "--capcard") {
            if (!value(a, v)) return r;
            err = v.empty() ? "--capcard names no file for the pages" : applyCapCard(o, v);
        } else if (a == "--max-keys") {
            if (!value(a, v)) return r;
            err = applyMaxKeys(o, v);
        } else if (a.rfind("--", 0) == 0) {
            r.error = "unknown option " + a + " (see --help)";
            return r;
        } else {
            break;
        }
        if (!err.empty()) {
            r.error = err;
            return r;
        }
    }

    // The rest is the command tail, as DOS passes it: a blank, then the words.
    std::string tail;
    for (; i < args.size(); ++i) tail += " " + args[i];
    if (tail.size() > kMaxTail) {
        r.error = "the keystrokes are longer than the 126 characters of a DOS command line";
        return r;
    }
    o.machine.dos.commandTail = tail;
    if (o.machine.dos.drives.empty()) {
        o.machine.dos.drives.push_back(
            platform::DriveMapping{'C', std::filesystem::current_path()});
    }
    return r;
}

}  // namespace talven::app
