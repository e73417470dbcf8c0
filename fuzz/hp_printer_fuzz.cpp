// The HP PRINTER reader: any printer output, read into the whole page or a range of any shape
// (it is only read, so nothing is saved again).

#include "codec_fuzz_run.h"
#include "files/format_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talven;
    static auto* bench = new test::CodecBench;  // one drive and one page for the whole run
    fuzz::runReader(*bench, formatEntry(FormatId::HpPrinter), data, size, "FUZZ.PRN");
    return 0;
}
