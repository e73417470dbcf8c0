// The readers of AMIGA IFF, LOTUS PIC, ASCII and HALO PIC, one target each: the reader is the
// one TALVEN_FUZZ_READER names (its row in the table), read as codec_fuzz_run.h reads a file.

#include <array>

#include "codec_fuzz_run.h"
#include "files/format_registry.h"

#ifndef TALVEN_FUZZ_READER
#error "TALVEN_FUZZ_READER names the reader of the target"
#endif

namespace {

struct Reader {
    talven::FormatId id;
    const char* file;
};

constexpr std::array<Reader, 4> kReaders = {{
    {talven::FormatId::AmigaIff, "FUZZ.IFF"},
    {talven::FormatId::LotusPic, "FUZZ.PIC"},
    {talven::FormatId::Ascii, "FUZZ.TXT"},
    {talven::FormatId::HaloPic, "FUZZ.PIC"},
}};
static_assert(TALVEN_FUZZ_READER >= 0 && TALVEN_FUZZ_READER < kReaders.size());

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talven;
    static auto* bench = new test::CodecBench;  // one drive and one page for the whole run
    const Reader& reader = kReaders[TALVEN_FUZZ_READER];
    fuzz::runReader(*bench, formatEntry(reader.id), data, size, reader.file);
    return 0;
}
