// CHECK: any file, of any length, is opened, its first 132 bytes read and named. The command
// must end without an access outside a buffer, close the file and show one of its result
// lines: the read error for a file shorter than 132 bytes, else what the header says.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "codecs/codec_bench.h"
#include "core/unwinds.h"
#include "files/header_check.h"

namespace {

// The result lines the command may show; the Mac line goes on with an 11-letter name.
bool knownResult(const std::string& line) {
    using namespace talven;
    static const char* const kResults[] = {
        kCheckReadError,  kCheckMacZeroes,  kCheckMacNoHeader, kCheckMsp,   kCheckGem,
        kCheckRle,        kCheckPcx,        kCheckSqz,         kCheckBload, kCheckWips,
        kCheckPcPaint150, kCheckPcPaint200, kCheckIsf,         kCheckLotus, kCheckUnknown,
    };
    for (const char* r : kResults) {
        if (line == r) return true;
    }
    const std::string_view mac = kCheckMacName;
    return line.size() == mac.size() + 11 && line.compare(0, mac.size(), mac) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talven;
    static auto* bench = new test::CodecBench;  // one drive for the whole run
    static std::string shown;                   // every text the command put on the screen
    static const bool traced = [] {
        bench->test().machine().setScreenTextTrace(
            [](int, int, std::span<const std::uint8_t> text) {
                shown.append(text.begin(), text.end());
                shown += '\n';
            });
        return true;
    }();
    (void)traced;
    {
        std::ofstream out(bench->hostPath("FUZZ.PIC"), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    shown.clear();
    System& s = bench->system();
    try {
        checkCommand(s, [](System& system) {
            setFileSpec(system, "C:\\FUZZ.PIC");
            return true;
        });
    } catch (const EndCommand&) {
    }
    const std::string expected =
        size < kCheckedHeaderBytes
            ? std::string(kCheckReadError)
            : recogniseHeader(
                  std::span<const std::uint8_t, kCheckedHeaderBytes>(data, kCheckedHeaderBytes));
    if (s.files.currentFile != 0 || !knownResult(expected)) std::abort();
    // A Mac name may hold a line feed, which breaks the box into more lines.
    if (expected.find('\n') == std::string::npos && shown.find(expected) == std::string::npos) {
        std::abort();
    }
    return 0;
}
