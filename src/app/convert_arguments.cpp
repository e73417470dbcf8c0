#include "app/convert_arguments.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <iterator>

#include "app/convert_formats.h"
#include "files/file_commands.h"
#include "files/format_registry.h"
#include "ui/option_texts.h"

namespace talven::app {

namespace {

namespace pm = printer_model;

constexpr std::array<PrinterItem, 11> kPrinterItems = {{
    {"IBM", pm::kIbm},
    {"EPSON", pm::kEpson},
    {"8510", pm::kCItoh8510},
    {"TOSHIBA", pm::kToshiba},
    {"PROPRT", pm::kProprinter},
    {"24PROPR", pm::kProprinter24},
    {"GEMINI", pm::kGemini},
    {"LQnnnn", pm::kEpsonLq},
    {"HPLJ", pm::kHpLaserJet},
    {"RICOH", pm::kRicoh},
    {"CANONLB", pm::kCanonLbp},
}};

bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// A whole number from `low` to `high`, or nothing.
std::optional<int> numberIn(const std::string& text, int low, int high) {
    int v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || v < low || v > high)
        return std::nullopt;
    return v;
}

std::string printerList() {
    std::string list;
    for (const PrinterModelInfo& m : kPrinterModels) {
        std::string item;
        for (const PrinterItem& i : kPrinterItems) {
            if (i.model == m.model) item = std::string(i.item);
        }
        item.resize(8, ' ');
        std::string name(m.text);
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        std::string number = std::to_string(m.model);
        number.resize(3, ' ');
        list += "  ";
        list += number;
        list += item;
        list += name;
        list += '\n';
    }
    return list;
}

}  // namespace

std::span<const PrinterItem> printerItems() {
    return kPrinterItems;
}

std::optional<std::uint16_t> printerModelNamed(std::string_view name) {
    for (const PrinterItem& i : kPrinterItems) {
        if (sameLetters(i.item, name)) return i.model;
    }
    const std::optional<int> number =
        numberIn(std::string(name), 0, static_cast<int>(kPrinterModels.size()) - 1);
    if (number) return static_cast<std::uint16_t>(*number);
    return std::nullopt;
}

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
           "                             [--page N]\n"
           "       talven-convert IN OUT --print MODEL [--density 1..6] [--strikes 1|2]\n"
           "                             [--positive] [--from LABEL] [--width 1024..8192]\n"
           "\n"
           "Converts a picture between the formats of the workbench, PBM (P1 and P4 read, P4\n"
           "written) and PNG (any PNG read, light pels white; 1-bit PNG written). The formats\n"
           "of IN and OUT come from their extensions unless --from and --to name them by their\n"
           "format-list label (either case, - or _ for a blank) or by PBM or PNG.\n"
           "--width sets the page width in pels (1024, 2048, 4096 or 8192; default: the\n"
           "narrowest that holds the picture); wider pictures are cut to it.\n"
           "--page reads page N (1 to 999, default 1) of a file of several pages (DCX),\n"
           "where the workbench asks \"Enter Page:\".\n"
           "\n"
           "--print writes, instead of a picture, the printer stream that PRINT GO sends for\n"
           "the whole picture as the range: the job as the workbench's print file holds it,\n"
           "ready to copy to the printer. OUT may be - for standard output, a device, or\n"
           "'|COMMAND', run by /bin/sh -c with the stream on its standard input (as in\n"
           "'|lp -o raw'). MODEL is a model number or its MODEL item (either case).\n"
           "--density is the DENSITY item (default 1), --strikes the passes of the print\n"
           "head over each strip (default 1), and --positive prints the white pels instead\n"
           "of the black ones (POSIT; the default is NEGATE). Below the picture and right of\n"
           "its last pel the paper stays blank.\n"
           "\n"
           "formats:\n" +
           labels +
           "\n"
           "printer models (number, MODEL item, name):\n" +
           printerList();
}

ConvertArguments parseConvertArguments(const std::vector<std::string>& args) {
    ConvertArguments r;
    std::vector<std::string> files;
    // The print options may come before --print; they count only with it.
    PrintRequest request;
    bool printing = false;
    std::string printOption;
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
        } else if (a == "--page") {
            if (!value(v)) return r;
            const std::optional<int> page = numberIn(v, 1, 999);
            if (!page) {
                r.error = "--page wants a page number 1 to 999, not '" + v + "'";
                return r;
            }
            r.options.page = *page;
        } else if (a == "--print") {
            if (!value(v)) return r;
            const std::optional<std::uint16_t> model = printerModelNamed(v);
            if (!model) {
                r.error =
                    "--print wants a printer model number 0 to 13 or a MODEL item, not '" + v + "'";
                return r;
            }
            request.model = *model;
            printing = true;
        } else if (a == "--density") {
            if (!value(v)) return r;
            const std::optional<int> density = numberIn(v, 1, 6);
            if (!density) {
                r.error = "--density wants 1 to 6, not '" + v + "'";
                return r;
            }
            request.density = static_cast<std::uint8_t>(*density - 1);
            printOption = a;
        } else if (a == "--strikes") {
            if (!value(v)) return r;
            const std::optional<int> strikes = numberIn(v, 1, 2);
            if (!strikes) {
                r.error = "--strikes wants 1 or 2, not '" + v + "'";
                return r;
            }
            request.twoStrikes = *strikes == 2;
            printOption = a;
        } else if (a == "--positive") {
            request.negative = false;
            printOption = a;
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
    if (!printing && !printOption.empty()) {
        r.error = printOption + " goes with --print";
        return r;
    }
    if (printing && r.options.to) {
        r.error = "--print writes the printer stream: it takes no --to";
        return r;
    }
    if (printing) r.options.print = request;
    r.options.input = files[0];
    r.options.output = files[1];
    return r;
}

}  // namespace talven::app
