// SQZ pictures and fonts, chosen by bit 3 of the input's byte 7.

#include "codec_fuzz_run.h"
#include "codecs/sqz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talven;
    static auto* bench = new test::CodecBench;  // one drive and one page for the whole run
    static const FormatEntry picture =
        test::entryWith(FormatId::Sqz, sqzReadHeader, sqzWriteHeader, sqzReadBody, sqzWriteBody);
    static const FormatEntry font =
        test::entryWith(FormatId::SqzFont, sqzFontReadHeader, nullptr, sqzFontReadBody, nullptr);
    if (size < fuzz::kControlBytes) return 0;
    fuzz::runReader(*bench, (data[7] & 8) != 0 ? font : picture, data, size, "FUZZ.SQZ");
    return 0;
}
