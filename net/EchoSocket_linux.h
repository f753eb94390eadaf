// Linux only: where the echo sockets come from and how the errors queued on a
// datagram echo socket are read. NetTools::Ping and the echo sweep use them.
#pragma once

#include "net/EchoPacket.h"
#include "net/EchoSocket.h"
#include "net/UniqueFd.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace qamo {

struct EchoSocket {
    UniqueFd fd;
    EchoSocketMode mode = EchoSocketMode::None;
};

// The one place where echo sockets come from: a fresh ICMP datagram socket,
// else the raw ICMP socket the process kept (net/RawSockets.h; shared, so
// replies are matched by identifier and sequence and older messages may be
// queued on it), else a fresh raw ICMP socket; mode None and no fd when
// neither can be had.
EchoSocket OpenEchoSocket();

// One message from a datagram echo socket's error queue (IP_RECVERR): an ICMP
// error about a request we sent, or the kernel's own failure to send it.
struct EchoSocketError {
    // True for ICMP destination unreachable, time exceeded and parameter
    // problem, and for a local failure; anything else (a redirect from the
    // gateway above all) says nothing about the request: its reply may follow.
    bool endsRequest = false;
    std::uint32_t destination = 0;  // the request's destination, network byte order
    // Who sent the ICMP error (network order); 0 for a failure of this PC's
    // own stack, which always counts.
    std::uint32_t sender = 0;
    // The kernel did not send the request at all (the error's origin is this
    // PC: no buffer, no neighbour entry); errnum says why.
    bool local = false;
    int errnum = 0;
    std::uint8_t icmpType = 0;  // the ICMP error's type and code (origin ICMP)
    std::uint8_t icmpCode = 0;
    // The request's identifier and sequence number, when its echo header
    // came back with the error (ICMP errors bring it; local failures do not).
    // On a datagram socket the identifier is the one the kernel put in.
    std::optional<EchoIdentity> identity;
};

// Reads the messages queued on a datagram echo socket's error queue (up to a
// bound, never waiting) and hands each to onError. Reading them also clears
// the socket's pending error, so that POLLERR and a failed receive stop.
void ReadEchoErrorQueue(int fd, const std::function<void(const EchoSocketError&)>& onError);

}  // namespace qamo
