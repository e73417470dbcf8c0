#include "app/convert_arguments.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "app/convert_formats.h"
#include "files/file_commands.h"
#include "files/format_registry.h"

namespace talven::app {

std::string convertUsage() {
    std::string labels;
    for (const FormatChoice& c : formatList()) {
        const bool reads = offeredIn(c, FileCommand::Read) && hasHandlers(c, Direction::Read);
        const bool writes = offeredIn(c, FileCommand::Save) && hasHandlers(c, Direction::Write);
        if (!reads && !writes) continue;
        labels += "  \"" + std::string(c.label) + "\" (" +
                  std::string(formatEntry(c.formatIndex).tag) + ", " +
                  (reads && writes ? "read and write"
                   : reads         ? "read"
                                   : "write") +
                  "): " + std::string(c.description) + "\n";
    }
    return "usage: talven-convert IN OUT [--from LABEL] [--to LABEL] [--width 1024..8192]\n"
           "\n"
           "Converts a picture between the formats of the workbench, PBM (P1 and P4 read, P4\n"
           "written) and PNG (any PNG read, light pels white; 1-bit PNG written). The formats\n"
           "of IN and OUT come from their extensions unless --from and --to name them by their\n"
           "format-list label (either case, - or _ for a blank) or by PBM or PNG.\n"
           "--width sets the page width in pels (1024, 2048, 4096 or 8192; default: the\n"
           "narrowest that holds the picture); wider pictures are cut to it.\n"
           "\n"
           "formats:\n" +
           labels;
}

ConvertArguments parseConvertArguments(const std::vector<std::string>& args) {
    ConvertArguments r;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            r.help = true;
            return r;
        }
        if (a == "--from" || a == "--to") {
            if (!value(v)) return r;
            (a == "--from" ? r.options.from : r.options.to) = v;
        } else if (a == "--width") {
            if (!value(v)) return r;
            int width = 0;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), width);
            if (ec != std::errc() || p != v.data() + v.size() ||
                std::find(std::begin(kPageWidths), std::end(kPageWidths), width) ==
                    std::end(kPageWidths)) {
                r.error = "--width wants 1024, 2048, 4096 or 8192, not '" + v + "'";
                return r;
            }
            r.options.widthPels = width;
        } else if (a.size() > 1 && a[0] == '-' && a != "--") {
            r.error = "unknown option '" + a + "'";
            return r;
        } else if (a == "--") {
            files.insert(files.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                         args.end());
            break;
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) {
        r.error = "wants an input and an output file";
        return r;
    }
    r.options.input = files[0];
    r.options.output = files[1];
    return r;
}

}  // namespace talven::app
