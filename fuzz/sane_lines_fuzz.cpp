// The SANE line assembler on frames a device might announce and bytes it might send: the first
// bytes choose the frame's layout and the line asked for, the rest is sane_read's data in
// pieces. Every delivered line must fit the line asked for, and no more lines than announced
// may come out.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <span>

#include "platform/sane_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 10) return 0;
    using talven::platform::SaneFrameShape;
    SaneFrameShape frame;
    frame.kind = (data[0] & 1) != 0 ? SaneFrameShape::Kind::Colour : SaneFrameShape::Kind::Grey;
    frame.depth = (data[0] >> 1) % 20;
    frame.pixelsPerLine = data[1] | (data[2] & 0x0F) << 8;
    frame.bytesPerLine = data[3] | (data[4] & 0x3F) << 8;
    frame.lines = static_cast<std::int8_t>(data[5]);
    frame.deviceDpi = 1 + (data[6] | data[7] << 8) % 2400;
    talven::platform::ScanParameters asked;
    asked.mode = data[8];
    asked.widthPels = static_cast<std::uint16_t>(8 * (1 + data[9]));
    talven::platform::SaneLineAssembler assembler(frame, asked);
    std::deque<talven::platform::DeliveredLine> lines;
    std::span<const std::uint8_t> rest(data + 10, size - 10);
    std::size_t piece = 1;
    while (!rest.empty()) {
        const std::size_t n = std::min(piece, rest.size());
        assembler.feed(rest.first(n), lines);
        rest = rest.subspan(n);
        piece = piece * 3 + 1;
    }
    for (const auto& line : lines) {
        if (line.bytes.size() > asked.lineBytes()) std::abort();
    }
    if (frame.lines >= 0 && lines.size() > static_cast<std::size_t>(frame.lines)) std::abort();
    return 0;
}
