// Hosts that answer ARP but drop echo requests, where the sweep engine does
// not learn it itself (Windows): after a sweep, the probes are asked once for
// the silent addresses (Probes::AnsweredArpLately), and such a record is
// marked arpOnly. The address still counts as free.
#pragma once

#include "net/Probes.h"
#include "scan/HostRecord.h"

#include <span>

namespace qamo {

// Marks the records of hosts that did not answer the echo request and are
// not marked yet, when the probes know that they answered ARP.
void MarkArpOnlyHosts(std::span<HostRecord> records, Probes& probes);

}  // namespace qamo
