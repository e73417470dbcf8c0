// The screen dumps and the simple raster readers (PIG, RAS, BASIC, ART, NEWSROOM PRO, PRINT
// POWER, PMG, DEGAS) in one target: the input's first byte picks the reader (for the screen
// dumps also the layout), the rest goes to the shared reader run. TALVEN_FUZZ_READER=NAME keeps
// the target on one reader (the names below), so that each can be fuzzed on its own.

#include <array>
#include <cstdlib>
#include <string_view>

#include "codec_fuzz_run.h"

namespace {

struct Reader {
    std::string_view name;
    talven::FormatId format;
    std::uint8_t layouts;  // screen layouts the reader is run with; 0 for none
};

constexpr std::array<Reader, 9> kReaders = {{
    {"pig", talven::FormatId::Pig, 0},
    {"ras", talven::FormatId::Ras, 0},
    {"basic", talven::FormatId::BasicBlock, 0},
    {"art", talven::FormatId::Art, 0},
    {"newsroom", talven::FormatId::NewsroomPro, 0},
    {"printpower", talven::FormatId::PrintPower, 0},
    {"pmg", talven::FormatId::PrinterMagic, 0},
    {"degas", talven::FormatId::Degas, 0},
    {"bload", talven::FormatId::ScreenDump, 9},
}};

// The reader TALVEN_FUZZ_READER names, or none for all of them.
const Reader* onlyReader() {
    const char* name = std::getenv("TALVEN_FUZZ_READER");
    if (name == nullptr) return nullptr;
    for (const Reader& r : kReaders) {
        if (r.name == name) return &r;
    }
    std::abort();  // a name of no reader: the run would test nothing
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talven;
    static auto* bench = new test::CodecBench;  // one drive and one page for the whole run
    static const Reader* only = onlyReader();
    if (size < 1 + fuzz::kControlBytes) return 0;
    const Reader& reader = only != nullptr ? *only : kReaders[data[0] % kReaders.size()];
    const std::uint8_t layout =
        reader.layouts != 0 ? data[0] / kReaders.size() % reader.layouts : 0;
    fuzz::runReader(*bench, formatEntry(reader.format), data + 1, size - 1, "FUZZ.PIC",
                    fuzz::Questions::None, layout);
    return 0;
}
