// The POST SCRIPT reader: any program text, read into the whole page or a range of any shape;
// what it read must save again.

#include "codec_fuzz_run.h"
#include "files/format_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talven;
    static auto* bench = new test::CodecBench;  // one drive and one page for the whole run
    fuzz::runReader(*bench, formatEntry(FormatId::PostScript), data, size, "FUZZ.PS");
    return 0;
}
