/*
 * Answers the DOS calls with which a program looks for an EMS driver: opening the device name, two
 * device queries and the close. A successful open sets open_ and owner_, the queries need that
 * open handle, and a close or callerGone clears both. Calls it does not recognise return nullopt.
 */
#include "tnems/device_hook.h"

#include <string_view>

namespace tnems {

namespace {

constexpr std::string_view kDeviceName = "EMMXXXX0";
constexpr std::uint16_t kOpenForReading = 0x3D00;
constexpr std::uint8_t kClose = 0x3E;
constexpr std::uint16_t kDeviceInformation = 0x4400;
constexpr std::uint16_t kOutputStatus = 0x4407;
constexpr std::uint16_t kCharacterDevice = 0x0080;
constexpr std::uint8_t kReady = 0xFF;

}  // namespace

std::optional<wire::DosAnswer> DeviceHook::call(const wire::DosCall& c, int caller) {
    // Only this exact name, in upper case and with nothing after it, and only for reading.
    if (c.ax == kOpenForReading && c.name == kDeviceName && !open_) {
        open_ = true;
        owner_ = caller;
        return wire::DosAnswer{true, false, kFakeDeviceHandle, 0};
    }
    // A second open while the first lasts also ends in nullopt.
    if (!open_ || c.bx != kFakeDeviceHandle) return std::nullopt;
    if ((c.ax >> 8) == kClose) {
        open_ = false;
        owner_ = -1;
        return wire::DosAnswer{true, false, c.ax, 0};
    }
    if (c.ax == kDeviceInformation) return wire::DosAnswer{true, false, c.ax, kCharacterDevice};
    if (c.ax == kOutputStatus) {
        // AH is kept: 0x4407 returns 0x44FF.
        return wire::DosAnswer{true, false, static_cast<std::uint16_t>((c.ax & 0xFF00) | kReady),
                               0};
    }
    return std::nullopt;
}

void DeviceHook::callerGone(int caller) {
    if (open_ && owner_ == caller) {
        open_ = false;
        owner_ = -1;
    }
}

}  // namespace tnems
