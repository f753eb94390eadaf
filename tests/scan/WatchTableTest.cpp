// The watch's rules on a fake clock: what each sighting makes of the table
// (new, changed address, conflict, replaced device, name, back after a
// silence), what a sweep makes gone, the outside-network rule and the texts.
#include "scan/WatchTable.h"
#include "scan/WatchText.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace qamo {
namespace {

using namespace std::chrono_literals;

// Lies 1000 hours past the clock's epoch, so no time in these tests equals a default-constructed
// WatchTime.
const WatchTime kStart = WatchTime{} + 1000h;
const std::vector<LocalNetwork> kPcNetworks{*ParseLocalNetwork("10.0.0.1/24")};

constexpr const char* kPcMac = "00:1A:2B:00:00:05";
// Starts with the prefix 02:3a:7d that the tables below are built with, so its hosts are expected
// to be marked as device. The prefix is passed in lower case, so the match must ignore case.
constexpr const char* kDeviceMac = "02:3A:7D:00:00:09";
constexpr const char* kOtherMac = "00:1A:2B:00:00:77";

// The last field, true here, says that the sender uses the address. The ARP probe case below
// passes false and so expects no conflict.
WatchSighting Swept(const std::string& ip, const std::string& mac) {
    return {WatchSource::Sweep, ip, mac, "", "", true};
}
WatchSighting Arp(const std::string& ip, const std::string& mac) {
    return {WatchSource::Arp, ip, mac, "", "", true};
}

struct Step {
    WatchSighting sighting;
    // Exactly the events expected from this one sighting, in order; an empty list demands that the
    // sighting tells nothing.
    std::vector<std::pair<WatchEventKind, WatchChange>> events;
};

TEST(WatchTable, SightingsGiveTheEventsOfWhatChanged) {
    struct Case {
        const char* what;
        // The steps share one table, so each expectation depends on the sightings before it.
        std::vector<Step> steps;
    };
    const auto New = std::pair{WatchEventKind::New, WatchChange::None};
    const std::vector<Case> cases = {
        {"a host seen again tells nothing new",
         {{Swept("10.0.0.5", kPcMac), {New}}, {Swept("10.0.0.5", kPcMac), {}}}},
        {"a known MAC with a new address",
         {{Swept("10.0.0.5", kPcMac), {New}},
          {Arp("10.0.0.6", kPcMac), {{WatchEventKind::Changed, WatchChange::Address}}}}},
        {"a second MAC claiming a present host's address is a conflict, said once from each side",
         {{Swept("10.0.0.5", kPcMac), {New}},
          {Arp("10.0.0.5", kOtherMac), {{WatchEventKind::New, WatchChange::Conflict}}},
          {Arp("10.0.0.5", kOtherMac), {}},
          {Swept("10.0.0.5", kPcMac), {{WatchEventKind::Changed, WatchChange::Conflict}}},
          {Swept("10.0.0.5", kPcMac), {}}}},
        {"a known MAC moving onto a present host's address: new address and conflict",
         {{Swept("10.0.0.5", kPcMac), {New}},
          {Swept("10.0.0.6", kOtherMac), {New}},
          {Arp("10.0.0.5", kOtherMac),
           {{WatchEventKind::Changed, WatchChange::Address},
            {WatchEventKind::Changed, WatchChange::Conflict}}}}},
        {"an ARP probe for a used address only asks: no conflict",
         {{Swept("10.0.0.5", kPcMac), {New}},
          {{WatchSource::Arp, "10.0.0.5", kOtherMac, "", "", false}, {New}}}},
        {"a sweep that learns the MAC of a host known by address is the same host",
         {{Swept("10.0.0.5", ""), {New}}, {Swept("10.0.0.5", kPcMac), {}}}},
        {"a sweep without MAC reaches a host known with one",
         {{Swept("10.0.0.5", kPcMac), {New}}, {Swept("10.0.0.5", ""), {}}}},
        {"a DISCOVER without address, then the address",
         {{{WatchSource::Dhcp, "", kDeviceMac, "cam-9", "", false}, {New}},
          {Arp("10.0.0.9", kDeviceMac), {{WatchEventKind::Changed, WatchChange::Address}}}}},
        {"a name told later",
         {{Arp("10.0.0.9", kDeviceMac), {New}},
          {{WatchSource::Dhcp, "10.0.0.9", kDeviceMac, "cam-9", "", false},
           {{WatchEventKind::Changed, WatchChange::Name}}}}},
    };
    // Each case gets a fresh table and clock, so no host leaks from one case into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WatchTable table(kPcNetworks, "02:3a:7d");
        WatchTime now = kStart;
        for (const Step& step : c.steps) {
            // Step n happens at kStart plus n seconds, which lets the time check below tell the
            // current sighting's time from that of an earlier one.
            now += 1s;
            std::vector<std::pair<WatchEventKind, WatchChange>> got;
            for (const WatchEvent& event : table.Sighted(step.sighting, now)) {
                got.emplace_back(event.kind, event.change);
                EXPECT_EQ(event.time, now);
            }
            // Compares whole lists, so a missing, extra or swapped event fails. The move onto a
            // used address must give Address before Conflict.
            EXPECT_EQ(got, step.events);
        }
    }
}

