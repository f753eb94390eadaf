// The table of this PC's own addresses, built from the probes.
#include "scan/LocalAddressTable.h"
#include "support/FakeProbes.h"

#include <gtest/gtest.h>

namespace qamo {
namespace {

// Builds the table from the scripted probes: the host name is asked once and shared by all rows,
// then the address list is split at "|" and each address gets its own MAC lookup. A failed lookup
// keeps the row and leaves its MAC empty.
TEST(BuildLocalAddressTable, OneRecordPerAddressInOrderWithMacOrEmpty) {
    FakeProbes probes;
    probes.SetLocalHostName("werkbank");
    probes.SetLocalAddresses("192.168.1.20|10.0.0.5");
    probes.Host("192.168.1.20").mac = "00:1A:2B:3C:4D:5E";  // 10.0.0.5: ARP fails

    // The stale row must vanish, since the table is rebuilt and not extended.
    LocalAddressTable table{{"stale", "", 0, "", true}};
    BuildLocalAddressTable(probes, table);

    const LocalAddressTable expected{
        {"192.168.1.20", "00:1A:2B:3C:4D:5E", 0, "werkbank", true},
        {"10.0.0.5", "", 0, "werkbank", true},
    };
    EXPECT_EQ(table, expected);
    EXPECT_EQ(probes.Calls(),
              (std::vector<std::string>{"GetLocalHostName", "GetLocalIPv4Addresses",
                                        "LookupMacAddress 192.168.1.20", "LookupMacAddress 10.0.0.5"}));
}

// Without addresses nothing is added, but the old row must still go.
TEST(BuildLocalAddressTable, NoAddressesGivesAnEmptyTable) {
    FakeProbes probes;  // no name, no addresses
    LocalAddressTable table{{"stale", "", 0, "", true}};
    BuildLocalAddressTable(probes, table);
    EXPECT_TRUE(table.empty());
}

}  // namespace
}  // namespace qamo
