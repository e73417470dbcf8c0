// talven-convert: batch conversion of pictures with the workbench's codecs, no window.

#include <cstdio>
#include <string>
#include <vector>

#include "app/convert.h"
#include "app/convert_arguments.h"
#include "app/host_options.h"

int main(int argc, char** argv) {
    using namespace talven::app;
    const std::vector<std::string> args(argv + 1, argv + argc);
    ConvertArguments parsed = parseConvertArguments(args);
    if (parsed.help) {
        std::fputs(convertUsage().c_str(), stdout);
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "talven-convert: %s (--help lists the formats)\n",
                     parsed.error.c_str());
        return 2;
    }
    // A host program like talven: under tnems, its pages are tnems's.
    parsed.options.tnemsAddress = tnemsDriverAddress();
    ConvertReporter reporter;
    reporter.progress = [](const std::string& line) {
        std::fprintf(stderr, "talven-convert: %s\n", line.c_str());
    };
    reporter.warning = [](const std::string& line) {
        std::fprintf(stderr, "talven-convert: warning: %s\n", line.c_str());
    };
    if (const auto error = convertPicture(parsed.options, reporter)) {
        std::fprintf(stderr, "talven-convert: %s\n", error->c_str());
        return 1;
    }
    return 0;
}
