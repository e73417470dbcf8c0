#pragma once
// The wire between tnems and the programs it serves; docs/tnems-protocol.md describes it. On
// DOS a program reaches tnems through interrupt 67h and through interrupt 21h, which tnems
// hooks; here the "vector" is the environment variable TALVEN_EMS_DRIVER, naming a Unix-domain
// sequenced-packet socket, and the 64 KB page frame is shared memory whose descriptor comes
// with the answer to the first packet. Every packet carries a register set, little-endian.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "tnems/ems_emulator.h"

namespace tnems::wire {

inline constexpr const char* kDriverVariable = "TALVEN_EMS_DRIVER";
inline constexpr std::uint8_t kVersion = 1;

// The first byte of a packet.
inline constexpr std::uint8_t kHello = 'H';
inline constexpr std::uint8_t kEmsCall = 'E';
inline constexpr std::uint8_t kDosCall = 'D';

inline constexpr std::size_t kHelloBytes = 2;       // 'H', version
inline constexpr std::size_t kHelloReplyBytes = 6;  // 'H', version, frame bytes (32-bit)
inline constexpr std::size_t kEmsBytes = 8;         // 'E', version, AX, BX, DX (both ways)
inline constexpr std::size_t kDosHeadBytes = 6;     // 'D', version, AX, BX, then the name
inline constexpr std::size_t kMaxNameBytes = 127;   // before its terminating zero
inline constexpr std::size_t kDosReplyBytes = 8;    // 'D', version, flags, 0, AX, DX
inline constexpr std::size_t kMaxPacketBytes = kDosHeadBytes + kMaxNameBytes + 1;

// Flags of a DOS reply.
inline constexpr std::uint8_t kAnswered = 0x01;  // the hook answered; else DOS goes on
inline constexpr std::uint8_t kCarry = 0x02;     // carry set: AX is a DOS error code

using Packet = std::array<std::uint8_t, kMaxPacketBytes>;

// A call of interrupt 21h as the hook sees it: AX, BX and, for function 3Dh, the name at
// DS:DX up to its terminating zero.
struct DosCall {
    std::uint16_t ax = 0;
    std::uint16_t bx = 0;
    std::string name;
};

struct DosAnswer {
    bool answered = false;
    bool carry = false;
    std::uint16_t ax = 0;
    std::uint16_t dx = 0;
};

std::size_t encodeHello(Packet& out);
std::size_t encodeHelloReply(Packet& out);
std::size_t encodeEms(Packet& out, const Registers& r);
std::size_t encodeDos(Packet& out, const DosCall& call);
std::size_t encodeDosReply(Packet& out, const DosAnswer& answer);

bool isHello(std::span<const std::uint8_t> packet);
std::optional<std::uint32_t> decodeHelloReply(std::span<const std::uint8_t> packet);
std::optional<Registers> decodeEms(std::span<const std::uint8_t> packet);
std::optional<DosCall> decodeDos(std::span<const std::uint8_t> packet);
std::optional<DosAnswer> decodeDosReply(std::span<const std::uint8_t> packet);

// One packet over a connected socket, with a descriptor passed alongside when `fd` >= 0.
bool sendPacket(int socket, std::span<const std::uint8_t> packet, int fd = -1);
// The length of the packet received (0 when the peer is gone or the packet did not fit); a
// descriptor that came with it lands in `*fd` when `fd` is given, and is closed otherwise.
std::size_t receivePacket(int socket, Packet& into, int* fd = nullptr);

}  // namespace tnems::wire
