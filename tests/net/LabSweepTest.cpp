// The real sweep engine against the lab's hosts (layout: tests/lab/lab.sh):
// each address gets the outcome Ping gives it, answers and ICMP errors are
// matched on one socket, on-link addresses are asked by ARP first (silent
// ones get no echo request, answering ones bring their MAC), a forged error
// from a third host changes nothing, a device swapped on an address is found
// with its new MAC whatever the neighbour table holds, a stop sends nothing
// more, and on a lossy switch every answering host of a busy /24 is found.
#include "FdCount.h"
#include "LabFixture.h"
#include "net/ArpPacket.h"
#include "net/ArpSweepSchedule.h"
#include "net/CancelEvent.h"
#include "net/EchoSweep.h"
#include "net/NetTools.h"
#include "net/Probes.h"
#include "net/RawSockets.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <sys/socket.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>

namespace qamo {
namespace {

using test::LabTest;
using test::OpenFdCount;
using LabSweep = LabTest;

TEST_F(LabSweep, GivesEachAddressTheOutcomeOfPing) {
    // The outcomes of LabPing.AnsweredSilentAndUnreachable, all at once:
    // ICMP errors and answers of one socket go to the right address.
    const std::vector<std::pair<std::string, int>> cases = {
        {"198.51.100.7", -1},
        {"192.168.1.10", 1},
        {"192.168.1.60", 0},
        {"192.168.1.50", 0},
        {"192.168.1.1", 1},
        {"203.0.113.10", 1},
        {"192.168.192.20", 0},
        // Refused by the socket (the broadcast address): never sent.
        {"300.1.1.1", kEchoNotSent},
        {"255.255.255.255", kEchoNotSent},
        {"abc", kEchoNotSent},
        {"198.51.100.8", -1},
        {"192.168.1.30", 1},
        {"192.168.1.31", 1},
        {"192.168.1.61", 0},
        {"192.168.1.40", 1},
        // The gateway redirects the first request there; the reply follows.
        {lab::Variable("REDIRECTED"), 1},
    };
    std::vector<std::string> addresses;
    addresses.reserve(cases.size());
    for (const auto& [address, expected] : cases) addresses.push_back(address);
    const int before = OpenFdCount();
    const long sentBefore = lab::SentEchoRequests();

    std::map<std::size_t, SweepEcho> outcomes;
    const auto sweep = MakeEchoSweep();
    const bool completed = sweep->Sweep(addresses, 500,
                                        [&](std::size_t index, const SweepEcho& outcome) {
                                            EXPECT_FALSE(outcome.error);
                                            EXPECT_EQ(outcome.unsent, SweepUnsent::No) << addresses[index];
                                            EXPECT_EQ(outcomes.count(index), 0u)
                                                << "reported twice: " << addresses[index];
                                            outcomes[index] = outcome;
                                        },
                                        {});

    EXPECT_TRUE(completed);
    ASSERT_EQ(outcomes.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(outcomes[i].echo, cases[i].second) << cases[i].first;
    // The kernel sends only the requests beyond the gateway: one to each
    // that answers or is refused at once, every try to the silent one. The
    // LAN's hosts get theirs as frames from the packet socket, and the
    // silent addresses of the LAN none: they never answered ARP.
    EXPECT_EQ(lab::SentEchoRequests() - sentBefore, 4 + static_cast<long>(ArpSweepTries{}.minTries));
    // The MAC comes with the sweep; the host that drops echo answered ARP.
    EXPECT_EQ(outcomes[1].mac, "02:10:00:00:00:10");
    EXPECT_EQ(outcomes[14].mac, "02:10:00:00:00:40");
    EXPECT_TRUE(outcomes[3].arpAnswered) << "192.168.1.50";
    EXPECT_EQ(outcomes[3].mac, "02:10:00:00:00:50");
    EXPECT_FALSE(outcomes[2].arpAnswered) << "192.168.1.60";
    EXPECT_TRUE(outcomes[2].mac.empty());
    EXPECT_EQ(OpenFdCount(), before);
}

TEST_F(LabSweep, AStopSendsNothingMore) {
    // The router answers at once; the silent addresses behind it wait.
    std::vector<std::string> addresses = {"192.168.1.1"};
    for (int k = 60; k <= 254; ++k) addresses.push_back("192.168.1." + std::to_string(k));
    std::stop_source stop;
    long sentAtStop = -1;
    std::size_t reported = 0;
    const auto sweep = MakeEchoSweep();
    const bool completed = sweep->Sweep(
        addresses, 500,
        [&](std::size_t, const SweepEcho&) {
            ++reported;
            if (sentAtStop < 0) {
                sentAtStop = lab::SentEchoRequests();
                stop.request_stop();
            }
        },
        stop.get_token());
    EXPECT_FALSE(completed);
    EXPECT_EQ(reported, 1u);
    EXPECT_EQ(lab::SentEchoRequests(), sentAtStop);
}

TEST_F(LabSweep, TheCancelDescriptorEndsASweepLikeAStop) {
    CancelEvent cancel;
    std::vector<std::string> addresses = {"192.168.1.1", "192.168.1.60", "192.168.1.61"};
    long sentAtCancel = -1;
    const auto sweep = MakeEchoSweep(cancel.Handle());
    const bool completed = sweep->Sweep(addresses, 500,
                                        [&](std::size_t, const SweepEcho&) {
                                            if (sentAtCancel < 0) {
                                                sentAtCancel = lab::SentEchoRequests();
                                                cancel.Raise();
                                            }
                                        },
                                        {});
    EXPECT_FALSE(completed);
    EXPECT_EQ(lab::SentEchoRequests(), sentAtCancel);
}

TEST_F(LabSweep, AForgedUnreachableFromAThirdHostChangesNothing) {
    // The forger (lab.sh --forger) sends "host unreachable" from
    // 192.168.1.81 at once and the real reply 150 ms later.
    const std::string forged = lab::Variable("FORGED");
    if (forged.empty()) GTEST_SKIP() << "lab without --forger";
    NetTools tools;
    EXPECT_EQ(tools.Ping(forged, 500), 1) << "one at a time";
    std::vector<int> outcomes;
    const auto sweep = MakeEchoSweep();
    EXPECT_TRUE(sweep->Sweep({forged, lab::Variable("ANSWERING")}, 500,
                             [&](std::size_t, const SweepEcho& outcome) { outcomes.push_back(outcome.echo); },
                             {}));
    EXPECT_EQ(outcomes, (std::vector<int>{1, 1})) << "the sweep";
    // An error from the route's own gateway still counts.
    EXPECT_EQ(tools.Ping(lab::Variable("UNREACHABLE"), 500), -1);
}

TEST_F(LabSweep, TheLockedArpFilterLetsOnlyArpRepliesToThisPcThrough) {
    // A packet socket for every protocol: without the filter it would see
    // the echo traffic below and every ARP broadcast.
    UniqueFd fd(::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_ALL)));
    ASSERT_TRUE(fd) << "needs CAP_NET_RAW";
    ASSERT_TRUE(LockArpReplyFilter(fd.Get()));
    DiscardQueuedPackets(fd.Get());
    NetTools tools;
    EXPECT_EQ(tools.Ping(lab::Variable("ROUTER"), 500), 1);
    // The kernel's ARP broadcasts for a silent address no other test uses
    // (its outcome depends on what asked it in the last seconds).
    (void)tools.Ping("192.168.1.69", 500);
    // Nothing but ARP replies to this PC came through.
    unsigned char packet[2048];
    sockaddr_ll from{};
    socklen_t fromLength = sizeof from;
    ssize_t received;
    while ((received = ::recvfrom(fd.Get(), packet, sizeof packet, MSG_DONTWAIT,
                                  reinterpret_cast<sockaddr*>(&from), &fromLength)) >= 0) {
        EXPECT_EQ(ntohs(from.sll_protocol), ETH_P_ARP);
        EXPECT_TRUE(from.sll_pkttype == PACKET_HOST || from.sll_pkttype == PACKET_BROADCAST);
        EXPECT_TRUE(ReadArpReply(packet, static_cast<std::size_t>(received)));
        fromLength = sizeof from;
    }
    // Locked: neither replaced nor removed.
    sock_filter keepAll{BPF_RET | BPF_K, 0, 0, 0xFFFF};
    const sock_fprog program{1, &keepAll};
    EXPECT_NE(::setsockopt(fd.Get(), SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program), 0);
    EXPECT_NE(::setsockopt(fd.Get(), SOL_SOCKET, SO_DETACH_FILTER, nullptr, 0), 0);
}

// Runs tests/lab/lab.sh COMMAND on this test's own lab.
int LabScript(const std::string& command) {
    return std::system((std::string(QAMO_LAB_SCRIPT) + " " + command + " >&2").c_str());
}

TEST_F(LabSweep, ADeviceSwappedOnTheSameAddressIsFoundWithItsNewMac) {
    const std::string host = lab::Variable("ANSWERING");
    const std::string oldMac = "02:10:00:00:00:10";
    const std::string newMac = "02:10:00:00:01:10";
    // The PC's kernel holds a fresh entry with the old MAC ...
    NetTools tools;
    ASSERT_EQ(tools.Ping(host, 500), 1);
    // ... when the device is swapped.
    ASSERT_EQ(LabScript("host-mac " + lab::Variable("ID") + " 10 " + newMac), 0);
    std::vector<SweepEcho> outcomes;
    const auto sweep = MakeEchoSweep();
    EXPECT_TRUE(sweep->Sweep(
        {host}, 500, [&](std::size_t, const SweepEcho& outcome) { outcomes.push_back(outcome); }, {}));
    EXPECT_EQ(LabScript("host-mac " + lab::Variable("ID") + " 10 " + oldMac), 0);
    ASSERT_EQ(outcomes.size(), 1U);
    EXPECT_EQ(outcomes[0].echo, 1);
    EXPECT_TRUE(outcomes[0].arpAnswered);
    EXPECT_EQ(outcomes[0].mac, "02:10:00:00:01:10");
    EXPECT_TRUE(outcomes[0].conflictMac.empty());
}

TEST_F(LabSweep, TwoDevicesAnsweringForOneAddressAreBothNamed) {
    // h30 takes on h10's address as well: both answer ARP for it.
    const std::string host = lab::Variable("ANSWERING");
    ASSERT_EQ(LabScript("host-address " + lab::Variable("ID") + " 30 " + host + " add"), 0);
    std::vector<SweepEcho> outcomes;
    const auto sweep = MakeEchoSweep();
    EXPECT_TRUE(sweep->Sweep(
        {host}, 500, [&](std::size_t, const SweepEcho& outcome) { outcomes.push_back(outcome); }, {}));
    EXPECT_EQ(LabScript("host-address " + lab::Variable("ID") + " 30 " + host + " del"), 0);
    ASSERT_EQ(outcomes.size(), 1U);
    EXPECT_EQ(outcomes[0].echo, 1);
    const std::set<std::string> macs = {outcomes[0].mac, outcomes[0].conflictMac};
    EXPECT_EQ(macs, (std::set<std::string>{"02:10:00:00:00:10", "02:3A:7D:00:00:30"}));
}

TEST_F(LabSweep, AStatefulFirewallOnThisPcDoesNotHideTheReplies) {
    // The replies to echo frames have no request the PC's connection
    // tracking saw: a firewall that drops invalid packets drops them.
    if (std::system("command -v nft >/dev/null") != 0) GTEST_SKIP() << "needs nft";
    ASSERT_EQ(std::system("nft -f - <<'EOF'\n"
                          "table inet qamo_firewall {\n"
                          "    chain input { type filter hook input priority 0; ct state invalid drop; }\n"
                          "}\n"
                          "EOF"),
              0);
    std::vector<int> echoes;
    const auto sweep = MakeEchoSweep();
    EXPECT_TRUE(sweep->Sweep({lab::Variable("ANSWERING"), lab::Variable("DEVICE")}, 500,
                             [&](std::size_t, const SweepEcho& outcome) { echoes.push_back(outcome.echo); },
                             {}));
    EXPECT_EQ(std::system("nft delete table inet qamo_firewall"), 0);
    EXPECT_EQ(echoes, (std::vector<int>{1, 1}));
}

// A lab with --busy-lan and --loss: each frame across the switch is lost
// with the lab's probability, both ways.
using LabLossySweep = LabTest;

TEST_F(LabLossySweep, FindsEveryAnsweringHostOfABusySlash24) {
    const std::string busy = lab::Variable("BUSY_COUNT");
    if (busy.empty() || lab::Variable("LOSS") == "0") GTEST_SKIP() << "lab without --busy-lan and --loss";
    std::set<std::string> answering = {"192.168.1.1",  "192.168.1.10", "192.168.1.30",
                                       "192.168.1.31", "192.168.1.40", "192.168.1.254"};
    for (int i = 0; i < std::stoi(busy); ++i) answering.insert("192.168.1." + std::to_string(100 + i));
    std::vector<std::string> addresses;
    for (int octet = 1; octet <= 254; ++octet) addresses.push_back("192.168.1." + std::to_string(octet));

    std::map<std::size_t, SweepEcho> outcomes;
    const auto sweep = MakeEchoSweep();
    ASSERT_TRUE(sweep->Sweep(
        addresses, 500, [&](std::size_t index, const SweepEcho& outcome) { outcomes[index] = outcome; }, {}));
    ASSERT_EQ(outcomes.size(), addresses.size());
    std::size_t found = 0;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const SweepEcho& outcome = outcomes[i];
        EXPECT_EQ(outcome.unsent, SweepUnsent::No) << addresses[i];
        if (answering.count(addresses[i]) != 0) {
            EXPECT_EQ(outcome.echo, 1) << addresses[i];
            found += outcome.echo == 1 ? 1 : 0;
        } else if (addresses[i] == lab::Variable("NO_ECHO_HOST")) {
            // Asked by echo until its tries ran out: answers ARP, not ping.
            EXPECT_EQ(outcome.echo, 0);
            EXPECT_TRUE(outcome.arpAnswered) << "lost to ARP on every try";
        } else if (addresses[i] != lab::Variable("PC_ADDRESS")) {
            EXPECT_EQ(outcome.echo, 0) << addresses[i];
            EXPECT_FALSE(outcome.arpAnswered) << addresses[i];
        }
    }
    EXPECT_EQ(found, answering.size());
    // The sweep saw the loss: answers that came only to a later try.
    const SweepLoss loss = sweep->LastLoss();
    EXPECT_GT(loss.answeredLate, 0U);
    EXPECT_GE(loss.answered, answering.size());
    EXPECT_GT(loss.maxTries, 1U);
}

}  // namespace
}  // namespace qamo
