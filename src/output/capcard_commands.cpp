/*
 * Sends the scan range to the card one raster line at a time. Each fetch fills the I/O buffer with
 * a batch of lines, and every line goes out in a service call of its own that points into that
 * buffer. The y position runs on across fetches, while the offset starts again at 0.
 */
#include "output/capcard_commands.h"

#include <array>
#include <cstdint>
#include <optional>

#include "codecs/contract/fetch_rows.h"
#include "core/progress_mark.h"
#include "core/system.h"
#include "core/tones.h"
#include "core/unwinds.h"
#include "display/refresh.h"
#include "platform/regs.h"
#include "scan/scan_geometry.h"

namespace talven {

namespace {

constexpr std::uint8_t kResolution300 = 0x30;
// Interrupt 17h, the CAPCard's function and subfunction, for "printer" FFFFh.
constexpr std::uint8_t kCardFunction = 0x10;
constexpr std::uint8_t kCardSubfunction = 0x2F;
constexpr std::uint16_t kCardPrinter = 0xFFFF;

}  // namespace

void capCardGoCommand(System& system) {
    system.scan.scanResolution = kResolution300;
    const ScanGeometry g = prepareScanGeometry(system);
    auto y = static_cast<std::uint16_t>(system.scan.locY);
    const auto x = static_cast<std::uint16_t>(system.scan.locX);
    progressReset(system);

    platform::Regs regs;
    regs.setAh(kCardFunction);
    regs.setAl(kCardSubfunction);
    regs.dx = kCardPrinter;
    std::array<std::uint16_t, 7> block{};
    while (const std::optional<std::uint16_t> fetched = fetchRows(system)) {
        progressTick(system);
        // Only whole lines are sent: with 318-byte lines, a fetch of 954 bytes gives offsets 0,
        // 318 and 636. The offset stays below the 16-bit byte count, so narrowing it loses
        // nothing.
        for (std::uint32_t offset = 0; offset + g.lineBytes <= *fetched; offset += g.lineBytes) {
            y = static_cast<std::uint16_t>(y + 1);
            block = {x,
                     y,
                     g.lineBytes,
                     1,
                     static_cast<std::uint16_t>(offset),
                     system.start.ioBufferSegment,
                     g.lineBytes};
            system.machine.printers().capCardService(regs, block);
        }
    }
    blip(system);
    refreshWindow(system);
    // This call does not return, so the tone and the redraw have to come before it.
    endCommand();
}

}  // namespace talven
