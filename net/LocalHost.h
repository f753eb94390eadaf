// Who this PC is on the network: its host name, its IPv4 addresses and the
// MAC address behind an address. The local address table is built from these
// at start-up; the searches use LookupMacAddress as their ARP probe.
#pragma once

#include "net/CancelHandle.h"
#include "net/MacAddress.h"
#include "net/Probes.h"
#include "net/SweepActivity.h"

#include <string>

namespace qamo {

// How long LookupMacAddress waits for the answer to its own ARP request
// (Linux; SendARP waits as long as Windows lets it).
inline constexpr int kArpReplyWaitMs = 400;

// This PC's host name, or empty.
std::string GetLocalHostName();

// The IPv4 addresses of every interface but loopback joined with "|":
// interfaces in index order, addresses of one interface in the kernel's
// order, interfaces that are down included. Empty when there are none.
std::string GetLocalIPv4Addresses();

// MAC address of the dotted address in the form of FormatMacAddress. For one
// of this PC's addresses the owning interface's hardware address; for another
// host on Linux the kernel's neighbour entry, else the answer to one ARP
// request on the interface whose subnet holds the address; on Windows
// SendARP, else the neighbour table (which the echo request before has
// filled). mac is left alone on failure. A raised cancel ends the wait for an
// ARP answer at once with false. sweeps (may be null): on Windows the
// neighbour table is read only once none of them is under way (see
// net/SweepActivity.h), so a sweep's own result handler must not call this;
// Linux reads its table beside a sweep.
bool LookupMacAddress(const std::string& address, std::string& mac, CancelHandle cancel = kNoCancel,
                      SweepActivity* sweeps = nullptr);

// The carrier of the interface that owns the dotted address, else of the
// interface whose subnet holds it; not known when there is none. Linux reads
// the kernel's carrier and its change count (netlink); Windows the adapter's
// operational and media state (IP Helper), with the time of its last state
// change standing in for the count.
LinkState ReadLinkState(const std::string& address);

}  // namespace qamo
