// How this process sends ICMP echo requests, and whether it may at all. On
// Linux NetTools::Ping opens a fresh socket per request (OpenEchoSocket in
// net/EchoSocket_linux.h); on Windows IP Helper's echo needs no privilege.
// The window and the command line ask ProbeEchoSocketMode to tell the user
// when this PC may not send echo requests at all.
#pragma once

namespace qamo {

enum class EchoSocketMode {
    Datagram,  // unprivileged ICMP socket (net.ipv4.ping_group_range allows our group)
    Raw,       // raw ICMP socket (needs CAP_NET_RAW)
    IpHelper,  // Windows: IcmpSendEcho, open to every user
    None,      // neither is allowed: every echo request fails
};

// Which kind of socket echo requests would use right now.
EchoSocketMode ProbeEchoSocketMode();

// "datagram", "raw", "iphelper" or "none", for messages and benchmark output.
const char* EchoSocketModeName(EchoSocketMode mode);

}  // namespace qamo
