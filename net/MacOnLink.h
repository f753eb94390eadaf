// Linux only: the two halves of LookupMacAddress (net/LocalHost.h), which
// the probe helper also runs on its own.
#pragma once

#include "net/CancelHandle.h"
#include "net/MacAddress.h"

#include <cstdint>

namespace qamo {

// The two halves of LookupMacAddress on Linux for an address in network
// order. Without a request (no privilege needed): the hardware address of the
// interface that owns it, else the kernel's neighbour entry. With one: an ARP
// request from the address and hardware address of the interface whose
// subnet holds target (never for one of its own addresses or the subnet's
// broadcast address), waiting up to waitMs; needs an ARP packet socket, so
// the unprivileged window and command line leave it to the probe helper.
bool FindMacWithoutRequest(std::uint32_t target, unsigned char mac[kMacAddressLength]);
bool RequestMacOnLink(std::uint32_t target, int waitMs, unsigned char mac[kMacAddressLength],
                      CancelHandle cancel = kNoCancel);

}  // namespace qamo
