/*
 * Keeps the card's page as a bitmap that placeLines copies raster lines into and that a form feed,
 * seen by printerByte, hands to the page writer. The touched_ flag links the two: a placed line
 * sets it, and only an eject that succeeds clears it together with the page.
 */
#include "platform/cap_card.h"

#include <algorithm>
#include <cstring>

#include "platform/dos.h"

namespace talven::platform {

namespace {

constexpr std::uint8_t kFormFeed = 0x0C;
// The pels of the last byte of a card row that lie on the page.
constexpr std::uint8_t kLastByteMask =
    static_cast<std::uint8_t>(0xFF00u >> (kCardPagePels - 8 * (kCardRowBytes - 1)));

}  // namespace

CapCard::CapCard(Dos& dos, CapCardConfig config, std::function<void(const std::string&)> report)
    : dos_(dos),
      writer_(std::move(config.writer)),
      port_(config.port),
      report_(std::move(report)),
      page_(std::size_t{kCardRowBytes} * kCardPageRows, 0) {}

void CapCard::placeLines(std::span<const std::uint16_t, kCardLineBlockWords> block) {
    const int x = block[0];
    const int y = block[1];
    const std::uint32_t count = block[2];
    const std::uint32_t lines = block[3];
    // Segment and offset are joined and split anew, which leaves an offset below 16: 2000h:0123h
    // is 20123h, looked up as segment 2012h plus 3 bytes.
    const std::uint32_t address = std::uint32_t{block[5]} * 16 + block[4];
    const std::uint32_t total = count * lines;
    if (total == 0) return;
    const std::uint8_t* data =
        dos_.memory(static_cast<std::uint16_t>(address / 16), address % 16 + total);
    if (data == nullptr) return;
    data += address % 16;
    // Only the columns left of the page's right edge are placed.
    const int width = std::min<int>(static_cast<int>(count), kCardRowBytes - x);
    if (width <= 0) return;
    for (std::uint32_t i = 0; i < lines; ++i) {
        const std::int64_t row = std::int64_t{y} - 1 + i;
        if (row < 0) continue;
        if (row >= kCardPageRows) break;
        std::uint8_t* to = page_.data() + static_cast<std::size_t>(row) * kCardRowBytes + x;
        // The source steps by the full line length even when the line is cut at the right edge.
        // The copied bytes replace what an earlier block placed there.
        std::memcpy(to, data + std::size_t{i} * count, static_cast<std::size_t>(width));
        // Byte column 318 starts at pel 2544, so 6 of its pels are on the page and the mask is
        // 0xFC.
        if (x + width == kCardRowBytes) to[width - 1] &= kLastByteMask;
        touched_ = true;
    }
}

bool CapCard::printerByte(std::uint8_t byte) {
    if (byte != kFormFeed || !touched_) return true;
    return eject();
}

bool CapCard::eject() {
    std::string error;
    if (writer_ && !writer_->writePage(page_, error)) {
        // Told once for a page, however often the system tries the form feed again.
        if (!failureReported_ && report_) report_("CAPCard: " + error);
        failureReported_ = true;
        return false;
    }
    failureReported_ = false;
    ++pagesWritten_;
    std::fill(page_.begin(), page_.end(), std::uint8_t{0});
    touched_ = false;
    return true;
}

}  // namespace talven::platform
