// The Microsoft Paint reader.

#include "codec_fuzz_run.h"
#include "codecs/contract/uncompressed.h"
#include "codecs/msp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talven;
    static auto* bench = new test::CodecBench;  // one drive and one page for the whole run
    static const FormatEntry msp =
        test::entryWith(FormatId::Msp, mspReadHeader, mspWriteHeader, nullptr, writeUncompressed);
    fuzz::runReader(*bench, msp, data, size, "FUZZ.MSP");
    return 0;
}
