#pragma once
// The EMS driver of a tnems that the program was started under. tnems is a program of its own:
// it serves interrupt 67h and its hook on interrupt 21h over a Unix-domain socket named by the
// environment variable TALVEN_EMS_DRIVER (the "vector" it sets for the command it runs), and
// its 64 KB page frame is shared memory that both sides map. docs/tnems-protocol.md describes
// the packets; the few constants are kept here, as tnems keeps its own.
//
// Every call is one round trip. The frame is the driver's: mapping moves data only between
// tnems's swap file and the frame, so pages are never offered in place.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos.h"
#include "platform/ems.h"

namespace talven::platform {

inline constexpr const char* kTnemsDriverVariable = "TALVEN_EMS_DRIVER";

class TnemsEmsClient final : public EmsDriver {
public:
    // The driver at that address, when it answers; nothing otherwise.
    static std::unique_ptr<TnemsEmsClient> connect(const std::string& address);
    ~TnemsEmsClient() override;
    TnemsEmsClient(const TnemsEmsClient&) = delete;
    TnemsEmsClient& operator=(const TnemsEmsClient&) = delete;

    std::uint8_t status() override;
    std::uint8_t pageFrame(std::uint16_t& segment) override;
    std::uint8_t pageCounts(std::uint16_t& free, std::uint16_t& total) override;
    std::uint8_t allocate(std::uint16_t pages, std::uint16_t& handle) override;
    std::uint8_t map(std::uint16_t handle, std::uint16_t logical, std::uint8_t physical) override;
    std::uint8_t deallocate(std::uint16_t handle) override;
    std::uint8_t version(std::uint8_t& bcd) override;
    std::uint8_t* frame() override { return frame_; }

    // Any interrupt 67h call, the function in AH; the status comes back in AH (80h once the
    // driver is gone).
    struct Registers {
        std::uint16_t ax = 0;
        std::uint16_t bx = 0;
        std::uint16_t dx = 0;
    };
    Registers call(Registers in);

    // tnems's hook on DOS calls, which answers the "EMMXXXX0" device check. Calls it does not
    // answer, and every call once the driver is gone, go on to DOS.
    DosCallHook& deviceHook() { return hook_; }

private:
    class Hook final : public DosCallHook {
    public:
        explicit Hook(TnemsEmsClient& client) : client_(client) {}
        std::optional<DosResult<std::uint16_t>> open(std::string_view path,
                                                     std::uint8_t accessMode) override;
        std::optional<DosError> close(std::uint16_t handle) override;
        std::optional<DosResult<std::uint16_t>> deviceInformation(std::uint16_t handle) override;
        std::optional<DosResult<std::uint8_t>> outputStatus(std::uint16_t handle) override;

    private:
        TnemsEmsClient& client_;
    };

    struct DosAnswer {
        bool carry = false;
        std::uint16_t ax = 0;
        std::uint16_t dx = 0;
    };

    TnemsEmsClient(int socket, std::uint8_t* frame) : socket_(socket), frame_(frame) {}
    // Sends a packet and receives the answer into the same buffer; its length, 0 on failure.
    std::size_t exchange(std::uint8_t* packet, std::size_t length, std::size_t capacity);
    std::optional<DosAnswer> dosCall(std::uint16_t ax, std::uint16_t bx, std::string_view name);

    int socket_ = -1;
    std::uint8_t* frame_ = nullptr;
    Hook hook_{*this};
};

}  // namespace talven::platform
