// Who this PC is on the network: its host name, its IPv4 addresses and the
// MAC address behind an address. The local address table is built from these
// at start-up; the searches use LookupMacAddress as their ARP probe.
#pragma once

#include "net/DeadlineWait.h"
#include "net/MacAddress.h"
#include "net/Probes.h"

#include <string>

namespace qamo {

// How long LookupMacAddress waits for the answer to its own ARP request.
inline constexpr int kArpReplyWaitMs = 400;

// This PC's host name, or empty.
std::string GetLocalHostName();

// The IPv4 addresses of every interface but loopback joined with "|":
// interfaces in index order, addresses of one interface in the kernel's
// order, interfaces that are down included. Empty when there are none.
std::string GetLocalIPv4Addresses();

// MAC address of the dotted address in the form of FormatMacAddress. For one
// of this PC's addresses the owning interface's hardware address; for another
// host the kernel's neighbour entry, else the answer to one ARP request on the
// interface whose subnet holds the address. mac is left alone on failure.
// A readable cancelFd ends the wait for that answer at once with false.
bool LookupMacAddress(const std::string& address, std::string& mac, int cancelFd = kNoCancelFd);

// The carrier of the interface that owns the dotted address, else of the
// interface whose subnet holds it; not known when there is none.
LinkState ReadLinkState(const std::string& address);

}  // namespace qamo
