// TIFF files: any header, directory, strip tables and strip data, read into the whole page or
// a range of any shape with one or four colour planes, and saved again uncompressed or with
// PackBits (bit 3 of the input's byte 7).

#include "codec_fuzz_run.h"
#include "codecs/tiff.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talven;
    static auto* bench = new test::CodecBench;  // one drive and one page for the whole run
    static const FormatEntry uncompressed = test::entryWith(
        FormatId::Tiff, tiffReadHeader, tiffWriteHeader, tiffReadBody, tiffWriteBody);
    static const FormatEntry packBits = test::entryWith(
        FormatId::Tiff, tiffReadHeader, tiffPackWriteHeader, tiffReadBody, tiffPackWriteBody);
    if (size < fuzz::kControlBytes) return 0;
    fuzz::runReader(*bench, (data[7] & 8) != 0 ? packBits : uncompressed, data, size, "FUZZ.TIF");
    return 0;
}
