#include "tnems/server.h"

#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tnems/socket_directory.h"

namespace tnems {

namespace {

constexpr int kBacklog = 16;
constexpr std::size_t kMaxClients = 64;
// Calls come in bursts (a band is two maps, a pass over the page many more), the next one
// usually within microseconds. For a moment after each call the server keeps looking instead
// of sleeping: waking a sleeping thread costs more than serving the call.
constexpr auto kAwakeAfterCall = std::chrono::microseconds(200);

}  // namespace

std::unique_ptr<Server> Server::listen(EmsEmulator& ems, DeviceHook& hook, int frameFd,
                                       PreviousDriver* previous) {
    std::unique_ptr<Server> server(new Server(ems, hook, frameFd, previous));
    // Directories left by a tnems that was killed go first, so that they do not pile up.
    const std::filesystem::path base = socketDirectoryBase();
    removeStaleSocketDirectories(base);
    server->directory_ = makeSocketDirectory(base, ::getpid());
    if (server->directory_.empty()) return nullptr;
    server->address_ = server->directory_ + "/" + kSocketName;

    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    std::memcpy(where.sun_path, server->address_.data(), server->address_.size());
    server->listener_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (server->listener_ < 0 ||
        ::bind(server->listener_, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 ||
        ::listen(server->listener_, kBacklog) != 0) {
        return nullptr;
    }
    return server;
}

Server::~Server() {
    for (int c : clients_) ::close(c);
    if (listener_ >= 0) ::close(listener_);
    // The socket's name must go first, since rmdir removes only an empty directory.
    if (!address_.empty()) ::unlink(address_.c_str());
    if (!directory_.empty()) ::rmdir(directory_.c_str());
}

bool Server::serveUntil(int wake) {
    std::vector<pollfd> fds;
    // Starting one full interval in the past makes the first poll sleep instead of spin.
    auto lastCall = std::chrono::steady_clock::now() - kAwakeAfterCall;
    for (;;) {
        fds.clear();
        fds.push_back({wake, POLLIN, 0});
        fds.push_back({listener_, POLLIN, 0});
        for (int c : clients_) fds.push_back({c, POLLIN, 0});
        const bool awake = std::chrono::steady_clock::now() - lastCall < kAwakeAfterCall;
        const int ready = ::poll(fds.data(), fds.size(), awake ? 0 : -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (ready == 0) {
            ::sched_yield();  // a caller on this processor gets to make its next call
            continue;
        }
        // Checked before the clients: calls that are waiting when the wake comes are left
        // unserved.
        if (fds[0].revents != 0) return true;
        // Clients begin at index 2, after wake and the listener. The loop walks fds and not
        // clients_, because drop erases from clients_ on the way.
        for (std::size_t i = 2; i < fds.size(); ++i) {
            if (fds[i].revents == 0) continue;
            // A client that hung up with packets still queued reports POLLIN as well, so those are
            // served, one a turn, before it is dropped.
            if ((fds[i].revents & POLLIN) == 0 || !serveOne(fds[i].fd)) drop(fds[i].fd);
            lastCall = std::chrono::steady_clock::now();
        }
        if ((fds[1].revents & POLLIN) != 0) acceptOne();
    }
}

void Server::acceptOne() {
    const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) return;
    // Accepted and then closed, because a connection left in the queue would keep the listener
    // readable and the poll from sleeping.
    if (clients_.size() >= kMaxClients) {
        ::close(c);
        return;
    }
    clients_.push_back(c);
}

void Server::drop(int client) {
    // The hook knows a caller by its descriptor number, which the system may give to a later
    // connection once it is closed.
    hook_.callerGone(client);
    ::close(client);
    clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

bool Server::serveOne(int client) {
    wire::Packet packet{};
    const std::size_t length = wire::receivePacket(client, packet);
    if (length == 0) return false;
    const std::span<const std::uint8_t> in = std::span(packet).first(length);

    wire::Packet reply{};
    if (wire::isHello(in)) {
        return wire::sendPacket(client, std::span(reply).first(wire::encodeHelloReply(reply)),
                                frameFd_);
    }
    if (std::optional<Registers> registers = wire::decodeEms(in)) {
        const Registers out = ems_.call(*registers);
        return wire::sendPacket(client, std::span(reply).first(wire::encodeEms(reply, out)));
    }
    if (std::optional<wire::DosCall> call = wire::decodeDos(in)) {
        std::optional<wire::DosAnswer> answer = hook_.call(*call, client);
        // The hook has the first say, and only what it leaves goes further out. With no answer
        // from either, the client still gets a default DosAnswer, so it is not left waiting.
        if (!answer && previous_ != nullptr) answer = previous_->dos(*call);
        return wire::sendPacket(client, std::span(reply).first(wire::encodeDosReply(
                                            reply, answer.value_or(wire::DosAnswer{}))));
    }
    return false;  // not a packet of this protocol
}

}  // namespace tnems
