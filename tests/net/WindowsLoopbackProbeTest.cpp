// The Windows probes (IP Helper, Winsock) against 127.0.0.1 only, under
// Wine in a namespace that holds nothing but loopback (tools/wine-run.sh).
#include "net/CancelEvent.h"
#include "net/EchoSweep.h"
#include "net/LocalHost.h"
#include "net/NetTools.h"
#include "net/SystemProbes.h"
#include "net/WinsockSession.h"

#include <gtest/gtest.h>

#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <chrono>
#include <map>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace qamo {
namespace {

// A TCP socket bound to a free loopback port, listening or not (then a
// connection is refused).
class LoopbackPort {
public:
    explicit LoopbackPort(bool listening) : m_socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof address;
        m_ready = m_socket != INVALID_SOCKET &&
                  ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
                  (!listening || ::listen(m_socket, 8) == 0);
        m_port = ntohs(address.sin_port);
    }
    ~LoopbackPort() {
        if (m_socket != INVALID_SOCKET) ::closesocket(m_socket);
    }
    bool IsReady() const { return m_ready; }
    std::string PortText() const { return std::to_string(m_port); }
    int Port() const { return m_port; }

private:
    WinsockSession m_winsock;
    SOCKET m_socket;
    bool m_ready = false;
    int m_port = 0;
};

TEST(WindowsTcpPort, ListeningPortAcceptsRefusedPortAndBadTextsDoNot) {
    const LoopbackPort listening(true);
    const LoopbackPort boundOnly(false);
    ASSERT_TRUE(listening.IsReady());
    ASSERT_TRUE(boundOnly.IsReady());
    ASSERT_LE(listening.Port(), 65500) << "the free port lies beyond the probe's range";
    NetTools tools;
    EXPECT_TRUE(tools.TestTcpPort("127.0.0.1", listening.PortText()));
    EXPECT_TRUE(tools.TestTcpPort("127.0.0.1", " +" + listening.PortText() + "x"));
    EXPECT_FALSE(tools.TestTcpPort("127.0.0.1", boundOnly.PortText()));
    for (const char* port : {"0", "65501", "abc", "", "-1"}) {
        EXPECT_FALSE(tools.TestTcpPort("127.0.0.1", port)) << "port text \"" << port << "\"";
    }
}

TEST(WindowsTcpPort, ARaisedCancelEndsTheConnectWaitWithFalse) {
    const LoopbackPort listening(true);
    ASSERT_TRUE(listening.IsReady());
    CancelEvent cancel;
    NetTools tools(cancel.Handle());
    EXPECT_TRUE(tools.TestTcpPort("127.0.0.1", listening.PortText()));
    // A non-blocking connect always waits for the handshake; the raised
    // event is looked at first and wins.
    cancel.Raise();
    EXPECT_FALSE(tools.TestTcpPort("127.0.0.1", listening.PortText()));
}

TEST(WindowsPing, LoopbackAnswersAndTextsThatAreNoAddressFail) {
    NetTools tools;
    EXPECT_EQ(tools.Ping("127.0.0.1", 1000), 1);
    EXPECT_EQ(tools.Ping("127.0.0.1", 1000), 1);  // a fresh handle each time
    EXPECT_EQ(tools.Ping("255.255.255.255", 500), -1);
    EXPECT_EQ(tools.Ping("keine-adresse", 500), -1);
    // No route but loopback: the request fails at once, which is no time-out.
    EXPECT_EQ(tools.Ping("192.0.2.1", 500), -1);
}

// Runs one sweep and returns each address's outcome by index; completed
// tells whether Sweep said it had them all.
std::map<std::size_t, int> SweepOutcomes(EchoSweep& sweep, const std::vector<std::string>& addresses,
                                         bool& completed, std::stop_source* stopAtFirst = nullptr) {
    std::map<std::size_t, int> outcomes;
    completed = sweep.Sweep(
        addresses, 500,
        [&](std::size_t index, const SweepEcho& outcome) {
            EXPECT_FALSE(outcome.error);
            EXPECT_EQ(outcomes.count(index), 0u) << "reported twice: " << addresses[index];
            outcomes[index] = outcome.echo;
            if (stopAtFirst) stopAtFirst->request_stop();
        },
        stopAtFirst ? stopAtFirst->get_token() : std::stop_token{});
    return outcomes;
}

TEST(WindowsSweep, GivesEachAddressTheOutcomeOfPing) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"127.0.0.1", 1},        {"keine-adresse", -1}, {"192.0.2.1", -1}, {"127.0.0.2", 1},
        {"255.255.255.255", -1}, {"300.1.1.1", -1},     {"127.0.0.1", 1},
    };
    std::vector<std::string> addresses;
    for (const auto& [address, expected] : cases) addresses.push_back(address);
    NetTools tools;
    const auto sweep = MakeEchoSweep();
    bool completed = false;
    auto outcomes = SweepOutcomes(*sweep, addresses, completed);
    EXPECT_TRUE(completed);
    ASSERT_EQ(outcomes.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(outcomes[i], cases[i].second) << cases[i].first;
        EXPECT_EQ(tools.Ping(cases[i].first, 500), cases[i].second) << cases[i].first;
    }
    // The same engine again: nothing of the first sweep is left over.
    outcomes = SweepOutcomes(*sweep, addresses, completed);
    EXPECT_TRUE(completed);
    EXPECT_EQ(outcomes.size(), cases.size());
}

