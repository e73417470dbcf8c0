// The window position is a band and a byte offset in it (0-32767) of the window's top-left
// byte. Its left byte column is the offset modulo the row length; since a band holds whole
// rows, moving by whole rows keeps the column, and crossing a band boundary is a step of
// 32768 bytes in the offset.

#include "display/view_moves.h"

#include <cstdint>

#include "core/system.h"
#include "core/tones.h"

namespace talven {

namespace {

constexpr std::int32_t kBand = static_cast<std::int32_t>(kBandBytes);

// The steps of the movement keys in bytes, as Normal, Fine, Fast.
struct Steps {
    std::int32_t normal;
    std::int32_t fine;
    std::int32_t fast;

    std::int32_t pick(StepSize size) const {
        switch (size) {
            case StepSize::Fine:
                return fine;
            case StepSize::Fast:
                return fast;
            case StepSize::Normal:
                break;
        }
        return normal;
    }
};

constexpr Steps kSidewaysSteps{8, 1, 24};
constexpr std::int32_t kPageStep = 16384;
constexpr std::int32_t kBigPageStep = 28672;

struct Limit {
    std::int16_t band;
    std::uint16_t offset;
};

// The largest window position of the view in force.
Limit limitInForce(const DisplayState& d) {
    if (d.magnified) return {d.magnifiedLimitBand, d.magnifiedLimitOffset};
    return {d.scrollLimitBand, d.scrollLimitOffset};
}

}  // namespace

StepSize stepSize(const KeyEvent& key) {
    if ((key.shift & platform::shift::kEitherShift) != 0) return StepSize::Fine;
    if (key.step >= 2) return StepSize::Fast;
    return StepSize::Normal;
}

void moveBack(System& system, std::uint16_t bytes) {
    DisplayState& d = system.display;
    const std::uint16_t rowBytes = system.page.rowBytes();
    if (bytes < kRowStepThreshold) {
        if (d.viewOffset == 0) {
            blop(system);
            return;
        }
        for (std::uint16_t i = 0; i < bytes; ++i) {
            if (d.viewOffset % rowBytes == 0 || d.viewOffset == 0) {
                blop(system);
                return;
            }
            --d.viewOffset;
        }
        return;
    }
    if (d.viewOffset >= bytes) {
        d.viewOffset = static_cast<std::uint16_t>(d.viewOffset - bytes);
    } else if (d.viewBand > 0) {
        --d.viewBand;
        d.viewOffset = static_cast<std::uint16_t>(d.viewOffset - bytes + kBand);
    } else {
        // Refused at the first band: the window still goes to the top row.
        blop(system);
        d.viewOffset = static_cast<std::uint16_t>(d.viewOffset % rowBytes);
    }
}

void moveForward(System& system, std::uint16_t bytes) {
    DisplayState& d = system.display;
    const std::int32_t rowBytes = system.page.rowBytes();
    const Limit limit = limitInForce(d);
    if (bytes < kRowStepThreshold) {
        // e is the byte just right of the window; at the right limit it starts the next row.
        std::int32_t e = d.viewOffset + d.lineBytes + 1;
        if (e % rowBytes == 0) {
            blop(system);
            return;
        }
        for (std::uint16_t i = 0; i < bytes; ++i) {
            ++d.viewOffset;
            ++e;
            if (e % rowBytes == 0) {
                blop(system);
                return;
            }
        }
        return;
    }
    std::int32_t offset = d.viewOffset;
    if (kBand - 1 - offset >= bytes) {
        offset += bytes;
    } else if (d.viewBand >= limit.band) {
        blop(system);
        return;
    } else {
        ++d.viewBand;
        offset = offset + bytes - kBand;
    }
    // Within the limit's band the window moves up whole rows, keeping its column, until it
    // lies before the limit; from the band's first row that is the last row of the band
    // before.
    while (d.viewBand >= limit.band && offset >= limit.offset) {
        if (offset >= rowBytes) {
            offset -= rowBytes;
        } else {
            --d.viewBand;
            offset += kBand - rowBytes;
        }
    }
    d.viewOffset = static_cast<std::uint16_t>(offset);
}

void windowToTopLeft(System& system) {
    system.display.viewBand = 0;
    system.display.viewOffset = 0;
}

void windowToLimit(System& system) {
    const Limit limit = limitInForce(system.display);
    system.display.viewBand = limit.band;
    system.display.viewOffset = limit.offset;
}

void windowToTop(System& system) {
    DisplayState& d = system.display;
    d.viewOffset = static_cast<std::uint16_t>(d.viewOffset % system.page.rowBytes());
    d.viewBand = 0;
}

void windowToBottom(System& system) {
    DisplayState& d = system.display;
    if (d.magnified) {
        windowToLimit(system);
        return;
    }
    const std::uint16_t rowBytes = system.page.rowBytes();
    const auto limitRowStart =
        static_cast<std::uint16_t>(d.scrollLimitOffset - d.scrollLimitOffset % rowBytes);
    d.viewOffset = static_cast<std::uint16_t>(d.viewOffset % rowBytes + limitRowStart);
    d.viewBand = d.scrollLimitBand;
}

bool viewMoveKey(System& system, const KeyEvent& key) {
    const std::int32_t rowBytes = system.page.rowBytes();
    const Steps rowSteps{4 * rowBytes, rowBytes, 16 * rowBytes};
    const StepSize size = stepSize(key);
    auto back = [&](std::int32_t bytes) { moveBack(system, static_cast<std::uint16_t>(bytes)); };
    auto forward = [&](std::int32_t bytes) {
        moveForward(system, static_cast<std::uint16_t>(bytes));
    };
    switch (key.index) {
        case key::kLeft:
            back(kSidewaysSteps.pick(size));
            return true;
        case key::kRight:
            forward(kSidewaysSteps.pick(size));
            return true;
        case key::kUp:
            back(rowSteps.pick(size));
            return true;
        case key::kDown:
            forward(rowSteps.pick(size));
            return true;
        case key::kPgUp:
            back(kPageStep);
            return true;
        case key::kPgDn:
            forward(kPageStep);
            return true;
        case key::kCtrlPgUp:
            back(kBigPageStep);
            return true;
        case key::kCtrlPgDn:
            forward(kBigPageStep);
            return true;
        case key::kCtrlLeft:
            back(system.display.lineBytes);
            return true;
        case key::kCtrlRight:
            forward(system.display.lineBytes);
            return true;
        case key::kHome:
            windowToTopLeft(system);
            return true;
        case key::kEnd:
            windowToLimit(system);
            return true;
        case key::kCtrlHome:
            windowToTop(system);
            return true;
        case key::kCtrlEnd:
            windowToBottom(system);
            return true;
        default:
            return false;
    }
}

}  // namespace talven
