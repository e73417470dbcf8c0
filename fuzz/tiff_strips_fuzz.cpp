// talven-convert's TIFF reading with the strips of fax code decoded on worker threads against
// the same file read strip after strip by the workbench's reader: any file must give the same
// error, or the same PBM, warnings and completeness, both ways, without an access outside a buffer.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/convert.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Read {
    talven::app::ConvertResult result;
    std::string warnings;
    std::string pbm;
};

Read toPbm(const fs::path& dir, unsigned threads) {
    talven::app::ConvertOptions options;
    options.input = dir / "in.tif";
    options.output = dir / "out.pbm";
    options.stripThreads = threads;
    std::error_code ec;
    fs::remove(options.output, ec);
    Read read;
    talven::app::ConvertReporter reporter;
    reporter.warning = [&read](const std::string& w) { read.warnings += w + "\n"; };
    read.result = talven::app::convertPicture(options, reporter);
    read.pbm = readAll(options.output);
    return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path dir = [] {
        const fs::path d =
            fs::temp_directory_path() / ("talven-fuzz-strips-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    {
        std::ofstream out(dir / "in.tif", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const Read old = toPbm(dir, 0);
    const Read parallel = toPbm(dir, 3);
    if (old.result.error != parallel.result.error ||
        old.result.incomplete != parallel.result.incomplete || old.warnings != parallel.warnings ||
        old.pbm != parallel.pbm) {
        std::fprintf(stderr, "the workers' page differs from the reader's (%u workers)\n",
                     parallel.result.stripThreads);
        std::abort();
    }
    return 0;
}
