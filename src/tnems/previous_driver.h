#pragma once
// The driver that was installed before this tnems: another tnems further out, reached through
// the TALVEN_EMS_DRIVER that this one found in its own environment. Calls for handles that are
// not ours, and DOS calls our hook does not answer, are passed to it unchanged.

#include <memory>
#include <optional>
#include <string>

#include "tnems/ems_emulator.h"
#include "tnems/wire.h"

namespace tnems {

class PreviousDriver {
public:
    // Nothing when nothing answers at that address.
    static std::unique_ptr<PreviousDriver> connect(const std::string& address);
    ~PreviousDriver();
    PreviousDriver(const PreviousDriver&) = delete;
    PreviousDriver& operator=(const PreviousDriver&) = delete;

    // Nothing once the driver is gone.
    std::optional<Registers> ems(const Registers& in);
    std::optional<wire::DosAnswer> dos(const wire::DosCall& call);

private:
    explicit PreviousDriver(int socket) : socket_(socket) {}
    bool exchange(wire::Packet& packet, std::size_t length, std::size_t& replyLength);
    int socket_ = -1;
};

// A connected sequenced-packet socket to a driver's address, or -1.
int connectToDriver(const std::string& address);

}  // namespace tnems
