#include "core/page_store.h"

#include <algorithm>
#include <cstring>

namespace talven {

namespace {
constexpr std::uint32_t kStripeStart = 28672;  // the last 4 KB of the last band
constexpr int kStripeGroups = 64;
constexpr int kStripePatternWords = 30;
}  // namespace

void PageStore::recomputeLength() {
    // The length is whole bands; a page that would pass 32767 rows stops at the last whole band
    // below that, the bands behind it stay unused until a wider page needs them.
    const std::int32_t perBand = rowsPerBand();
    const std::int32_t usableBands = std::min<std::int32_t>(bandCount(), kMaxPageRows / perBand);
    pageRows = static_cast<std::int16_t>(usableBands * perBand);
}

void PageStore::addBlock(std::uint16_t segment, std::uint8_t* host) {
    if (blockCount_ >= kMaxBlocks) return;
    blockTable_[static_cast<std::size_t>(blockCount_)] = segment;
    blockHost_[static_cast<std::size_t>(blockCount_)] = host;
    ++blockCount_;
}

std::uint8_t* PageStore::fallback(BandWhere& where) {
    where = BandWhere::Conventional;
    return blockHost_[static_cast<std::size_t>(blockCount_ - 1)];
}

std::uint8_t* PageStore::windowAddress(BandWhere window) {
    std::uint8_t* frame = machine_.ems()->frame();
    return window == BandWhere::LowWindow ? frame : frame + kBandBytes;
}

bool PageStore::mapWindow(std::int16_t band, BandWhere window) {
    platform::EmsDriver* ems = machine_.ems();
    if (ems == nullptr) return false;
    const auto logical = static_cast<std::uint16_t>(2 * (band - blockCount_));
    const std::uint8_t physical = window == BandWhere::LowWindow ? 0 : 2;
    std::int16_t& record = window == BandWhere::LowWindow ? windowLowBand : windowHighBand;
    if (ems->map(emsHandle, logical, physical) != platform::ems::kOk) return false;
    if (ems->map(emsHandle, static_cast<std::uint16_t>(logical + 1),
                 static_cast<std::uint8_t>(physical + 1)) != platform::ems::kOk) {
        // Half of the window now shows another band: its record no longer describes it.
        record = 0;
        return false;
    }
    record = band;
    return true;
}

std::uint8_t* PageStore::map(Cursor cursor) {
    const bool primary = cursor == Cursor::Primary;
    const std::int16_t band = primary ? primaryBand : secondaryBand;
    BandWhere& where = primary ? primaryWhere : secondaryWhere;
    const BandWhere otherWhere = primary ? secondaryWhere : primaryWhere;

    if (band < 0) return fallback(where);
    if (band < blockCount_) {
        where = BandWhere::Conventional;
        return blockHost_[static_cast<std::size_t>(band)];
    }
    if (emsPages == 0 || band >= bandCount()) return fallback(where);

    // A driver whose memory the host addresses directly needs no mapping at all.
    if (std::uint8_t* direct = machine_.ems()->directPages(
            emsHandle, static_cast<std::uint16_t>(2 * (band - blockCount_)), 2)) {
        where = BandWhere::Conventional;
        return direct;
    }

    // The primary cursor looks in the low window first, the secondary in the high one.
    const BandWhere first = primary ? BandWhere::LowWindow : BandWhere::HighWindow;
    const BandWhere second = primary ? BandWhere::HighWindow : BandWhere::LowWindow;
    for (BandWhere window : {first, second}) {
        const std::int16_t record = window == BandWhere::LowWindow ? windowLowBand : windowHighBand;
        if (record == band) {
            where = window;
            return windowAddress(window);
        }
    }
    // Take the window the other cursor is not using.
    const BandWhere take =
        otherWhere == BandWhere::LowWindow ? BandWhere::HighWindow : BandWhere::LowWindow;
    if (!mapWindow(band, take)) return fallback(where);
    where = take;
    return windowAddress(take);
}

std::uint8_t* PageStore::mapPrimary() {
    return map(Cursor::Primary);
}
std::uint8_t* PageStore::nextPrimary() {
    primaryBand = static_cast<std::int16_t>(primaryBand + 1);
    return map(Cursor::Primary);
}
std::uint8_t* PageStore::prevPrimary() {
    primaryBand = static_cast<std::int16_t>(primaryBand - 1);
    return map(Cursor::Primary);
}
std::uint8_t* PageStore::mapSecondary() {
    return map(Cursor::Secondary);
}
std::uint8_t* PageStore::nextSecondary() {
    secondaryBand = static_cast<std::int16_t>(secondaryBand + 1);
    return map(Cursor::Secondary);
}
std::uint8_t* PageStore::prevSecondary() {
    secondaryBand = static_cast<std::int16_t>(secondaryBand - 1);
    return map(Cursor::Secondary);
}

bool PageStore::emsAllocate(EmsClearing clearing) {
    platform::EmsDriver* ems = machine_.ems();
    const std::int16_t requestKB = settings_.emsAllocKB();
    if (requestKB <= 0 || ems == nullptr || emsFrame == 0) return false;
    // Bands are pairs of pages and are cleared four pages at a time: only whole 64 KB groups
    // are requested, so that every band is cleared and the window records match the frame.
    const auto pages = static_cast<std::uint16_t>((requestKB / 16) & ~3);
    if (pages == 0) return false;

    std::uint16_t free = 0;
    std::uint16_t total = 0;
    if (ems->pageCounts(free, total) != platform::ems::kOk) return false;
    emsFree = free;
    if (emsFree < pages) return false;

    std::uint16_t handle = 0;
    if (ems->allocate(pages, handle) != platform::ems::kOk) return false;
    emsHandle = handle;
    emsPages = pages;
    emsFree = static_cast<std::uint16_t>(emsFree - pages);

    if (clearing == EmsClearing::AlreadyZero) {
        windowLowBand = windowHighBand = 0;
        recomputeLength();
        return true;
    }
    bool cleared = true;
    std::uint8_t* frame = ems->frame();
    for (std::uint16_t group = 0; group < pages / 4 && cleared; ++group) {
        for (std::uint8_t physical = 0; physical < 4; ++physical) {
            if (ems->map(handle, static_cast<std::uint16_t>(group * 4 + physical), physical) !=
                platform::ems::kOk) {
                cleared = false;
                break;
            }
        }
        if (cleared) std::memset(frame, 0, platform::kEmsFrameBytes);
    }
    if (cleared) {
        windowHighBand = static_cast<std::int16_t>(bandCount() - 1);
        windowLowBand = static_cast<std::int16_t>(bandCount() - 2);
    } else {
        // The frame shows some group of the new pages; neither window holds a known band.
        windowLowBand = windowHighBand = 0;
    }
    recomputeLength();
    return true;
}

bool PageStore::emsRelease() {
    if (emsPages == 0) return false;
    if (platform::EmsDriver* ems = machine_.ems()) ems->deallocate(emsHandle);
    emsFree = static_cast<std::uint16_t>(emsFree + emsPages);
    emsPages = 0;
    // The frame no longer shows pages of ours.
    windowLowBand = windowHighBand = 0;
    return true;
}

void PageStore::writeStripe() {
    // The stripe marks the end of the page: the last band the length covers.
    const int usedBands = pageRows > 0 ? pageRows / rowsPerBand() : bandCount();
    primaryBand = static_cast<std::int16_t>(usedBands - 1);
    std::uint8_t* band = mapPrimary();
    std::uint8_t* out = band + kStripeStart;
    std::uint16_t pattern = 0x0F0F;
    for (int group = 0; group < kStripeGroups; ++group) {
        const std::uint8_t head[4] = {0xFF, 0x0F, 0xFF, 0x0F};
        std::memcpy(out, head, sizeof head);
        out += 4;
        for (int w = 0; w < kStripePatternWords; ++w) {
            *out++ = static_cast<std::uint8_t>(pattern & 0xFF);
            *out++ = static_cast<std::uint8_t>(pattern >> 8);
        }
        pattern = static_cast<std::uint16_t>((pattern >> 1) | ((pattern & 1) << 15));
    }
    primaryBand = 0;
    mapPrimary();
}

void PageStore::erasePage() {
    primaryBand = 0;
    secondaryBand = 0;
    for (int band = 0; band < bandCount(); ++band) {
        primaryBand = static_cast<std::int16_t>(band);
        std::memset(mapPrimary(), 0, kBandBytes);
    }
    writeStripe();
}

void PageStore::eraseClearedPage() {
    primaryBand = 0;
    secondaryBand = 0;
    writeStripe();
}

void PageStore::clearConventional() {
    primaryBand = 0;
    secondaryBand = 0;
    for (int band = 0; band < blockCount_; ++band) {
        primaryBand = static_cast<std::int16_t>(band);
        std::memset(mapPrimary(), 0, kBandBytes);
    }
    writeStripe();
}

}  // namespace talven
