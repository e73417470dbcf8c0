/*
 * Turns the command-line words into the options of one conversion or of a batch, and builds the
 * usage text. The parser walks the words once from left to right, gathering files, batch settings
 * and print settings in locals, and then checks which of them go together. The first problem found
 * ends it with the reason in the error field, so the rest of a result holding an error is not
 * meant for use. Printer and letter values go through small lookups that give nothing for a bad
 * value and leave the message to the parser.
 */
#include "app/convert_arguments.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <iterator>

#include "app/convert_formats.h"
#include "app/cp437.h"
#include "files/file_commands.h"
#include "files/format_registry.h"
#include "ui/option_texts.h"

namespace talven::app {

namespace {

namespace pm = printer_model;

// Both the --print lookup and the printer list of the usage text read this table, so a name added
// here is accepted and shown at once.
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

// The sizes are compared first because std::equal takes only the start of b and would read past
// its end if b were shorter. The casts matter too: toupper is undefined for a negative char, which
// a byte above 127 can be.
bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// A whole number from `low` to `high`, or nothing.
std::optional<int> numberIn(const std::string& text, int low, int high) {
    // from_chars takes no leading blank and no plus sign, and reports a number too large for int
    // through ec. Comparing p with the end of the text refuses trailing characters, so "12x" gives
    // nothing instead of 12.
    int v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || v < low || v > high)
        return std::nullopt;
    return v;
}

// One character of code page 437 as the terminal gives it (UTF-8), or nothing.
std::optional<std::uint8_t> characterNamed(const std::string& text) {
    // A single byte is taken as the code itself, so "7" gives 55, the code of the digit, not 7.
    if (text.size() == 1) return static_cast<std::uint8_t>(text[0]);
    // Only the upper half is searched, as UTF-8 writes the ASCII characters in one byte, which the
    // line above has handled. An é arrives as two bytes and is found at 0x82.
    for (int c = 0x80; c <= 0xFF; ++c) {
        const auto code = static_cast<std::uint8_t>(c);
        if (cp437ToUtf8(std::span(&code, 1)) == text) return code;
    }
    return std::nullopt;
}

// Builds one line per printer model, in table order, with columns padded by blanks.
std::string printerList() {
    std::string list;
    for (const PrinterModelInfo& m : kPrinterModels) {
        // Stays empty for a model that no MODEL item selects; the padding below then leaves its
        // column blank, and the model can still be chosen by number.
        std::string item;
        for (const PrinterItem& i : kPrinterItems) {
            if (i.model == m.model) item = std::string(i.item);
        }
        // The longest items have seven letters, so eight columns keep at least one blank before
        // the name.
        item.resize(8, ' ');
        std::string name(m.text);
        // A name made only of blanks is no trouble: the first erase empties it, and in the second
        // npos + 1 wraps to 0, which is a valid position in an empty string.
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

// Item names are tried before numbers because "8510" is an item written in digits. As a number it
// would be beyond the last model and be refused.
std::optional<std::uint16_t> printerModelNamed(std::string_view name) {
    for (const PrinterItem& i : kPrinterItems) {
        if (sameLetters(i.item, name)) return i.model;
    }
    // The upper limit follows the size of the model table, while the parser's message and the
    // usage text spell the range out and have to be changed by hand.
    const std::optional<int> number =
        numberIn(std::string(name), 0, static_cast<int>(kPrinterModels.size()) - 1);
    if (number) return static_cast<std::uint16_t>(*number);
    return std::nullopt;
}

// Two or more digits are a code, anything else a character: "65" gives 65, "07" gives 7, but "7"
// gives 55. A digit string out of range, such as "256", gives nothing and is not tried as a
// character.
std::optional<std::uint8_t> letterNamed(const std::string& text) {
    if (text.size() >= 2 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const std::optional<int> code = numberIn(text, 0, 255);
        if (!code) return std::nullopt;
        return static_cast<std::uint8_t>(*code);
    }
    return characterNamed(text);
}

// The format and printer lists come from the tables, but the option text is fixed. Its ranges and
// defaults repeat what the parser enforces, so a change to one needs the same change in the other.
std::string convertUsage() {
    std::string labels;
    for (const FormatChoice& c : formatList()) {
        // A direction counts only if the format is offered in that command and also has handlers
        // for it. An entry with neither direction is left out of the list.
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
           "                     [--strict] [--letter C] [--page N]\n"
           "       talven-convert --to LABEL --out-dir DIR [-j N] [options] FILE...\n"
           "       talven-convert IN OUT --print MODEL [--density 1..6] [--strikes 1|2]\n"
           "                             [--positive] [--from LABEL] [--width 1024..8192]\n"
           "\n"
           "Converts a picture between the formats of the workbench, PBM (P1 and P4 read, P4\n"
           "written) and PNG (any PNG read, light pels white; 1-bit PNG written). The format\n"
           "of IN comes from its content and its extension, that of OUT from its extension\n"
           "(.img is GEM), unless --from and --to name them by their format-list label\n"
           "(either case, - or _ for a blank) or by PBM or PNG. Two labels\n"
           "are the converter's own: \"TIFF G4\" writes a Group 4 (T.6) fax TIFF and \"TIFF G3\"\n"
           "a two-dimensional Group 3 one; read, they name the TIFF reader, which takes every\n"
           "TIFF fax code.\n"
           "--width sets the page width in pels (1024, 2048, 4096 or 8192; default: the\n"
           "narrowest that holds the picture); wider pictures are cut to it.\n"
           "IN may be - for standard input (the format by its content or --from), OUT - for\n"
           "standard output (the format by --to, PBM when none is given). A MacPaint file\n"
           "that does not look like one is read with a warning; --strict refuses it.\n"
           "\n"
           "--out-dir converts every FILE to LABEL into DIR (made if needed), each keeping its\n"
           "name with the format's extension, N at a time (-j; default: one per core); one\n"
           "file's failure stops no other, and a summary ends the run.\n"
           "\n"
           "exit status: 0 converted; 1 failed (nothing written); 2 usage error; 3 written,\n"
           "but less than the input held (its data ended early, or the page or the output\n"
           "format cut it; the warnings say what). With --out-dir: 1 when any file failed, else 3\n"
           "when any was written incomplete.\n"
           "\n"
           "--letter gives the character an \"HP LETTER\" stands for, which SAVE asks for:\n"
           "one character (in code page 437; 7 is the digit seven), or its code 0 to 255\n"
           "written with two or more digits (65 or 065 for A, 07 for code 7). Writing\n"
           "HP LETTER needs it; the picture must keep 16 + rows x bytes per row at 9999 bytes\n"
           "or fewer.\n"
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

// Help and version return at once, without the checks on files, so they work on their own; an
// error in an earlier word still comes first. When an option is repeated, the last value counts.
ConvertArguments parseConvertArguments(const std::vector<std::string>& args) {
    ConvertArguments r;
    std::vector<std::string> files;
    std::optional<std::string> outDir;
    std::optional<unsigned> jobs;
    std::vector<std::string> perFile;
    // The print options may come before --print; they count only with it.
    PrintRequest request;
    bool printing = false;
    std::string printOption;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next word as the value whatever it looks like, even with a leading dash, and
        // moves i onto it. On a missing value it sets the error, and the caller only has to
        // return.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        // Remembers where the option itself stands, since value() may move i. For "--to PNG" at
        // positions 4 and 5, before stays 4 and i becomes 5, and keep() copies both words.
        const std::size_t before = i;
        // What every file of a batch is converted with: the options, not the files, --out-dir
        // or -j.
        auto keep = [&] {
            perFile.insert(perFile.end(), args.begin() + static_cast<std::ptrdiff_t>(before),
                           args.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        };
        // This option and -j leave the loop body through continue, so keep() does not see them. A
        // child given --out-dir would parse its own command line as a batch.
        if (a == "--out-dir") {
            if (!value(v)) return r;
            outDir = v;
            continue;
        }
        if (a == "-j" || a == "--jobs") {
            if (!value(v)) return r;
            // Zero is refused here because a batch with jobs 0 means one per core, which is asked
            // for by leaving the option out.
            const std::optional<int> n = numberIn(v, 1, 1024);
            if (!n) {
                r.error = a;
                r.error += " wants a number of conversions at a time, 1 to 1024, not '" + v + "'";
                return r;
            }
            jobs = static_cast<unsigned>(*n);
            continue;
        }
        if (a == "--help" || a == "-h") {
            r.help = true;
            return r;
        }
        if (a == "--version") {
            r.version = true;
            return r;
        }
        if (a == "--from" || a == "--to") {
            // The label is stored as typed, and nothing here checks that it names a format.
            if (!value(v)) return r;
            (a == "--from" ? r.options.from : r.options.to) = v;
        } else if (a == "--width") {
            if (!value(v)) return r;
            int width = 0;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), width);
            // The width must be one of the listed values, not merely lie between them: 3000 is
            // refused like "1024x", where p stops before the end.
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
            // The model goes into the local request, which reaches the options only after all
            // words are read. That lets --density and --strikes stand before or after --print.
            request.model = *model;
            printing = true;
        } else if (a == "--density") {
            if (!value(v)) return r;
            const std::optional<int> density = numberIn(v, 1, 6);
            if (!density) {
                r.error = "--density wants 1 to 6, not '" + v + "'";
                return r;
            }
            // Stored from zero, so --density 4 becomes 3.
            request.density = static_cast<std::uint8_t>(*density - 1);
            // Kept for the message below: if --print is missing, the last print option given is
            // the one named.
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
        } else if (a == "--strict") {
            r.options.strict = true;
        } else if (a == "--positive") {
            request.negative = false;
            printOption = a;
        } else if (a == "--letter") {
            if (!value(v)) return r;
            r.options.letter = letterNamed(v);
            // Tests whether there is a value, not the value itself, because code 0, written "00",
            // is a valid letter.
            if (!r.options.letter) {
                r.error = "--letter wants one character or a code 0 to 255, not '" + v + "'";
                return r;
            }
        } else if (a.size() > 1 && a[0] == '-' && a != "--") {
            r.error = "unknown option '" + a + "'";
            return r;
        }
        // Here a is a known option whose value, if it has one, has been read. It still refers to
        // the option's own word although i may have moved on.
        if (a.size() > 1 && a[0] == '-' && a != "--") {
            keep();
        } else if (a == "--") {
            // Everything after "--" is a file, even a name starting with a dash. The batch runner
            // relies on this when it builds a child's command line.
            files.insert(files.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                         args.end());
            break;
        } else {
            files.push_back(a);
        }
    }
    if (jobs && !outDir) {
        r.error = "-j goes with --out-dir";
        return r;
    }
    // A batch returns from inside this block, so the limit of two files below does not apply and
    // the single input and output stay empty.
    if (outDir) {
        // Without a label there would be no extension to name the outputs with.
        if (!r.options.to) {
            r.error = "--out-dir wants --to: the format every file is converted to";
            return r;
        }
        if (r.options.print) {
            r.error = "--out-dir converts pictures: it takes no --print";
            return r;
        }
        if (files.empty()) {
            r.error = "--out-dir wants the files to convert";
            return r;
        }
        BatchArguments batch;
        batch.outDir = *outDir;
        batch.inputs.assign(files.begin(), files.end());
        // No -j becomes 0, which the batch runner replaces by the number of cores.
        batch.jobs = jobs.value_or(0);
        batch.perFile = std::move(perFile);
        r.batch = std::move(batch);
        return r;
    }
    if (files.size() > 2) {
        r.error = "too many arguments: wants one input and one output file, not " +
                  std::to_string(files.size()) + " files (--out-dir converts many)";
        return r;
    }
    if (files.size() != 2) {
        r.error = "wants an input and an output file";
        return r;
    }
    // Print settings alone are refused instead of being dropped silently.
    if (!printing && !printOption.empty()) {
        r.error = printOption + " goes with --print";
        return r;
    }
    if (printing && r.options.to) {
        r.error = "--print writes the printer stream: it takes no --to";
        return r;
    }
    if (printing && r.options.letter) {
        r.error = "--print writes the printer stream: it takes no --letter";
        return r;
    }
    // Setting the optional is what marks this as a print job, so it happens only once the
    // conflicts with --to and --letter are ruled out.
    if (printing) r.options.print = request;
    r.options.input = files[0];
    r.options.output = files[1];
    return r;
}

}  // namespace talven::app
