// GIF files: any screen descriptor, colour tables, extension blocks, image descriptor and LZW
// data, read into the whole page or a range of any shape with one or four colour planes.

#include "codec_fuzz_run.h"
#include "codecs/gif.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talven;
    static auto* bench = new test::CodecBench;  // one drive and one page for the whole run
    static const FormatEntry gif =
        test::entryWith(FormatId::Gif, gifReadHeader, nullptr, gifReadBody, nullptr);
    if (size < fuzz::kControlBytes) return 0;
    fuzz::runReader(*bench, gif, data, size, "FUZZ.GIF");
    return 0;
}
