// The IMG family: GEM Paint images, EFS images and Datacopy WIPS images (uncompressed and fax
// blocks), chosen by the input's byte 7.

#include "codec_fuzz_run.h"
#include "codecs/contract/uncompressed.h"
#include "codecs/gem_img.h"
#include "codecs/img_family.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talven;
    static auto* bench = new test::CodecBench;  // one drive and one page for the whole run
    static const FormatEntry entries[] = {
        test::entryWith(FormatId::GemImage, gemReadHeader, gemWriteHeader, nullptr, gemWriteBody),
        test::entryWith(FormatId::Efs, efsReadHeader, efsWriteHeader, nullptr, writeUncompressed),
        test::entryWith(FormatId::Wips, wipsReadHeader, wipsWriteHeader, wipsReadBody,
                        writeUncompressed),
    };
    if (size < fuzz::kControlBytes) return 0;
    const std::size_t which = (data[7] >> 3) % 4;  // GEM twice as often: it has the most code
    fuzz::runReader(*bench, entries[which == 3 ? 0 : which], data, size, "FUZZ.IMG");
    return 0;
}
