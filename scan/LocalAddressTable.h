// Builds the table of this PC's own IPv4 addresses (with the MAC address of
// the adapter owning each) that the main window's address selector shows.
#pragma once

#include "net/Probes.h"
#include "scan/HostRecord.h"

namespace qamo {

// Rebuilds m_localAddresses: one record per address of the probes' "|"-joined
// list, in that order, with the MAC from LookupMacAddress (empty on failure),
// state 0, this PC's host name and active true.
void BuildLocalAddressTable(Probes& probes, LocalAddressTable& m_localAddresses);

}  // namespace qamo
