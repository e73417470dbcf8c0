/*
 * Turns the driver's calls and answers into byte packets and back, and moves single packets over a
 * socket. An encoder fills the caller's buffer and returns the length to send; bytes past that
 * length are left as they were, so the returned length has to go with the buffer. A decoder checks
 * size, kind and version before it reads a field, and gives nothing on a mismatch. The socket
 * functions know nothing of the contents: they report success or a length, and can carry one file
 * descriptor beside the bytes.
 */
#include "tnems/wire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tnems::wire {

namespace {

// Low byte first whatever the host's own order: 0x1234 is stored as 34 12.
void put16(Packet& p, std::size_t at, std::uint16_t v) {
    p[at] = static_cast<std::uint8_t>(v & 0xFF);
    p[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

std::uint16_t get16(std::span<const std::uint8_t> p, std::size_t at) {
    return static_cast<std::uint16_t>(p[at] | (p[at + 1] << 8));
}

bool starts(std::span<const std::uint8_t> packet, std::uint8_t kind) {
    return packet.size() >= 2 && packet[0] == kind && packet[1] == kVersion;
}

}  // namespace

std::size_t encodeHello(Packet& out) {
    out[0] = kHello;
    out[1] = kVersion;
    return kHelloBytes;
}

std::size_t encodeHelloReply(Packet& out) {
    out[0] = kHello;
    out[1] = kVersion;
    // The size goes out as two 16-bit halves, low half first: 65,536 becomes 0 and 1.
    put16(out, 2, static_cast<std::uint16_t>(kFrameBytes & 0xFFFF));
    put16(out, 4, static_cast<std::uint16_t>(kFrameBytes >> 16));
    return kHelloReplyBytes;
}

std::size_t encodeEms(Packet& out, const Registers& r) {
    out[0] = kEmsCall;
    out[1] = kVersion;
    put16(out, 2, r.ax);
    put16(out, 4, r.bx);
    put16(out, 6, r.dx);
    return kEmsBytes;
}

std::size_t encodeDos(Packet& out, const DosCall& call) {
    out[0] = kDosCall;
    out[1] = kVersion;
    put16(out, 2, call.ax);
    put16(out, 4, call.bx);
    // DOS reads the name up to its zero; a longer one cannot be a device name anyway.
    const std::size_t length = std::min({call.name.find('\0'), call.name.size(), kMaxNameBytes});
    // The length is at most 127, so the packet takes at most 6 + 127 + 1 = 134 bytes, just what a
    // Packet holds. An empty name sends only its zero.
    if (length > 0) std::memcpy(out.data() + kDosHeadBytes, call.name.data(), length);
    out[kDosHeadBytes + length] = 0;
    return kDosHeadBytes + length + 1;
}

std::size_t encodeDosReply(Packet& out, const DosAnswer& answer) {
    out[0] = kDosCall;
    out[1] = kVersion;
    // The two flags are independent bits: an answered call that failed sends 0x01 | 0x02 = 3.
    out[2] =
        static_cast<std::uint8_t>((answer.answered ? kAnswered : 0) | (answer.carry ? kCarry : 0));
    out[3] = 0;
    put16(out, 4, answer.ax);
    put16(out, 6, answer.dx);
    return kDosReplyBytes;
}

// A hello and its reply begin with the same two bytes; only the length, 2 against 6, tells them
// apart.
bool isHello(std::span<const std::uint8_t> packet) {
    return packet.size() == kHelloBytes && starts(packet, kHello);
}

std::optional<std::uint32_t> decodeHelloReply(std::span<const std::uint8_t> packet) {
    if (packet.size() != kHelloReplyBytes || !starts(packet, kHello)) return std::nullopt;
    return static_cast<std::uint32_t>(get16(packet, 2) | (get16(packet, 4) << 16));
}

std::optional<Registers> decodeEms(std::span<const std::uint8_t> packet) {
    if (packet.size() != kEmsBytes || !starts(packet, kEmsCall)) return std::nullopt;
    return Registers{get16(packet, 2), get16(packet, 4), get16(packet, 6)};
}

std::optional<DosCall> decodeDos(std::span<const std::uint8_t> packet) {
    // At least one byte must follow the head, so back() and the subtraction below are valid; a
    // 7-byte packet carries an empty name.
    if (packet.size() <= kDosHeadBytes || !starts(packet, kDosCall)) return std::nullopt;
    if (packet.back() != 0) return std::nullopt;  // the name ends in its zero, and only there
    const std::span<const std::uint8_t> name =
        packet.subspan(kDosHeadBytes, packet.size() - kDosHeadBytes - 1);
    if (std::find(name.begin(), name.end(), 0) != name.end()) return std::nullopt;
    return DosCall{get16(packet, 2), get16(packet, 4), std::string(name.begin(), name.end())};
}

std::optional<DosAnswer> decodeDosReply(std::span<const std::uint8_t> packet) {
    if (packet.size() != kDosReplyBytes || !starts(packet, kDosCall)) return std::nullopt;
    return DosAnswer{(packet[2] & kAnswered) != 0, (packet[2] & kCarry) != 0, get16(packet, 4),
                     get16(packet, 6)};
}

bool sendPacket(int socket, std::span<const std::uint8_t> packet, int fd) {
    iovec io{const_cast<std::uint8_t*>(packet.data()), packet.size()};  // sendmsg only reads
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    // CMSG_SPACE counts the padding after the descriptor, CMSG_LEN below does not; the alignment
    // lets the buffer be used as a cmsghdr.
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
    if (fd >= 0) {
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &fd, sizeof(int));
    }
    for (;;) {
        // MSG_NOSIGNAL turns a vanished peer into a failed send instead of a SIGPIPE.
        const ssize_t sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        return sent == static_cast<ssize_t>(packet.size());
    }
}

std::size_t receivePacket(int socket, Packet& into, int* fd) {
    iovec io{into.data(), into.size()};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
    // Control space is offered even when the caller wants no descriptor, so that one sent anyway
    // arrives here and can be closed.
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    if (fd != nullptr) *fd = -1;
    ssize_t received = 0;
    do {
        // The received descriptor is close-on-exec from the start, so a program started meanwhile
        // does not inherit it.
        received = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    } while (received < 0 && errno == EINTR);
    int passed = -1;
    for (cmsghdr* h = CMSG_FIRSTHDR(&message); h != nullptr; h = CMSG_NXTHDR(&message, h)) {
        if (h->cmsg_level == SOL_SOCKET && h->cmsg_type == SCM_RIGHTS &&
            h->cmsg_len == CMSG_LEN(sizeof(int))) {
            std::memcpy(&passed, CMSG_DATA(h), sizeof(int));
        }
    }
    // A packet longer than the buffer, or cut control data, counts as no packet at all; so do an
    // error and a closed connection.
    const bool whole = received > 0 && (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) == 0;
    if (passed >= 0) {
        // Ownership passes to the caller only with a whole packet; otherwise the descriptor is
        // closed here, or it would stay open with no owner.
        if (whole && fd != nullptr) {
            *fd = passed;
        } else {
            ::close(passed);
        }
    }
    return whole ? static_cast<std::size_t>(received) : 0;
}

}  // namespace tnems::wire
