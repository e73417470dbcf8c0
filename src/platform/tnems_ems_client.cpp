/*
 * Forwards EMS calls and a few DOS calls to the tnems process as single packets over a Unix-domain
 * socket, one answer to each request. connect makes the hello exchange, maps the shared page frame
 * from the descriptor that comes with the answer, and builds the client from both. The EMS methods
 * go through call and the hook through dosCall, and both end in exchange, which closes the socket
 * at the first failed round trip. From then on EMS calls report an internal error and the hook
 * declines, while the frame stays mapped until the destructor.
 */
#include "platform/tnems_ems_client.h"

#include <sched.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace talven::platform {

namespace {

// The packets of docs/tnems-protocol.md, version 1: a kind byte, the version, then 16-bit
// little-endian registers.
constexpr std::uint8_t kVersion = 1;
constexpr std::uint8_t kHello = 'H';
constexpr std::uint8_t kEmsCall = 'E';
constexpr std::uint8_t kDosCall = 'D';
constexpr std::size_t kHelloBytes = 2;
// Kind, version, then the frame size as a low and a high word: 64 KB arrives as the words 0 and 1.
constexpr std::size_t kHelloReplyBytes = 6;
constexpr std::size_t kEmsBytes = 8;
constexpr std::size_t kDosHeadBytes = 6;
constexpr std::size_t kMaxNameBytes = 127;
constexpr std::size_t kDosReplyBytes = 8;
// The longest request: 6 + 127 + 1 = 134 bytes, the last for the name's closing zero. Answers are
// received into a buffer of the same size.
constexpr std::size_t kMaxPacketBytes = kDosHeadBytes + kMaxNameBytes + 1;
// Flags in byte 2 of a DOS answer.
constexpr std::uint8_t kAnswered = 0x01;
constexpr std::uint8_t kCarry = 0x02;

// EMS functions, in AH.
constexpr std::uint16_t kGetStatus = 0x4000;
constexpr std::uint16_t kGetPageFrame = 0x4100;
constexpr std::uint16_t kGetPageCounts = 0x4200;
constexpr std::uint16_t kAllocatePages = 0x4300;
constexpr std::uint16_t kMapPage = 0x4400;  // the physical page in AL
constexpr std::uint16_t kDeallocatePages = 0x4500;
constexpr std::uint16_t kGetVersion = 0x4600;

// DOS functions the hook is asked about.
constexpr std::uint16_t kOpen = 0x3D00;
constexpr std::uint16_t kClose = 0x3E00;
constexpr std::uint16_t kDeviceInformation = 0x4400;
constexpr std::uint16_t kOutputStatus = 0x4407;

using Packet = std::array<std::uint8_t, kMaxPacketBytes>;

void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

std::uint16_t get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// A sequenced-packet socket takes a packet whole, so a short count is a failure and not a reason
// to send the rest. MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE
// that would end the program.
bool sendAll(int socket, const std::uint8_t* data, std::size_t length) {
    for (;;) {
        const ssize_t sent = ::send(socket, data, length, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        return sent == static_cast<ssize_t>(length);
    }
}

// tnems answers a call within microseconds; for that long the answer is looked for without
// sleeping, which would cost more than the call.
constexpr auto kAnswerLookout = std::chrono::microseconds(50);

// One packet; a descriptor passed with it lands in `fd`. The length, 0 on failure. With
// `lookout`, the answer is awaited awake for a moment before the thread sleeps.
std::size_t receive(int socket, std::uint8_t* data, std::size_t capacity, int& fd,
                    bool lookout = false) {
    iovec io{data, capacity};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    ssize_t received = -1;
    bool pending = true;
    const auto attempt = [&](int flags) {
        // recvmsg overwrites this length with what it received, so each attempt has to start again
        // from the full size.
        message.msg_controllen = control.size();
        received = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC | flags);
        // An interrupted call counts as pending as well, so a signal leads to another attempt and
        // not to a lost connection.
        pending = received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    };
    if (lookout) {
        const auto until = std::chrono::steady_clock::now() + kAnswerLookout;
        // The body runs before the clock is checked, so there is at least one attempt. If the time
        // runs out, the blocking loop below takes over.
        do {
            attempt(MSG_DONTWAIT);
            if (!pending) break;
            ::sched_yield();  // tnems may be waiting for this processor
        } while (std::chrono::steady_clock::now() < until);
    }
    while (pending) attempt(0);
    fd = -1;
    for (cmsghdr* h = CMSG_FIRSTHDR(&message); h != nullptr; h = CMSG_NXTHDR(&message, h)) {
        if (h->cmsg_level == SOL_SOCKET && h->cmsg_type == SCM_RIGHTS &&
            h->cmsg_len == CMSG_LEN(sizeof(int))) {
            // Copied bytewise because the control data need not be aligned for an int.
            std::memcpy(&fd, CMSG_DATA(h), sizeof(int));
        }
    }
    // Zero bytes means the peer has closed. A truncated packet is refused as a whole, and a
    // descriptor that came with it is closed here because the caller never sees it.
    if (received <= 0 || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) {
        if (fd >= 0) ::close(fd);
        fd = -1;
        return 0;
    }
    return static_cast<std::size_t>(received);
}

}  // namespace