TEST(WatchTable, KeepsFirstAndLastSeenAndTheConflictingMac) {
    WatchTable table(kPcNetworks, "02:3a:7d");
    table.Sighted(Swept("10.0.0.5", kPcMac), kStart);
    table.Sighted(Swept("10.0.0.5", kPcMac), kStart + 10s);
    // The first MAC was seen two seconds earlier and is still present, so the newcomer's event
    // carries a conflict, with the present host's MAC in previous.
    const auto events = table.Sighted(Arp("10.0.0.5", kDeviceMac), kStart + 12s);
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].previous, kPcMac);
    EXPECT_TRUE(events[0].host.device);
    EXPECT_EQ(WatchEventNote(events[0]),
              "möglicher Adresskonflikt: 10.0.0.5 wird auch von 00:1A:2B:00:00:05 benutzt");
    ASSERT_EQ(table.Hosts().size(), 2U);
    EXPECT_EQ(table.Hosts()[0].firstSeen, kStart);
    // The claim at 12 seconds came from the other MAC, so it must not refresh this host: its last
    // sighting stays at 10 seconds.
    EXPECT_EQ(table.Hosts()[0].lastSeen, kStart + 10s);
    EXPECT_FALSE(table.Hosts()[0].device);
}

// One table runs through the whole test, so the order of the blocks matters: hosts made gone by
// the sweeps are the precondition for the replacement and the return at the end.
TEST(WatchTable, ASweepMakesSilentHostsOfItsRangeGoneOnceAndTheyComeBackNew) {
    WatchTable table(kPcNetworks, "02:3a:7d");
    table.Sighted(Swept("10.0.0.5", kPcMac), kStart);
    table.Sighted(Swept("10.0.0.6", kOtherMac), kStart);
    table.Sighted(Arp("192.168.77.9", kDeviceMac), kStart);  // outside the range: never swept

    auto gone = table.SweepEnded("10.0.0.1", "10.0.0.254", {{"10.0.0.6", kOtherMac}}, kStart + 5s);
    ASSERT_EQ(gone.size(), 1U);
    EXPECT_EQ(gone[0].kind, WatchEventKind::Gone);
    EXPECT_EQ(gone[0].host.ip, "10.0.0.5");
    EXPECT_EQ(gone[0].host.lastSeen, kStart);
    EXPECT_EQ(WatchEventNote(gone[0]), "zuletzt gesehen " + WatchClockText(kStart));
    EXPECT_TRUE(table.SweepEnded("10.0.0.1", "10.0.0.254", {{"10.0.0.6", kOtherMac}}, kStart + 10s).empty());
    // Its address answered by another MAC: the host itself is silent.
    auto answeredByOther =
        table.SweepEnded("10.0.0.1", "10.0.0.254", {{"10.0.0.6", kDeviceMac}}, kStart + 11s);
    ASSERT_EQ(answeredByOther.size(), 1U);
    EXPECT_EQ(answeredByOther[0].host.mac, kOtherMac);

    // Its address now answered by another MAC: a replaced device, no conflict.
    auto replaced = table.Sighted(Swept("10.0.0.5", "00:1A:2B:00:00:99"), kStart + 12s);
    // The earlier holder's state decides the kind of change: while it is present a second MAC
    // gives Conflict, once it is gone the same sighting gives Mac. Either way previous names the
    // earlier holder.
    ASSERT_EQ(replaced.size(), 1U);
    EXPECT_EQ(replaced[0].change, WatchChange::Mac);
    EXPECT_EQ(replaced[0].previous, kPcMac);

    // A present host with a new address would give Changed with Address. This one was gone, so it
    // comes back as New, yet firstSeen is still kStart: going gone does not erase the host's
    // record.
    auto back = table.Sighted(Arp("10.0.0.7", kPcMac), kStart + 15s);
    ASSERT_EQ(back.size(), 1U);
    EXPECT_EQ(back[0].kind, WatchEventKind::New);
    EXPECT_EQ(back[0].host.ip, "10.0.0.7");
    EXPECT_EQ(back[0].host.firstSeen, kStart);
}

