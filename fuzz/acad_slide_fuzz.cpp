// The ACAD SLD reader: any records after any header, drawn into the whole page or a range of
// any shape with the page line's walk; what it read must save again as a slide.

#include "codec_fuzz_run.h"
#include "files/format_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talven;
    static auto* bench = new test::CodecBench;  // one drive and one page for the whole run
    fuzz::runReader(*bench, formatEntry(FormatId::AcadSlide), data, size, "FUZZ.SLD");
    return 0;
}
