/*
 * Carries calls to another driver over a Unix socket, as the client of the protocol that the
 * server answers. A connection counts only after a hello has been answered; from then on an EMS or
 * DOS call is one packet out and one packet back through exchange, with the same buffer holding
 * first the request and then the reply. Once a reply fails to come, the socket is gone for good
 * and later calls return nothing at once.
 */
#include "tnems/previous_driver.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace tnems {

int connectToDriver(const std::string& address) {
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    // A length equal to the array is refused too: the zeroed structure must keep a zero byte after
    // the copied address.
    if (address.empty() || address.size() >= sizeof where.sun_path) return -1;
    std::memcpy(where.sun_path, address.data(), address.size());
    const int s = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    if (::connect(s, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

std::unique_ptr<PreviousDriver> PreviousDriver::connect(const std::string& address) {
    const int s = connectToDriver(address);
    if (s < 0) return nullptr;
    // The object owns the socket from here on, so a failed hello closes it through the destructor.
    std::unique_ptr<PreviousDriver> driver(new PreviousDriver(s));
    wire::Packet packet{};
    std::size_t replyLength = 0;
    // The frame that comes with the answer is not needed: calls passed on use the caller's.
    if (!driver->exchange(packet, wire::encodeHello(packet), replyLength) ||
        !wire::decodeHelloReply(std::span(packet).first(replyLength))) {
        return nullptr;
    }
    return driver;
}

PreviousDriver::~PreviousDriver() {
    if (socket_ >= 0) ::close(socket_);
}

bool PreviousDriver::exchange(wire::Packet& packet, std::size_t length, std::size_t& replyLength) {
    if (socket_ < 0) return false;
    if (!wire::sendPacket(socket_, std::span(packet).first(length))) return false;
    replyLength = wire::receivePacket(socket_, packet);
    // Replies are not matched to requests, so after a missing one the connection is given up
    // rather than reused.
    if (replyLength == 0) {
        ::close(socket_);
        socket_ = -1;
        return false;
    }
    return true;
}

std::optional<Registers> PreviousDriver::ems(const Registers& in) {
    wire::Packet packet{};
    std::size_t replyLength = 0;
    if (!exchange(packet, wire::encodeEms(packet, in), replyLength)) return std::nullopt;
    return wire::decodeEms(std::span(packet).first(replyLength));
}

std::optional<wire::DosAnswer> PreviousDriver::dos(const wire::DosCall& call) {
    wire::Packet packet{};
    std::size_t replyLength = 0;
    if (!exchange(packet, wire::encodeDos(packet, call), replyLength)) return std::nullopt;
    return wire::decodeDosReply(std::span(packet).first(replyLength));
}

}  // namespace tnems
