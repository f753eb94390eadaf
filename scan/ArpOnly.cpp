/*
 * Collects the silent records, asks the probes once for all their addresses and marks those that
 * answered.
 */
#include "scan/ArpOnly.h"

#include <string>
#include <vector>

namespace qamo {

void MarkArpOnlyHosts(std::span<HostRecord> records, Probes& probes) {
    std::vector<HostRecord*> silent;
    std::vector<std::string> addresses;
    for (HostRecord& record : records) {
        if (record.Has(HOST_REACHABLE) || record.arpOnly) continue;
        silent.push_back(&record);
        addresses.push_back(record.ip);
    }
    if (addresses.empty()) return;
    const std::vector<bool> answered = probes.AnsweredArpLately(addresses);
    // silent and addresses share their positions; records beyond a shorter answer stay unmarked.
    for (std::size_t i = 0; i < silent.size() && i < answered.size(); ++i)
        if (answered[i]) silent[i]->arpOnly = true;
}

}  // namespace qamo
