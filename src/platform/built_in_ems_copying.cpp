// The built-in EMS driver on a host without memory files and shared mappings (the browser):
// the aliasing driver cannot be built there, and the copying one is the only choice.

#include "platform/ems.h"

namespace talven::platform {

std::unique_ptr<EmsDriver> makeBuiltInEms(std::uint32_t kilobytes, std::uint16_t frameSegment,
                                          bool /*direct*/) {
    return std::make_unique<CopyingEmsDriver>(kilobytes, frameSegment);
}

std::unique_ptr<EmsDriver> makeInPlaceEms(std::uint32_t kilobytes, std::uint16_t frameSegment) {
    return std::make_unique<CopyingEmsDriver>(kilobytes, frameSegment);
}

}  // namespace talven::platform
