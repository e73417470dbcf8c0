// The HP PRINTER reader: any printer output, read into the whole page or a range of any shape,
// must end without an access outside a buffer or the page, and the window it
// read must save again (as POST SCRIPT: HP PRINTER is only read).

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "codecs/contract/transfer_steps.h"
#include "codecs/contract/transfer_window.h"
#include "core/file_access.h"
#include "core/system.h"
#include "core/work_area.h"
#include "files/format_registry.h"
#include "support/test_system.h"

namespace {

// The work area comes from the virtual PC's DOS, as start-up takes it.
struct Bench {
    talven::test::TestSystem t;
    Bench() {
        talven::platform::Dos& dos = t.machine().dos();
        if (!talven::keepProgramImage(dos) || !talven::takeWorkArea(dos, t.system().start)) {
            throw std::runtime_error("no memory for the work area");
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talven;
    static Bench* bench = new Bench;  // one drive and one page for the whole run
    if (size < 8) return 0;
    System& s = bench->t.system();
    s.display.planesInUse = 1;
    s.codec = CodecState{};
    {
        std::ofstream out(bench->t.driveC() / "FUZZ.PRN", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 8), static_cast<std::streamsize>(size - 8));
    }
    setFileSpec(s, "C:\\FUZZ.PRN");
    if (!openFile(s)) return 0;
    if ((data[0] & 2) != 0) {
        setWholePageWindow(s);
    } else {
        // Corners anywhere, past the page too.
        RangeCorners c;
        c.startByte = static_cast<std::int16_t>(data[1] - 64);
        c.startBit = data[2] & 7;
        c.startRow = static_cast<std::int16_t>(data[3] * 4 - 100);
        c.endByte = static_cast<std::int16_t>(data[4] - 64);
        c.endBit = data[5] & 7;
        c.endRow = static_cast<std::int16_t>(data[6] * 4 - 100);
        setWindowCorners(s.codec.window, c);
    }
    const FormatEntry& hpPrinter = formatEntry(FormatId::HpPrinter);
    const bool accepted = readFileHeader(s, hpPrinter);
    if (accepted) readFileBody(s, hpPrinter);
    closeFile(s);
    if (accepted && (data[7] & 1) != 0) {
        setFileSpec(s, "C:\\AGAIN.PS");
        if (openFile(s) || createFile(s)) {
            writeFileBody(s, formatEntry(FormatId::PostScript));
            closeFile(s);
        }
    }
    return 0;
}