TnemsConnection connectTnems(const std::string& address) {
    TnemsConnection connection;
    if (std::unique_ptr<TnemsEmsClient> client = TnemsEmsClient::connect(address)) {
        // The hook lives inside the client, so this pointer is good only as long as the driver
        // stored beside it. Moving the unique_ptr does not move the client itself.
        connection.deviceHook = &client->deviceHook();
        connection.driver = std::move(client);
    }
    return connection;
}

std::unique_ptr<TnemsEmsClient> TnemsEmsClient::connect(const std::string& address) {
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    // Strictly shorter than sun_path, so that the zeroed structure still ends the path with a
    // zero.
    if (address.empty() || address.size() >= sizeof where.sun_path) return nullptr;
    std::memcpy(where.sun_path, address.data(), address.size());
    const int s = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (s < 0) return nullptr;
    Packet packet{};
    packet[0] = kHello;
    packet[1] = kVersion;
    int frameFd = -1;
    std::size_t length = 0;
    if (::connect(s, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0 &&
        sendAll(s, packet.data(), kHelloBytes)) {
        length = receive(s, packet.data(), packet.size(), frameFd);
    }
    // The answer names the frame's size and brings the frame itself.
    const bool answered = length == kHelloReplyBytes && packet[0] == kHello &&
                          packet[1] == kVersion &&
                          (get16(&packet[2]) | (get16(&packet[4]) << 16)) == kEmsFrameBytes;
    void* frame = MAP_FAILED;
    if (answered && frameFd >= 0) {
        frame = ::mmap(nullptr, kEmsFrameBytes, PROT_READ | PROT_WRITE, MAP_SHARED, frameFd, 0);
    }
    // The mapping outlives its descriptor, so the descriptor is closed whether or not the mapping
    // succeeded.
    if (frameFd >= 0) ::close(frameFd);
    // Every earlier failure ends here too: no connection, a wrong answer or a missing descriptor
    // all leave frame at MAP_FAILED.
    if (frame == MAP_FAILED) {
        ::close(s);
        return nullptr;
    }
    return std::unique_ptr<TnemsEmsClient>(
        new TnemsEmsClient(s, static_cast<std::uint8_t*>(frame)));
}

TnemsEmsClient::~TnemsEmsClient() {
    ::munmap(frame_, kEmsFrameBytes);
    if (socket_ >= 0) ::close(socket_);
}

std::size_t TnemsEmsClient::exchange(std::uint8_t* packet, std::size_t length,
                                     std::size_t capacity) {
    if (socket_ < 0) return 0;
    int fd = -1;
    std::size_t received = 0;
    if (sendAll(socket_, packet, length)) {
        received = receive(socket_, packet, capacity, fd, /*lookout=*/true);
    }
    // No call expects a descriptor in its answer; one that comes anyway is closed so that it does
    // not leak.
    if (fd >= 0) ::close(fd);
    if (received == 0) {
        // tnems has ended: the driver is gone for good.
        ::close(socket_);
        // Later calls now fail at once, and the destructor does not close a descriptor number that
        // may since belong to something else.
        socket_ = -1;
    }
    return received;
}

TnemsEmsClient::Registers TnemsEmsClient::call(Registers in) {
    Packet packet{};
    packet[0] = kEmsCall;
    packet[1] = kVersion;
    put16(&packet[2], in.ax);
    put16(&packet[4], in.bx);
    put16(&packet[6], in.dx);
    const std::size_t length = exchange(packet.data(), kEmsBytes, packet.size());
    // After a failure the buffer still holds the request with its valid kind and version, so the
    // length check is what catches it. An answer of the wrong shape fails this call only and
    // leaves the socket open.
    if (length != kEmsBytes || packet[0] != kEmsCall || packet[1] != kVersion) {
        // Only AH is replaced; AL, BX and DX go back as the caller passed them, so a failed 4402h
        // keeps 02h in AL.
        in.ax = static_cast<std::uint16_t>((ems::kInternalError << 8) | (in.ax & 0xFF));
        return in;
    }
    return Registers{get16(&packet[2]), get16(&packet[4]), get16(&packet[6])};
}

namespace {
std::uint8_t statusOf(const TnemsEmsClient::Registers& r) {
    return static_cast<std::uint8_t>(r.ax >> 8);
}
}  // namespace

std::uint8_t TnemsEmsClient::status() {
    return statusOf(call({kGetStatus, 0, 0}));
}

std::uint8_t TnemsEmsClient::pageFrame(std::uint16_t& segment) {
    const Registers r = call({kGetPageFrame, 0, 0});
    // The caller's variable is written only on success, as in the other queries below.
    if (statusOf(r) == ems::kOk) segment = r.bx;
    return statusOf(r);
}

std::uint8_t TnemsEmsClient::pageCounts(std::uint16_t& free, std::uint16_t& total) {
    const Registers r = call({kGetPageCounts, 0, 0});
    if (statusOf(r) == ems::kOk) {
        free = r.bx;
        total = r.dx;
    }
    return statusOf(r);
}

std::uint8_t TnemsEmsClient::allocate(std::uint16_t pages, std::uint16_t& handle) {
    const Registers r = call({kAllocatePages, pages, 0});
    // The new handle comes back in DX, the register in which map and deallocate later pass it.
    if (statusOf(r) == ems::kOk) handle = r.dx;
    return statusOf(r);
}

std::uint8_t TnemsEmsClient::map(std::uint16_t handle, std::uint16_t logical,
                                 std::uint8_t physical) {
    // The physical page fills AL without touching the function in AH: page 2 gives 4402h. BX
    // carries the logical page and DX the handle.
    return statusOf(call({static_cast<std::uint16_t>(kMapPage | physical), logical, handle}));
}

std::uint8_t TnemsEmsClient::deallocate(std::uint16_t handle) {
    return statusOf(call({kDeallocatePages, 0, handle}));
}

std::uint8_t TnemsEmsClient::version(std::uint8_t& bcd) {
    const Registers r = call({kGetVersion, 0, 0});
    // AL holds the version only on success; after a failed exchange it is just the request's own
    // AL.
    if (statusOf(r) == ems::kOk) bcd = static_cast<std::uint8_t>(r.ax & 0xFF);
    return statusOf(r);
}

// Sends AX, BX and a zero-terminated name, which is empty for calls on a handle. An empty result
// means that tnems did not answer the call, and it is kept apart from an answer that carries a DOS
// error.
std::optional<TnemsEmsClient::DosAnswer> TnemsEmsClient::dosCall(std::uint16_t ax, std::uint16_t bx,
                                                                 std::string_view name) {
    Packet packet{};
    packet[0] = kDosCall;
    packet[1] = kVersion;
    put16(&packet[2], ax);
    put16(&packet[4], bx);
    // DOS reads the name up to its zero; a longer one cannot be a device name anyway.
    const std::size_t length = std::min({name.find('\0'), name.size(), kMaxNameBytes});
    // An empty view may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (length > 0) std::memcpy(&packet[kDosHeadBytes], name.data(), length);
    packet[kDosHeadBytes + length] = 0;
    // "EMMXXXX0" has 8 characters, so its request is 6 + 8 + 1 = 15 bytes long.
    const std::size_t received = exchange(packet.data(), kDosHeadBytes + length + 1, packet.size());
    if (received != kDosReplyBytes || packet[0] != kDosCall || packet[1] != kVersion ||
        (packet[2] & kAnswered) == 0) {
        return std::nullopt;
    }
    return DosAnswer{(packet[2] & kCarry) != 0, get16(&packet[4]), get16(&packet[6])};
}

std::optional<DosResult<std::uint16_t>> TnemsEmsClient::Hook::open(std::string_view path,
                                                                   std::uint8_t accessMode) {
    const auto answer = client_.dosCall(static_cast<std::uint16_t>(kOpen | accessMode), 0, path);
    if (!answer) return std::nullopt;
    // With carry set AX is the DOS error code; otherwise it is the new handle.
    if (answer->carry) return DosResult<std::uint16_t>{0, static_cast<DosError>(answer->ax)};
    return DosResult<std::uint16_t>{answer->ax, DosError::None};
}

std::optional<DosError> TnemsEmsClient::Hook::close(std::uint16_t handle) {
    const auto answer = client_.dosCall(kClose, handle, {});
    if (!answer) return std::nullopt;
    // None says that tnems has closed the handle, unlike the empty result above, which leaves the
    // call to DOS.
    return answer->carry ? static_cast<DosError>(answer->ax) : DosError::None;
}

std::optional<DosResult<std::uint16_t>> TnemsEmsClient::Hook::deviceInformation(
    std::uint16_t handle) {
    const auto answer = client_.dosCall(kDeviceInformation, handle, {});
    if (!answer) return std::nullopt;
    if (answer->carry) return DosResult<std::uint16_t>{0, static_cast<DosError>(answer->ax)};
    // Unlike open, this call takes its result from DX, the device information word.
    return DosResult<std::uint16_t>{answer->dx, DosError::None};
}

std::optional<DosResult<std::uint8_t>> TnemsEmsClient::Hook::outputStatus(std::uint16_t handle) {
    const auto answer = client_.dosCall(kOutputStatus, handle, {});
    if (!answer) return std::nullopt;
    if (answer->carry) return DosResult<std::uint8_t>{0, static_cast<DosError>(answer->ax)};
    // The status is in AL alone, so AH is masked off.
    return DosResult<std::uint8_t>{static_cast<std::uint8_t>(answer->ax & 0xFF), DosError::None};
}

}  // namespace talven::platform
