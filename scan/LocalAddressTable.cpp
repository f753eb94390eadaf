/*
 * Turns the probes' joined address text into table records, one MAC lookup after another.
 */
#include "scan/LocalAddressTable.h"

#include "scan/AddressText.h"

#include <string>
#include <vector>

namespace qamo {

void BuildLocalAddressTable(Probes& probes, LocalAddressTable& m_localAddresses) {
    const std::string hostName = probes.GetLocalHostName();
    const std::string addressList = probes.GetLocalIPv4Addresses();
    // Cleared only once both calls above have returned, so an exception from either leaves the old
    // table standing.
    m_localAddresses.clear();

    std::vector<std::string> addresses;
    SplitString(addressList, "|", addresses);
    for (const std::string& address : addresses) {
        LocalAddressRecord record;
        record.ip = address;
        // Fresh for each address, so no MAC carries over.
        std::string mac;
        if (probes.LookupMacAddress(address, mac)) record.mac = mac;
        record.state = 0;
        record.hostName = hostName;
        record.active = true;
        m_localAddresses.push_back(record);
    }
}

}  // namespace qamo
