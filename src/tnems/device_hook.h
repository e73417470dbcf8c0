#pragma once
// The DOS hook of tnems: the device-open method by which programs find an EMS driver. Opening
// "EMMXXXX0" for reading gives a handle of the hook's own, 0x5D2C, on which the close and the
// two IOCTL queries are answered as for a ready character device. Every other call goes on to
// DOS (or to a hook installed before this one).

#include <cstdint>
#include <optional>

#include "tnems/wire.h"

namespace tnems {

inline constexpr std::uint16_t kFakeDeviceHandle = 0x5D2C;

class DeviceHook {
public:
    // `caller` tells the programs apart (a connection); nothing when the call is not answered.
    std::optional<wire::DosAnswer> call(const wire::DosCall& call, int caller);
    // A program that leaves with the handle open gives it back: DOS closes a process's handles
    // when it ends, and the device must open again for the next program.
    void callerGone(int caller);
    bool isOpen() const { return open_; }

private:
    bool open_ = false;
    int owner_ = -1;
};

}  // namespace tnems
