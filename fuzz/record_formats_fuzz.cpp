// The readers of the run-length and record formats (HALO CUT, RLE, NEWSMASTER, PRINT SHOP, DCX,
// FAX, PDA, WPG, IBM ISF), one target each from this source: TALVEN_FUZZ_ENTRY names the
// registry entry. Any file, read into the whole page or a range of any shape, must end without
// an access outside a buffer or the page, and the window it read must save again (HALO CUT,
// FAX and WPG write). Seeds: fuzz/corpus/<reader>, each file behind the eight control bytes of
// codec_fuzz_run.h (e.g. build/fuzz/fuzz/fuzz_wpg_reader fuzz/corpus/wpg).

#include "codec_fuzz_run.h"
#include "files/format_registry.h"

#ifndef TALVEN_FUZZ_ENTRY
#error "TALVEN_FUZZ_ENTRY names the registry entry of the reader"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talven;
    static auto* bench = new test::CodecBench;  // one drive and one page for the whole run
    const FormatEntry& entry = formatEntry(static_cast<FormatId>(TALVEN_FUZZ_ENTRY));
    fuzz::runReader(*bench, entry, data, size, "FUZZ.DAT");
    return 0;
}
