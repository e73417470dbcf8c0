#pragma once
// The socket tnems serves: its address is what TALVEN_EMS_DRIVER names for the command. Calls
// are served one at a time, in the order they arrive, from every program connected to it.

#include <memory>
#include <string>
#include <vector>

#include "tnems/device_hook.h"
#include "tnems/ems_emulator.h"
#include "tnems/previous_driver.h"

namespace tnems {

class Server {
public:
    // Listens at a fresh address in a directory of its own under the host's temporary
    // directory (see socket_directory.h), after removing the directories killed tnems left
    // there; nothing when that cannot be set up. `previous` may be null.
    static std::unique_ptr<Server> listen(EmsEmulator& ems, DeviceHook& hook, int frameFd,
                                          PreviousDriver* previous);
    // Closes every connection and removes the address.
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    const std::string& address() const { return address_; }
    // Serves calls until `wake` can be read; false when waiting itself failed.
    bool serveUntil(int wake);
    std::size_t connections() const { return clients_.size(); }

private:
    Server(EmsEmulator& ems, DeviceHook& hook, int frameFd, PreviousDriver* previous)
        : ems_(ems), hook_(hook), frameFd_(frameFd), previous_(previous) {}
    void acceptOne();
    // One packet from a client; false when the connection is to be dropped.
    bool serveOne(int client);
    void drop(int client);

    EmsEmulator& ems_;
    DeviceHook& hook_;
    int frameFd_;
    PreviousDriver* previous_;
    std::string directory_;
    std::string address_;
    int listener_ = -1;
    std::vector<int> clients_;
};

}  // namespace tnems
