// The socket an ICMP echo request goes out on. NetTools::Ping opens a fresh
// one per request; the window asks ProbeEchoSocketMode to tell the user when
// this PC may not send echo requests at all.
#pragma once

#include "net/UniqueFd.h"

namespace qamo {

enum class EchoSocketMode {
    Datagram,  // unprivileged ICMP socket (net.ipv4.ping_group_range allows our group)
    Raw,       // raw ICMP socket (needs CAP_NET_RAW)
    None,      // neither is allowed: every echo request fails
};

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

// Which kind of socket echo requests would use right now.
EchoSocketMode ProbeEchoSocketMode();

// "datagram", "raw" or "none", for messages and benchmark output.
const char* EchoSocketModeName(EchoSocketMode mode);

}  // namespace qamo
