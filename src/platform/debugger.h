#pragma once
// Software interrupt 3. It stops the program only when a debugger is attached to the host
// process; otherwise it is counted and execution simply continues, as the breakpoint points
// of the system expect.

#include <cstdint>

namespace talven::platform {

class Debugger {
public:
    void trap();
    std::uint32_t trapCount() const { return traps_; }
    static bool attached();

private:
    std::uint32_t traps_ = 0;
};

}  // namespace talven::platform
