// The range scan's probing: which probes run for an address, in which order,
// and which flags they leave; the two guarded steps; options taken once.
#include "scan/HostSteps.h"
#include "scan/RangeScan.h"
#include "support/FakeProbes.h"
#include "support/RecordingScanObserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace qamo {
namespace {

using Calls = std::vector<std::string>;

// The tests script probes, run a scan on state, and then compare three things: the exact sequence
// of probe calls, the host records left in the table, and the texts and progress the observer
// received.
class RangeScanTest : public ::testing::Test {
protected:
    // A test that scans with its own ToolState, or resets this one, has to make this call again
    // before the scan.
    RangeScanTest() { state.m_settings.InitServerSettings(); }

    // Builds the table for start..end and probes it.
    RangeScanOutcome Scan(const std::string& start, const std::string& end, ScanOptions options,
                          std::stop_token stop = {}) {
        // A clock that stands still: the summary says "0,0 s".
        return ScanRange(state, start, end, options,
                         {probes, observer, stop, [] { return std::chrono::steady_clock::time_point{}; }});
    }

    ToolState state;
    FakeProbes probes;
    RecordingScanObserver observer;
};

// The first member asks for name lookups, the second for the service test.
constexpr ScanOptions kBoth{true, true};
constexpr ScanOptions kServiceOnly{false, true};

TEST_F(RangeScanTest, DeviceWithBothOptionsSkipsTheNameAndTestsTheService) {
    // The name is scripted so that a wrong lookup would show twice, as an extra call and as a name
    // in the record.
    probes.Answering("10.0.0.5", "02:3A:7D:00:11:22", "should-not-be-asked").openPorts = {"60117"};
    Scan("10.0.0.5", "10.0.0.5", kBoth);

    // Comparing the whole list checks the order as well: the MAC has to come before the service
    // test, since it decides whether the name lookup is skipped.
    EXPECT_EQ(probes.Calls(),
              (Calls{"Ping 10.0.0.5 500", "LookupMacAddress 10.0.0.5", "TestTcpPort 10.0.0.5 60117"}));
    ASSERT_EQ(state.m_hosts.size(), 1u);
    // 0x1B is reachable, MAC known, service open and device; the bit for a known name (0x04) is
    // missing because nobody asked.
    EXPECT_EQ(state.m_hosts[0], (HostRecord{"10.0.0.5", "02:3A:7D:00:11:22", "", 0x1B}));
    EXPECT_EQ(observer.statusTexts, (Calls{"Teste IP: 10.0.0.5", "1 Adresse in 0,0 s: 1 erreichbar"}));
}

TEST_F(RangeScanTest, ArpFailureStillRunsNameAndService) {
    // nullopt stands for an ARP lookup without an answer. With no MAC the host cannot be
    // recognised as a device, so the name lookup is not skipped.
    probes.Answering("10.0.0.5", std::nullopt, "drucker.lab").openPorts = {"60117"};
    Scan("10.0.0.5", "10.0.0.5", kBoth);

    EXPECT_EQ(probes.Calls(), (Calls{"Ping 10.0.0.5 500", "LookupMacAddress 10.0.0.5",
                                     "ResolveHostName 10.0.0.5", "TestTcpPort 10.0.0.5 60117"}));
    // The members between the state and the name source are spelled out only to reach the last
    // one. HOST_MAC_KNOWN must be missing from the flags.
    EXPECT_EQ(state.m_hosts[0],
              (HostRecord{"10.0.0.5", "", "drucker.lab", HOST_REACHABLE | HOST_NAME_KNOWN | HOST_SERVICE_OPEN,
                          false, false, "", NameSource::Dns}));
}

TEST_F(RangeScanTest, HostsWithoutReverseNameAreAskedThemselves) {
    // reverseName is the answer to ResolveHostName and ownName the answer to AskHostForName.
    // nameCalls lists the lookups expected, recorded the name and source that end up in the table.
    struct Case {
        const char* what;
        std::optional<std::string> reverseName;
        HostName ownName;
        Calls nameCalls;
        HostName recorded;
    };
    const Case cases[] = {
        {"reverse name first",
         "pc.firma.lan",
         {"PC-1", NameSource::NetBios},
         {"ResolveHostName 10.0.0.5"},
         {"pc.firma.lan", NameSource::Dns}},
        {"NetBIOS",
         {},
         {"LAGER-PC", NameSource::NetBios},
         {"ResolveHostName 10.0.0.5", "AskHostForName 10.0.0.5"},
         {"LAGER-PC", NameSource::NetBios}},
        {"mDNS",
         {},
         {"drucker-halle.local", NameSource::Mdns},
         {"ResolveHostName 10.0.0.5", "AskHostForName 10.0.0.5"},
         {"drucker-halle.local", NameSource::Mdns}},
        {"no name at all", {}, {}, {"ResolveHostName 10.0.0.5", "AskHostForName 10.0.0.5"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Calls() collects everything asked of one FakeProbes, so each case needs its own. The
        // observer can be shared because its texts are not checked here.
        FakeProbes lan;
        lan.Answering("10.0.0.5", "00:1A:2B:3C:4D:5E", c.reverseName).ownName = c.ownName;
        ToolState scanned;
        scanned.m_settings.InitServerSettings();
        ScanRange(scanned, "10.0.0.5", "10.0.0.5", {true, false}, {lan, observer});

        Calls nameCalls;
        for (const std::string& call : lan.Calls())
            if (call.find("Name ") != std::string::npos) nameCalls.push_back(call);
        EXPECT_EQ(nameCalls, c.nameCalls);
        const HostRecord& host = scanned.m_hosts[0];
        EXPECT_EQ((HostName{host.name, host.nameSource}), c.recorded);
        // The flag and the text must agree: a lookup that ends without a name must not leave the
        // name marked as known.
        EXPECT_EQ(host.Has(HOST_NAME_KNOWN), !c.recorded.name.empty());
    }
}

TEST_F(RangeScanTest, NonDeviceWithOpenServicePortIs0x0B) {
    probes.Answering("10.0.0.5", "00:1A:2B:3C:4D:5E").openPorts = {"60117"};
    Scan("10.0.0.5", "10.0.0.5", kServiceOnly);

    EXPECT_EQ(probes.Calls(),
              (Calls{"Ping 10.0.0.5 500", "LookupMacAddress 10.0.0.5", "TestTcpPort 10.0.0.5 60117"}));
    // This is 0x1B without the device bit 0x10: an open service port alone does not make a host a
    // device.
    EXPECT_EQ(state.m_hosts[0].state, 0x0B);
}

TEST_F(RangeScanTest, OnlyAnAnsweredEchoLeadsToFurtherProbes) {
    // Would answer ARP and accept a connection, but the echo times out / fails.
    probes.Host("10.0.0.1").mac = "02:3A:7D:00:00:01";
    probes.Host("10.0.0.1").openPorts = {"60117"};
    // -1 stands for an echo that failed with an error, where the first address simply stays
    // silent. Both must be treated alike.
    probes.Host("10.0.0.2").ping = -1;
    probes.Host("10.0.0.2").mac = "02:3A:7D:00:00:02";
    Scan("10.0.0.1", "10.0.0.2", kBoth);

    // Both are asked once more at the end whether they answer ARP (an ICMP
    // error does not outweigh an ARP answer); that is all.
    EXPECT_EQ(probes.Calls(), (Calls{"Ping 10.0.0.1 500", "Ping 10.0.0.2 500", "ConfirmSilence 10.0.0.1",
                                     "ConfirmSilence 10.0.0.2"}));
    // The scripted MACs must not leak into the records: after the closing ARP question both
    // addresses still count as free, with state 0.
    for (const HostRecord& host : state.m_hosts) {
        EXPECT_EQ(host.state, 0) << host.ip;
        EXPECT_TRUE(host.mac.empty() && host.name.empty()) << host.ip;
    }
}

TEST_F(RangeScanTest, ExceptionsInEchoAndMacStepsAreReportedAndTheScanGoesOn) {
    // Each address takes another path: the echo throws, the MAC lookup throws, everything works,
    // nothing answers.
    probes.Host("10.0.0.1").throwOnPing = true;
    probes.Answering("10.0.0.2", "02:3A:7D:00:00:02", "x").throwOnMac = true;
    probes.Host("10.0.0.2").openPorts = {"60117"};
    probes.Answering("10.0.0.3", "02:3a:7d:00:00:03").openPorts = {"60117"};
    Scan("10.0.0.1", "10.0.0.4", kBoth);

    EXPECT_EQ(probes.Calls(),
              (Calls{"Ping 10.0.0.1 500", "Ping 10.0.0.2 500", "LookupMacAddress 10.0.0.2",
                     "Ping 10.0.0.3 500", "LookupMacAddress 10.0.0.3", "TestTcpPort 10.0.0.3 60117",
                     "Ping 10.0.0.4 500", "ConfirmSilence 10.0.0.4"}));
    EXPECT_EQ(observer.statusTexts,
              (Calls{"Teste IP: 10.0.0.1", "Ping Error IP: 10.0.0.1", "Teste IP: 10.0.0.2",
                     "MAC Error IP: 10.0.0.2", "Teste IP: 10.0.0.3", "Teste IP: 10.0.0.4",
                     "4 Adressen in 0,0 s: 2 erreichbar"}));
    const HostTable expected{
        {"10.0.0.1", "", "", 0},
        {"10.0.0.2", "", "", HOST_REACHABLE},
        {"10.0.0.3", "02:3a:7d:00:00:03", "", 0x1B},
        {"10.0.0.4", "", "", 0},
    };
    EXPECT_EQ(state.m_hosts, expected);
    // Addresses whose step threw count as done too, so the progress reaches its end.
    EXPECT_EQ(observer.progress.back(), (std::pair<std::size_t, std::size_t>{4, 4}));
}

TEST_F(RangeScanTest, OptionsAreTakenOnceAtTheStart) {
    probes.Answering("10.0.0.1", "00:00:00:00:00:01", "eins");
    probes.Answering("10.0.0.2", "00:00:00:00:00:02", "zwei");
    ScanOptions options{false, false};
    // The callback runs within the first probe call and changes the variable the test passed in. A
    // scan that read it again later would start to look up names and test ports, which the two
    // empty call lists rule out.
    probes.onCall = [&](const std::string&) { options = kBoth; };  // ticked during the scan
    state.m_hosts.clear();
    // Filling and probing are called separately here; RunRangeScan works on the table that
    // FillRangeTable left in state.
    FillRangeTable(state, "10.0.0.1", "10.0.0.2");
    RunRangeScan(state, options, {probes, observer});

    EXPECT_EQ(probes.CallsStartingWith("ResolveHostName"), Calls{});
    EXPECT_EQ(probes.CallsStartingWith("TestTcpPort"), Calls{});
}

TEST_F(RangeScanTest, AnUnguardedFailureLeavesNoUnprobedRecordThatWouldLookFree) {
    probes.Answering("10.0.0.1", "00:00:00:00:00:01", "eins");
    probes.Answering("10.0.0.2", "00:00:00:00:00:02", "zwei");
    // Name lookups are not among the guarded steps, so an exception from one has to reach the
    // caller of the scan.
    probes.onCall = [](const std::string& call) {
        if (call == "ResolveHostName 10.0.0.2") throw std::runtime_error("resolver gone");
    };
    EXPECT_THROW(Scan("10.0.0.1", "10.0.0.5", kBoth), std::runtime_error);
    ASSERT_EQ(state.m_hosts.size(), 1u);
    EXPECT_EQ(state.m_hosts[0].ip, "10.0.0.1");
    EXPECT_EQ(state.m_hosts[0].state, HOST_REACHABLE | HOST_MAC_KNOWN | HOST_NAME_KNOWN);
}

// Unlike any other failure of the echo or MAC step, a lost probe helper ends
// the scan: its silence must not make the addresses after it free.
TEST_F(RangeScanTest, ALostHelperEndsTheScanWithoutAFreeRecord) {
    const std::pair<const char*, const char*> lostAt[] = {
        {"Ping 10.0.0.3 500", "10.0.0.3"},
        {"LookupMacAddress 10.0.0.2", "10.0.0.2"},
    };
    for (const auto& [call, firstLost] : lostAt) {
        // Both passes share the fixture, so the table of the first must go before the second;
        // assigning an empty state also drops the settings.
        state = {};
        state.m_settings.InitServerSettings();
        probes.Answering("10.0.0.1", "00:00:00:00:00:01", "eins");
        probes.Answering("10.0.0.2", "00:00:00:00:00:02", "zwei");
        probes.Answering("10.0.0.4", "00:00:00:00:00:04", "vier");
        probes.onCall = [call = std::string(call)](const std::string& made) {
            if (made == call) throw ProbesLost("Der Hilfsprozess qamo-ip-probe wurde angehalten.");
        };
        EXPECT_THROW(Scan("10.0.0.1", "10.0.0.5", kBoth), ProbesLost) << call;
        ASSERT_FALSE(state.m_hosts.empty());
        EXPECT_EQ(state.m_hosts.back().ip < std::string(firstLost), true) << call;
        for (const HostRecord& host : state.m_hosts)
            EXPECT_TRUE(host.Has(HOST_REACHABLE)) << call << ": " << host.ip << " would show as free";
        // ProbesLost must pass through the guard of the MAC step without being reported as an
        // ordinary MAC error.
        EXPECT_EQ(std::count(observer.statusTexts.begin(), observer.statusTexts.end(),
                             std::string("MAC Error IP: ") + firstLost),
                  0)
            << call;
    }
}

TEST_F(RangeScanTest, StopIsHonouredBetweenAddresses) {
    std::stop_source stop;
    probes.onCall = [&](const std::string& call) {
        if (call == "Ping 10.0.0.2 500") stop.request_stop();
    };
    const RangeScanOutcome outcome = Scan("10.0.0.1", "10.0.0.9", {}, stop.get_token());
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(probes.Calls(), (Calls{"Ping 10.0.0.1 500", "Ping 10.0.0.2 500"}));
}

TEST_F(RangeScanTest, UnusableRangeSetsWorkModeTextOnlyAndLeavesTheStatus) {
    // The old record proves that an unusable range still empties the table, so that no earlier
    // result stands under the new work mode text.
    state.m_hosts.push_back({"old", "", "", 1});
    const RangeScanOutcome outcome = Scan("10.0.0.9", "10.0.0.1", kBoth);
    EXPECT_EQ(state.m_workModeText, "IP Bereichssuche von: 10.0.0.9 bis: 10.0.0.1");
    EXPECT_TRUE(state.m_hosts.empty());
    // A reversed range is empty, not too large, so it brings up no message about its size.
    EXPECT_FALSE(outcome.table.tooLarge);
    EXPECT_TRUE(probes.Calls().empty());
    EXPECT_TRUE(observer.statusTexts.empty());
}

TEST(IsDeviceMac, PrefixAtTheStartWithoutRegardToCase) {
    // The comparison ignores case on both sides. A MAC shorter than the prefix is no match, and
    // neither is an empty MAC.
    struct Case {
        const char* mac;
        const char* prefix;
        bool device;
    } const cases[] = {
        {"02:3A:7D:00:11:22", "02:3a:7d", true},
        {"02:3a:7d:00:11:22", "02:3A:7D", true},
        {"00:02:3A:7D:11:22", "02:3a:7d", false},  // inside, not at the start
        {"02:3A:7E:00:11:22", "02:3a:7d", false},
        {"02:3A:7D:00:11:22", "", false},  // empty prefix matches nothing
        {"02:3A", "02:3a:7d", false},
        {"", "02:3a:7d", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDeviceMac(c.mac, c.prefix), c.device) << c.mac << " / " << c.prefix;
}

}  // namespace
}  // namespace qamo
