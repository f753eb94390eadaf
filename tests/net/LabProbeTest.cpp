// The real probes against the lab's hosts (layout: tests/lab/lab.sh).
#include "FdCount.h"
#include "LabFixture.h"
#include "LoopbackListener.h"
#include "net/ArpRequest.h"
#include "net/EchoSocket.h"
#include "net/Ipv4Interfaces.h"
#include "net/LocalHost.h"
#include "net/NeighbourTable.h"
#include "net/NetTools.h"
#include "net/SystemProbes.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>

namespace qamo {
namespace {

using test::LabTest;
using test::OpenFdCount;

constexpr std::uint32_t kSearchTimeoutMs = 500;

using LabPing = LabTest;

TEST_F(LabPing, UsesTheEchoSocketTheLabAllows) {
    EXPECT_STREQ(EchoSocketModeName(ProbeEchoSocketMode()), lab::Variable("ECHO_MODE").c_str());
}

TEST_F(LabPing, AnsweredSilentAndUnreachable) {
    struct Case {
        const char* address;
        int expected;
    };
    // In this order: an answer right after an ICMP error and after time-outs
    // shows that nothing of one request lands on the next.
    const Case cases[] = {
        {"198.51.100.7", -1},   // unreachable route in the router: ICMP error
        {"192.168.1.10", 1},    // answering host
        {"192.168.1.60", 0},    // silent address on the LAN
        {"192.168.1.50", 0},    // answers ARP, ignores echo
        {"192.168.1.1", 1},     // router
        {"203.0.113.10", 1},    // server host behind the router
        {"192.168.192.20", 0},  // server host the router drops
        // Converts to 255.255.255.255, which the socket refuses without
        // SO_BROADCAST: the request never leaves.
        {"300.1.1.1", kEchoNotSent},
        {"255.255.255.255", kEchoNotSent},
        {"", kEchoNotSent},
        {"abc", kEchoNotSent},
        {"192.168.1.30", 1},
    };
    NetTools tools;
    const int before = OpenFdCount();
    for (const Case& c : cases) {
        EXPECT_EQ(tools.Ping(c.address, kSearchTimeoutMs), c.expected) << "address \"" << c.address << "\"";
    }
    EXPECT_EQ(OpenFdCount(), before);
}

TEST_F(LabPing, ASilentAddressStaysSilentWhenThisPcsArpGivesUpFirst) {
    // A wait longer than the kernel's ARP (three requests a second apart):
    // the request is queued on the neighbour entry and dropped with it, and
    // this PC's own "host unreachable" says that nobody took the address.
    // The same happens to a short request sent while an earlier probe's
    // resolution of the address is about to fail.
    NetTools tools;
    EXPECT_EQ(tools.Ping("192.168.1.61", 8000), 0);
    // One that the target itself refuses is still an error (lab: .50
    // answers ARP only; the router rejects 198.51.100.7).
    EXPECT_EQ(tools.Ping("198.51.100.7", 8000), -1);
}

using LabTcpPort = LabTest;

TEST_F(LabTcpPort, ListeningHostAcceptsAndNoSocketStaysOpen) {
    NetTools tools;
    const int before = OpenFdCount();
    EXPECT_TRUE(tools.TestTcpPort("192.168.1.30", "60117"));
    EXPECT_TRUE(tools.TestTcpPort("192.168.1.30", "60117x"));
    EXPECT_TRUE(tools.TestTcpPort("192.168.1.40", "60117"));
    EXPECT_FALSE(tools.TestTcpPort("192.168.1.31", "60117"));  // refused
    EXPECT_EQ(OpenFdCount(), before);
}

TEST_F(LabTcpPort, RejectedPortTextsGiveFalseEvenWhereAPortListens) {
    NetTools tools;
    for (const char* port : {"0", "65501", "abc", "", "-60117", "x60117"}) {
        EXPECT_FALSE(tools.TestTcpPort("192.168.1.30", port)) << "port text \"" << port << "\"";
    }
    EXPECT_FALSE(tools.TestTcpPort("300.1.1.1", "60117"));
}

TEST_F(LabTcpPort, LowestAndHighestPortAreTried) {
    // Listeners on the PC namespace's own loopback (root may bind port 1).
    test::LoopbackPort lowest(1, true);
    test::LoopbackPort highest(65500, true);
    ASSERT_TRUE(lowest.IsReady());
    ASSERT_TRUE(highest.IsReady());
    NetTools tools;
    EXPECT_TRUE(tools.TestTcpPort("127.0.0.1", "1"));
    EXPECT_TRUE(tools.TestTcpPort("127.0.0.1", "65500"));
}

TEST_F(LabTcpPort, ServerPortsBehindTheRouter) {
    NetTools tools;
    EXPECT_TRUE(tools.TestTcpPort("203.0.113.10", "9553"));
    EXPECT_FALSE(tools.TestTcpPort("203.0.113.20", "9547"));
    EXPECT_TRUE(tools.TestTcpPort("203.0.113.20", "9554"));
    EXPECT_TRUE(tools.TestTcpPort("192.168.192.10", "9548"));
    EXPECT_FALSE(tools.TestTcpPort("192.168.192.10", "9547"));
}

using LabResolve = LabTest;

TEST_F(LabResolve, NameOfTheLabHostAndNoneForOthers) {
    NetTools tools;
    std::string name = "stale";
    EXPECT_TRUE(tools.ResolveHostName("192.168.1.10", name));
    EXPECT_EQ(name, lab::Variable("ANSWERING_NAME"));

    for (const char* address : {"192.168.1.60", "192.168.1.31", "300.1.1.1"}) {
        name = "stale";
        EXPECT_FALSE(tools.ResolveHostName(address, name)) << address;
        EXPECT_EQ(name, "") << address;
    }
}

using LabMac = LabTest;

TEST_F(LabMac, DeviceMacInUpperCaseAndOwnInterfaceMac) {
    std::string mac;
    EXPECT_TRUE(LookupMacAddress("192.168.1.30", mac));
    EXPECT_EQ(mac, "02:3A:7D:00:00:30");
    EXPECT_TRUE(LookupMacAddress("192.168.1.20", mac));
    EXPECT_EQ(mac, "02:10:00:00:00:20");
}

TEST_F(LabMac, SilentOrBadAddressLeavesTheTextAlone) {
    for (const char* address : {"192.168.1.61", "300.1.1.1", "", "203.0.113.99"}) {
        std::string mac = "unchanged";
        EXPECT_FALSE(LookupMacAddress(address, mac)) << address;
        EXPECT_EQ(mac, "unchanged") << address;
    }
}

TEST_F(LabMac, NeighbourTableAfterAnEchoAnswer) {
    NetTools tools;
    ASSERT_EQ(tools.Ping("192.168.1.10", kSearchTimeoutMs), 1);
    unsigned char mac[6] = {};
    ASSERT_TRUE(FindNeighbourMac(inet_addr("192.168.1.10"), mac));
    EXPECT_EQ(FormatMacAddress(mac), "02:10:00:00:00:10");
    // A silent address leaves at most an unresolved entry: not usable.
    ASSERT_EQ(tools.Ping("192.168.1.62", 100), 0);
    EXPECT_FALSE(FindNeighbourMac(inet_addr("192.168.1.62"), mac));
}

TEST_F(LabMac, OwnArpRequestReadsTheReply) {
    ArpSender sender;
    for (const Ipv4InterfaceAddress& entry : ListIpv4InterfaceAddresses()) {
        if (entry.interfaceName == "eth0") {
            sender.interfaceIndex = entry.interfaceIndex;
            sender.address = entry.address;
            std::copy(std::begin(entry.mac), std::end(entry.mac), sender.mac);
        }
    }
    ASSERT_NE(sender.interfaceIndex, 0u);
    unsigned char mac[6] = {};
    EXPECT_TRUE(RequestMacByArp(sender, inet_addr("192.168.1.31"), kArpReplyWaitMs, mac));
    EXPECT_EQ(FormatMacAddress(mac), "02:3A:7D:00:00:31");
    // The host that ignores echo still answers ARP.
    EXPECT_TRUE(RequestMacByArp(sender, inet_addr("192.168.1.50"), kArpReplyWaitMs, mac));
    EXPECT_EQ(FormatMacAddress(mac), "02:10:00:00:00:50");
    EXPECT_FALSE(RequestMacByArp(sender, inet_addr("192.168.1.63"), kArpReplyWaitMs, mac));
}

TEST_F(LabMac, SystemProbesForwardToTheRealProbes) {
    SystemProbes probes;
    Probes& seam = probes;
    std::string mac;
    std::string name;
    EXPECT_EQ(seam.Ping("192.168.1.40", kSearchTimeoutMs), 1);
    EXPECT_TRUE(seam.TestTcpPort("192.168.1.40", "60117"));
    EXPECT_TRUE(seam.ResolveHostName("192.168.1.40", name));
    EXPECT_EQ(name, "dienst-40.lab.invalid");
    EXPECT_TRUE(seam.LookupMacAddress("192.168.1.40", mac));
    EXPECT_EQ(mac, "02:10:00:00:00:40");
    EXPECT_EQ(seam.GetLocalIPv4Addresses(), GetLocalIPv4Addresses());
}

// Last in this file: a router that has just sent a redirect to the PC
// holds back its next ICMP errors to it for a moment (the kernel rate-limits
// both through one counter per peer), which the tests above rely on.
using LabRedirect = LabTest;

TEST_F(LabRedirect, AHostTheGatewayRedirectsToAnswers) {
    // The first request there makes the gateway send an ICMP redirect before
    // it forwards the request; the reply follows. Run on both socket kinds
    // (the datagram socket sees the redirect on its error queue).
    NetTools tools;
    EXPECT_EQ(tools.Ping(lab::Variable("REDIRECTED"), 1000), 1);
    EXPECT_EQ(tools.Ping(lab::Variable("REDIRECTED"), 1000), 1);
}

}  // namespace
}  // namespace qamo
