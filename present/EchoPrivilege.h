// What the window and the command line tell the user about echo requests:
// which path they take (qamo-ip --version) and, when this PC allows none,
// the ways to allow them. On Linux the privilege belongs to the probe helper
// qamo-ip-probe, never to qamo-ip itself (which gives every capability up).
#pragma once

#include <string>

namespace qamo {

enum class EchoPath {
    HelperRaw,       // the probe helper's raw ICMP socket
    HelperDatagram,  // the probe helper's ICMP datagram socket
    OwnDatagram,     // qamo-ip's own ICMP datagram socket (net.ipv4.ping_group_range)
    OwnRaw,          // qamo-ip's own raw socket (a process that kept CAP_NET_RAW)
    IpHelper,        // Windows: IcmpSendEcho, open to every user
    None,            // no echo request can be sent
};

// Where the package installs the helper, for the remedy when none was found.
inline constexpr const char* kInstalledProbeHelper = "/usr/lib/qamo-ip/qamo-ip-probe";

// One line for qamo-ip --version: "Echo-Anfragen: ...".
std::string EchoPathText(EchoPath path);

// The command line's refusal with every remedy, one a line. helperPath: the
// helper found beside qamo-ip (empty: none found; the installed path is named).
std::string NoEchoPrivilegeText(const std::string& helperPath);

// The window's status line: the same remedies, short.
std::string NoEchoPrivilegeStatusText();

}  // namespace qamo