TEST(WindowsSweep, MoreRequestsUnderWayThanOneWaitCanWatch) {
    // 100 loopback addresses, up to 80 under way: beyond the 62 requests
    // the wait watches, and more addresses than requests at a time.
    std::vector<std::string> addresses;
    for (int k = 1; k <= 100; ++k) addresses.push_back("127.0.0." + std::to_string(k));
    SweepPace pace;
    pace.maxInFlight = 80;
    const auto sweep = MakeEchoSweep(kNoCancel, pace);
    bool completed = false;
    const auto outcomes = SweepOutcomes(*sweep, addresses, completed);
    EXPECT_TRUE(completed);
    ASSERT_EQ(outcomes.size(), addresses.size());
    for (const auto& [index, echo] : outcomes) EXPECT_EQ(echo, 1) << addresses[index];
}

TEST(WindowsSweep, StopAndCancelEndASweepAndNothingMoreIsReported) {
    std::vector<std::string> addresses;
    for (int k = 1; k <= 40; ++k) addresses.push_back("127.0.0." + std::to_string(k));
    bool completed = true;
    {
        std::stop_source stop;
        const auto sweep = MakeEchoSweep();
        EXPECT_EQ(SweepOutcomes(*sweep, addresses, completed, &stop).size(), 1u);
        EXPECT_FALSE(completed);
    }
    {
        std::stop_source stop;
        stop.request_stop();
        const auto sweep = MakeEchoSweep();
        EXPECT_TRUE(sweep->Sweep(
                        addresses, 500, [](std::size_t, const SweepEcho&) { ADD_FAILURE(); },
                        stop.get_token()) == false);
    }
    {
        CancelEvent cancel;
        const auto sweep = MakeEchoSweep(cancel.Handle());
        std::size_t reported = 0;
        completed = sweep->Sweep(addresses, 500,
                                 [&](std::size_t, const SweepEcho&) {
                                     ++reported;
                                     cancel.Raise();
                                 },
                                 {});
        EXPECT_FALSE(completed);
        EXPECT_EQ(reported, 1u);
    }
}

// Wine corrupts the heap when the neighbour table is read beside a sweep's
// requests: a MAC lookup of the same probes waits for the sweep to end.
TEST(WindowsSystemProbes, MacLookupReadsTheNeighbourTableOnlyAfterTheSweep) {
    SystemProbes probes;
    std::atomic<bool> lookupEnded{false};
    bool endedDuringSweep = false;
    std::thread lookup;
    const bool swept =
        probes.EchoSweeper().Sweep({"127.0.0.1"}, 500,
                                   [&](std::size_t, const SweepEcho&) {
                                       lookup = std::thread([&] {
                                           std::string mac;
                                           (void)probes.LookupMacAddress("127.0.0.1", mac);
                                           lookupEnded = true;
                                       });
                                       // Time for a lookup that does not wait to end; one that waits
                                       // cannot end here, however long this takes.
                                       for (int i = 0; i < 200 && !lookupEnded; ++i)
                                           std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                       endedDuringSweep = lookupEnded;
                                   },
                                   {});
    lookup.join();
    EXPECT_TRUE(swept);
    EXPECT_FALSE(endedDuringSweep);
    EXPECT_TRUE(lookupEnded);
}

TEST(WindowsLocalHost, LinkStateOfLoopbackAndOfAddressesNoAdapterHolds) {
    const LinkState loopback = ReadLinkState("127.0.0.1");
    EXPECT_TRUE(loopback.known);
    EXPECT_TRUE(loopback.carrier);
    EXPECT_FALSE(loopback.interfaceName.empty());
    for (const char* address : {"192.0.2.1", "keine-adresse", "0.0.0.0"}) {
        EXPECT_FALSE(ReadLinkState(address).known) << address;
    }
}

TEST(WindowsLocalHost, LoopbackIsNoAddressOfThisPc) {
    // The namespace holds loopback only: no address, and no MAC for it.
    EXPECT_EQ(GetLocalIPv4Addresses(), "");
    EXPECT_FALSE(GetLocalHostName().empty());
    std::string mac = "unchanged";
    EXPECT_FALSE(LookupMacAddress("127.0.0.1", mac));
    EXPECT_FALSE(LookupMacAddress("keine-adresse", mac));
    EXPECT_EQ(mac, "unchanged");
}

}  // namespace
}  // namespace qamo
