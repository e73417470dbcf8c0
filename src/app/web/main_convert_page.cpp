// talven-convert in the page: the converter's command line on the page's file system, one file
// at a time. The page starts a fresh instance for each conversion.

#include <cstdio>
#include <string>
#include <vector>

#include "app/convert.h"
#include "app/convert_arguments.h"

int main(int argc, char** argv) {
    using namespace talven::app;
    const std::vector<std::string> args(argv + 1, argv + argc);
    ConvertArguments parsed = parseConvertArguments(args);
    if (!parsed.error.empty() || parsed.batch) {
        std::fprintf(stderr, "talven-convert: %s\n",
                     parsed.batch ? "--out-dir is not in the page" : parsed.error.c_str());
        return kExitUsage;
    }
    ConvertReporter reporter;
    reporter.progress = [](const std::string&) {};
    reporter.warning = [](const std::string& line) {
        std::fprintf(stderr, "talven-convert: warning: %s\n", line.c_str());
    };
    const ConvertResult result = convertPicture(parsed.options, reporter);
    if (result.error) {
        std::fprintf(stderr, "talven-convert: %s\n", result.error->c_str());
        return kExitFailed;
    }
    return result.incomplete ? kExitIncomplete : 0;
}
