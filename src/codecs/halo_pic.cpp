/*
 * Recognises a Dr. Halo screen picture by its first seven bytes and takes the geometry from a
 * fixed table of screens. The recogniser and the header reader share one lookup, so they agree on
 * which files are known.
 */
#include "codecs/halo_pic.h"

#include <array>
#include <optional>
#include <string_view>

#include "codecs/contract/io_buffer.h"
#include "core/system.h"

namespace talven {

namespace {

constexpr std::size_t kScreenByte = 6;
constexpr std::size_t kSignatureBytes = kScreenByte + 1;

// The lines the information panel adds under the geometry.
constexpr char kCgaNote[] = "Dr. Halo PIC, CGA 640 x 200 screen\nPicture data is not decoded";
constexpr char kHerculesNote[] =
    "Dr. Halo PIC, Hercules 720 x 348 screen\nPicture data is not decoded";
constexpr char kEgaNote[] = "Dr. Halo PIC, EGA 640 x 350 screen\nPicture data is not decoded";

struct HaloScreen {
    std::uint8_t mode = 0;
    std::uint16_t rowBytes = 0;
    std::uint16_t rows = 0;
    // Views one of the static texts above, so it stays valid after the returned copy is gone.
    std::string_view note;
};

// The pel width follows from the row bytes: 90 gives 720.
constexpr std::array<HaloScreen, 4> kScreens = {{
    {0x06, 80, 200, kCgaNote},
    {0x07, 90, 348, kHerculesNote},
    {0x0F, 80, 350, kEgaNote},
    {0x10, 80, 350, kEgaNote},
}};

std::optional<HaloScreen> screenOf(std::span<const std::uint8_t> head) {
    // The length is tested first, which keeps the reads of bytes 0, 1 and 6 inside a short head.
    if (head.size() < kSignatureBytes || head[0] != 'A' || head[1] != 'H') return std::nullopt;
    for (const HaloScreen& screen : kScreens) {
        if (screen.mode == head[kScreenByte]) return screen;
    }
    return std::nullopt;
}

}  // namespace

bool looksLikeHaloPic(std::span<const std::uint8_t> head) {
    return screenOf(head).has_value();
}

bool haloPicReadHeader(System& system) {
    const std::optional<HaloScreen> screen =
        screenOf(std::span<const std::uint8_t>(headerBytes(system)).first(kHaloPicHeaderBytes));
    if (!screen) return false;
    CodecState& codec = system.codec;
    codec.fileRowBytes = screen->rowBytes;
    codec.fileRows = screen->rows;
    codec.fileWidth = static_cast<std::uint16_t>(8 * screen->rowBytes);
    codec.infoNote = screen->note;
    return true;
}

}  // namespace talven
