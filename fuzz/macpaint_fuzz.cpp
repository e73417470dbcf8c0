// The MacPaint reader: the three guesses, the question when they fail, the packed rows.

#include "codec_fuzz_run.h"
#include "codecs/macpaint.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talven;
    static auto* bench = new test::CodecBench;  // one drive and one page for the whole run
    static const FormatEntry mac = test::entryWith(
        FormatId::MacPaint, macPaintReadHeader, macBinaryWriteHeader, nullptr, macBinaryWriteBody);
    fuzz::runReader(*bench, mac, data, size, "FUZZ.MAC", fuzz::Questions::Answered);
    return 0;
}
