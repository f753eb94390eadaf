// The window's start inside the lab: the raw sockets are kept, every
// capability is dropped, and the probes still get echo answers and MAC
// addresses through the kept sockets. A program of its own, since nothing can
// be raised again afterwards. The lab's PC namespace allows no ICMP datagram
// socket, so the kept raw socket is what answers.
#include "LabFixture.h"
#include "net/EchoSocket.h"
#include "net/ProcessPrivileges.h"
#include "net/RawSockets.h"
#include "net/SystemProbes.h"
#include "scan/RangeScan.h"
#include "scan/ToolState.h"
#include "support/RecordingScanObserver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace qamo {
namespace {

std::string CapabilityLine(const char* set) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(set, 0) == 0) return line;
    return {};
}

using LabDroppedPrivilege = test::LabTest;

TEST_F(LabDroppedPrivilege, KeptSocketsStillFindEchoAnswersAndMacs) {
    KeepRawSockets();
    std::string error;
    ASSERT_TRUE(DropAllCapabilities(error)) << error;
    for (const char* set : {"CapInh:", "CapPrm:", "CapEff:", "CapAmb:", "CapBnd:"})
        EXPECT_EQ(CapabilityLine(set), std::string(set) + "\t0000000000000000");
    EXPECT_FALSE(OpenRawIcmpSocket()) << "no new raw socket without the capability";
    ASSERT_EQ(ProbeEchoSocketMode(), EchoSocketMode::Raw);

    SystemProbes probes;
    EXPECT_EQ(probes.Ping("192.168.1.10", 500), 1);
    EXPECT_EQ(probes.Ping("192.168.1.60", 500), 0);
    EXPECT_EQ(probes.Ping("198.51.100.7", 500), -1);

    // .31 answers echo but was never asked before: its MAC comes from our own
    // ARP request on the kept packet socket unless the echo filled the table.
    ToolState state;
    state.m_settings.InitServerSettings();
    RecordingScanObserver observer;
    ScanRange(state, "192.168.1.29", "192.168.1.31", {false, false}, {probes, observer});
    ASSERT_EQ(state.m_hosts.size(), 3u);
    EXPECT_EQ(state.m_hosts[0].state & HOST_REACHABLE, 0);
    EXPECT_EQ(state.m_hosts[1].mac, "02:3A:7D:00:00:30");
    EXPECT_EQ(state.m_hosts[2].mac, "02:3A:7D:00:00:31");
    EXPECT_NE(state.m_hosts[2].state & HOST_QAMO_DEVICE, 0);

    // An address that answers ARP but never echo: only an ARP request of our
    // own can find it, so the kept packet socket is what works here.
    std::string mac;
    EXPECT_TRUE(probes.LookupMacAddress("192.168.1.50", mac));
    EXPECT_EQ(mac, "02:10:00:00:00:50");
}

}  // namespace
}  // namespace qamo
