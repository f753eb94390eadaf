// Asks a LAN host itself for its name, for hosts without reverse DNS: its
// NetBIOS node status (UDP 137) and a multicast-DNS PTR query sent to it by
// unicast (UDP 5353), both at once, each waiting at most the time-out.
// Plain UDP sockets, no privilege: the window's and the command line's own
// process asks (net/SystemProbes, net/HelperProbes).
#pragma once

#include "net/CancelHandle.h"
#include "net/HostName.h"

#include <chrono>
#include <string>

namespace qamo {

// How long a host may take to answer the name queries: a host on the LAN
// answers within milliseconds; a silent one costs this much, once per host
// (both queries wait together).
inline constexpr std::chrono::milliseconds kLocalNameTimeout{300};

// The host's name with its source (NameSource::NetBios or Mdns), or an empty
// HostName when neither answered with a name, address is no dotted IPv4
// address, or cancel was raised. When both answer, the mDNS name wins: it is
// not cut to 15 characters.
HostName AskHostForName(const std::string& address, CancelHandle cancel,
                        std::chrono::milliseconds timeout = kLocalNameTimeout);

}  // namespace qamo
