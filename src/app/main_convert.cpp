// talven-convert: batch conversion of pictures with the workbench's codecs, no window.

#include <cstdio>
#include <string>
#include <vector>

#include "app/convert.h"
#include "app/convert_arguments.h"
#include "app/convert_batch.h"
#include "app/convert_workbench.h"
#include "app/host_options.h"

int main(int argc, char** argv) {
    using namespace talven::app;
    removeScratchOnSignals();
    const std::vector<std::string> args(argv + 1, argv + argc);
    ConvertArguments parsed = parseConvertArguments(args);
    // Help and version are answered before the parse error is looked at, so `--help` still prints
    // the usage when another argument is wrong.
    if (parsed.help) {
        std::fputs(convertUsage().c_str(), stdout);
        return 0;
    }
    if (parsed.version) {
        std::printf("talven-convert %s\n", kTalvenVersion);
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "talven-convert: %s (--help lists the formats)\n",
                     parsed.error.c_str());
        return kExitUsage;
    }
    if (parsed.batch) return runBatch(*parsed.batch, parsed.options);
    // A host program like talven: under tnems, its pages are tnems's.
    parsed.options.tnemsAddress = tnemsDriverAddress();
    // Progress, warnings and errors all go to stderr with the program's name in front; main itself
    // writes only the usage and version text to stdout.
    ConvertReporter reporter;
    reporter.progress = [](const std::string& line) {
        std::fprintf(stderr, "talven-convert: %s\n", line.c_str());
    };
    reporter.warning = [](const std::string& line) {
        std::fprintf(stderr, "talven-convert: warning: %s\n", line.c_str());
    };
    const ConvertResult result = convertPicture(parsed.options, reporter);
    if (result.error) {
        std::fprintf(stderr, "talven-convert: %s\n", result.error->c_str());
        return kExitFailed;
    }
    // An error has already returned above, so a result that is merely incomplete gets its own exit
    // code and a calling script can tell the two apart.
    return result.incomplete ? kExitIncomplete : 0;
}