TEST(WatchTable, OutsideNetworksAndTheirStatusText) {
    const std::vector<LocalNetwork> networks{*ParseLocalNetwork("10.0.0.1/24"),
                                             *ParseLocalNetwork("172.16.5.9/16")};
    EXPECT_FALSE(OutsideNetworks("10.0.0.200", networks));
    EXPECT_FALSE(OutsideNetworks("172.16.200.1", networks));
    EXPECT_TRUE(OutsideNetworks("10.0.1.1", networks));
    EXPECT_TRUE(OutsideNetworks("169.254.3.4", networks));
    // Without an address, or without any known network, there is nothing to judge by, so the
    // answer is not outside.
    EXPECT_FALSE(OutsideNetworks("", networks));
    EXPECT_FALSE(OutsideNetworks("10.0.1.1", {}));
    // A prefix above 32 or a missing one gives no network at all rather than a default.
    EXPECT_FALSE(ParseLocalNetwork("10.0.0.1/33"));
    EXPECT_FALSE(ParseLocalNetwork("10.0.0.1/"));
    EXPECT_EQ(LocalNetworkText(*ParseLocalNetwork("172.16.5.9/16")), "172.16.0.0/16");

    WatchTable table(networks, "02:3a:7d");
    const auto events = table.Sighted(Arp("192.168.77.9", kDeviceMac), kStart);
    ASSERT_EQ(events.size(), 1U);
    EXPECT_TRUE(events[0].host.outside);
    EXPECT_EQ(OutsideNetworkStatusText(events[0].host, networks),
              "02:3A:7D:00:00:09 meldet sich mit 192.168.77.9, außerhalb der Netze dieses PCs "
              "(10.0.0.0/24, 172.16.0.0/16). Um es zu erreichen, braucht der PC eine Adresse im Netz "
              "192.168.77.0/24.");
    // Moved into the PC's network: no longer outside.
    const auto moved = table.Sighted(Arp("10.0.0.9", kDeviceMac), kStart + 1s);
    ASSERT_EQ(moved.size(), 1U);
    // The outside mark follows the current address and is worked out anew on a move; with it unset
    // the status text is empty.
    EXPECT_FALSE(moved[0].host.outside);
    EXPECT_EQ(OutsideNetworkStatusText(moved[0].host, networks), "");
}

TEST(WatchText, LineAndJsonCarryEveryFieldWithOutsideTextEscaped) {
    WatchTable table(kPcNetworks, "02:3a:7d");
    const auto events = table.Sighted(
        {WatchSource::Dhcp, "192.168.77.9", kDeviceMac, "cam\x1b[2J", "QAMO\tX", false}, kStart);
    ASSERT_EQ(events.size(), 1U);
    const std::string line = WatchEventLine(events[0], "lokal verwaltet");
    // Tabs separate the columns, and the name's raw escape byte must appear as the four visible
    // characters \x1b, so a name from the network cannot send control sequences to a terminal.
    EXPECT_EQ(line, WatchClockText(kStart) +
                        "\tneu\t192.168.77.9\t02:3A:7D:00:00:09\tlokal verwaltet\tGerät\tcam\\x1b[2J\tDHCP"
                        "\taußerhalb der Netze dieses PCs");
    const auto json = nlohmann::json::parse(WatchEventJson(events[0], ""));
    EXPECT_EQ(json["event"], "neu");
    EXPECT_EQ(json["ip"], "192.168.77.9");
    EXPECT_EQ(json["mac"], kDeviceMac);
    // Parsing undoes the JSON escaping, so here the original bytes come back, unlike in the text
    // line.
    EXPECT_EQ(json["name"], "cam\x1b[2J");
    EXPECT_EQ(json["vendorClass"], "QAMO\tX");
    EXPECT_EQ(json["seen"], "DHCP");
    EXPECT_EQ(json["device"], true);
    EXPECT_EQ(json["outside"], true);
    EXPECT_EQ(json["vendor"], "");
    // One event must stay on one line, so that output can be read line by line.
    EXPECT_EQ(WatchEventJson(events[0], "").find('\n'), std::string::npos);
}

}  // namespace
}  // namespace qamo
