// HP soft fonts for typing: the header handler of "HP SOFT FONT", then four characters typed
// from the file through readByte, at a page place the input's first four bytes choose (past
// the page's right edge and bottom too); bytes 4 to 7 are the characters.

#include <filesystem>
#include <fstream>

#include "codecs/codec_bench.h"
#include "codecs/contract/transfer_steps.h"
#include "draw/soft_font_typing.h"
#include "files/format_registry.h"

namespace {
constexpr std::size_t kControlBytes = 8;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talven;
    static auto* bench = new test::CodecBench;  // one drive and one page for the whole run
    if (size < kControlBytes) return 0;
    System& s = bench->system();
    s.codec = CodecState{};
    {
        std::ofstream out(bench->hostPath("FUZZ.SFP"), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + kControlBytes),
                  static_cast<std::streamsize>(size - kControlBytes));
    }
    if (!bench->open("FUZZ.SFP")) return 0;
    if (readFileHeader(s, formatEntry(FormatId::SoftFont))) {
        SoftFontFile file(s, 0);
        file.seekTo(kSoftFontOpeningBytes);
        const std::optional<SoftFontHeader> header = readSoftFontHeader(file);
        if (header) {
            std::int32_t pel = (data[0] | data[1] << 8) % 1100;
            const std::int32_t row = (data[2] | data[3] << 8) % 800;
            for (std::size_t i = 4; i < kControlBytes; ++i) {
                const std::optional<int> advance =
                    typeSoftFontCharacter(s, *header, file, data[i], pel, row);
                if (advance) pel += *advance;
            }
        }
    }
    closeFile(s);
    return 0;
}
