// How this process sends ICMP echo requests, and whether it may at all. On
// Linux NetTools::Ping opens a fresh socket per request (OpenEchoSocket); on
// Windows IP Helper's echo needs no privilege. The window and the command
// line ask ProbeEchoSocketMode to tell the user when this PC may not send
// echo requests at all.
#pragma once

#ifndef _WIN32
#include "net/UniqueFd.h"

#include <cstdint>
#include <functional>
#include <optional>
#endif

namespace qamo {

enum class EchoSocketMode {
    Datagram,  // unprivileged ICMP socket (net.ipv4.ping_group_range allows our group)
    Raw,       // raw ICMP socket (needs CAP_NET_RAW)
    IpHelper,  // Windows: IcmpSendEcho, open to every user
    None,      // neither is allowed: every echo request fails
};

#ifndef _WIN32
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
    // The request's sequence number, when its echo header came back with
    // the error (ICMP errors bring it; local failures do not).
    std::optional<std::uint16_t> sequence;
};

// Reads the messages queued on a datagram echo socket's error queue (up to a
// bound, never waiting) and hands each to onError. Reading them also clears
// the socket's pending error, so that POLLERR and a failed receive stop.
void ReadEchoErrorQueue(int fd, const std::function<void(const EchoSocketError&)>& onError);
#endif

// Which kind of socket echo requests would use right now.
EchoSocketMode ProbeEchoSocketMode();

// "datagram", "raw", "iphelper" or "none", for messages and benchmark output.
const char* EchoSocketModeName(EchoSocketMode mode);

}  // namespace qamo
