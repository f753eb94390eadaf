// This PC's identity in a lab whose PC has several interfaces: built with
//   with-lab.sh --second-interface --down-interface --pc-address 192.168.1.21/24
#include "LabFixture.h"
#include "net/LocalHost.h"
#include "net/SystemProbes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace qamo {
namespace {

class LabLocalHost : public test::LabTest {
protected:
    void SetUp() override {
        LabTest::SetUp();
        if (!IsSkipped() && lab::Variable("SECOND_IF").empty()) {
            GTEST_SKIP() << "needs a lab with --second-interface --down-interface "
                            "--pc-address 192.168.1.21/24";
        }
    }
};

TEST_F(LabLocalHost, AddressesInInterfaceOrderWithoutLoopbackOrIpv6) {
    // eth0 (two addresses, in the order they were added), eth1, eth2 (down).
    EXPECT_EQ(GetLocalIPv4Addresses(), "192.168.1.20|192.168.1.21|10.77.0.5|10.88.0.5");
}

TEST_F(LabLocalHost, EachOwnAddressGetsItsInterfacesMac) {
    struct Case {
        const char* address;
        const char* mac;
    };
    const Case cases[] = {
        {"192.168.1.20", "02:10:00:00:00:20"},
        {"192.168.1.21", "02:10:00:00:00:20"},
        {"10.77.0.5", "02:10:00:00:77:05"},
        {"10.88.0.5", "02:10:00:00:88:05"},
    };
    for (const Case& c : cases) {
        std::string mac;
        EXPECT_TRUE(LookupMacAddress(c.address, mac)) << c.address;
        EXPECT_EQ(mac, c.mac) << c.address;
    }
}

TEST_F(LabLocalHost, HostNameIsTheSystems) {
    char expected[260] = {};
    ASSERT_EQ(gethostname(expected, sizeof expected - 1), 0);
    SystemProbes probes;
    EXPECT_EQ(probes.GetLocalHostName(), expected);
    EXPECT_FALSE(probes.GetLocalHostName().empty());
}

}  // namespace
}  // namespace qamo
