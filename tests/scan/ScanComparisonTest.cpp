// What changed since an earlier scan: new, gone and each kind of change, no
// lines for identical runs, and the rules for addresses an earlier file does
// not list or whose range it does not share.
#include "scan/ReportFormats.h"
#include "scan/ScanComparison.h"

#include <gtest/gtest.h>

namespace qamo {
namespace {

constexpr std::int32_t kHost = HOST_REACHABLE | HOST_MAC_KNOWN;
constexpr std::int32_t kNamed = kHost | HOST_NAME_KNOWN;
constexpr std::int32_t kDevice = kHost | HOST_QAMO_DEVICE;
constexpr std::int32_t kDeviceService = kDevice | HOST_SERVICE_OPEN;

// The table of a scan of 10.0.0.1-10.0.0.6 where hosts answer as given and
// every other address is silent.
HostTable Table(const HostTable& answering) {
    HostTable table;
    for (int last = 1; last <= 6; ++last) {
        HostRecord record{"10.0.0." + std::to_string(last), "", "", 0};
        for (const HostRecord& host : answering)
            if (host.ip == record.ip) record = host;
        table.push_back(record);
    }
    return table;
}

ScanFile Earlier(const HostTable& hosts, ListFilter filter = {true, true, false},
                 ScanOptions options = {true, true}) {
    ScanFile file;
    file.first = "10.0.0.1";
    file.last = "10.0.0.6";
    file.filter = filter;
    file.options = options;
    file.hosts = hosts;
    return file;
}

std::vector<std::string> Lines(const std::vector<HostChange>& changes) {
    std::vector<std::string> lines;
    for (const HostChange& change : changes) lines.push_back(HostChangeLine(change));
    return lines;
}

const HostRecord kPc{"10.0.0.2", "00:1A:2B:00:00:02", "buero-pc", kNamed};
const HostRecord kDeviceThree{"10.0.0.3", "02:3A:7D:00:00:03", "", kDeviceService};

TEST(CompareScans, IdenticalRunsGiveNoLines) {
    const HostTable table = Table({kPc, kDeviceThree});
    EXPECT_TRUE(CompareScans(Earlier(table), table, {true, true}).empty());
}

TEST(CompareScans, EachKindOfChangeGivesOneLine) {
    struct Case {
        const char* what;
        HostTable before, after;
        std::vector<std::string> lines;
    };
    HostRecord otherMac = kPc;
    otherMac.mac = "00:1A:2B:00:00:99";
    HostRecord otherName = kPc;
    otherName.name = "empfang-pc";
    HostRecord noName = kPc;
    noName.name = "";
    noName.state = kHost;
    HostRecord serviceClosed = kDeviceThree;
    serviceClosed.state = kDevice;
    HostRecord everything = kPc;
    everything.mac = "00:1A:2B:00:00:98";
    everything.name = "lager-pc";
    everything.state |= HOST_SERVICE_OPEN;
    const std::vector<Case> cases = {
        {"new", {kDeviceThree}, {kPc, kDeviceThree}, {"10.0.0.2\tneu: 00:1A:2B:00:00:02 buero-pc"}},
        {"gone", {kPc, kDeviceThree}, {kPc}, {"10.0.0.3\tweg: 02:3A:7D:00:00:03"}},
        {"mac", {kPc}, {otherMac}, {"10.0.0.2\tgeändert: MAC 00:1A:2B:00:00:02 → 00:1A:2B:00:00:99"}},
        {"name", {kPc}, {otherName}, {"10.0.0.2\tgeändert: Name buero-pc → empfang-pc"}},
        {"name lost", {kPc}, {noName}, {"10.0.0.2\tgeändert: Name buero-pc → –"}},
        {"service", {kDeviceThree}, {serviceClosed}, {"10.0.0.3\tgeändert: Service offen → zu"}},
        {"all at once",
         {kPc},
         {everything},
         {"10.0.0.2\tgeändert: MAC 00:1A:2B:00:00:02 → 00:1A:2B:00:00:98, Name buero-pc → lager-pc, "
          "Service zu → offen"}},
        {"in address order",
         {kDeviceThree},
         {kPc, {"10.0.0.6", "", "", HOST_REACHABLE}},
         {"10.0.0.2\tneu: 00:1A:2B:00:00:02 buero-pc", "10.0.0.3\tweg: 02:3A:7D:00:00:03", "10.0.0.6\tneu"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lines(CompareScans(Earlier(Table(c.before)), Table(c.after), {true, true})), c.lines)
            << c.what;
}

// An address whose request never left says nothing, in either scan; a host
// that now answers only ARP (a firewall, or another device on the address)
// is still there.
TEST(CompareScans, UnknownAddressesAndArpOnlyHostsAreNotGone) {
    HostRecord unknownNow{"10.0.0.2", "", "", 0};
    unknownNow.unknown = true;
    HostRecord arpOnlyNow{"10.0.0.3", "", "", 0};
    arpOnlyNow.arpOnly = true;
    EXPECT_EQ(Lines(CompareScans(Earlier(Table({kPc, kDeviceThree})), Table({unknownNow, arpOnlyNow}),
                                 {true, true})),
              (std::vector<std::string>{"10.0.0.3\tgeändert: Ping ja → nein (antwortet nur auf ARP)"}));

    HostRecord unknownThen = unknownNow;
    EXPECT_TRUE(CompareScans(Earlier(Table({unknownThen})), Table({kPc}), {true, true}).empty());
}

TEST(CompareScans, NamesAndServiceCountOnlyWhenBothScansAskedForThem) {
    HostRecord changed = kDeviceThree;
    changed.state = kDevice;
    changed.name = "";
    const ScanFile earlier = Earlier(Table({kPc, kDeviceThree}));
    HostRecord unnamed = kPc;
    unnamed.name = "";
    unnamed.state = kHost;
    EXPECT_TRUE(CompareScans(earlier, Table({unnamed, changed}), {false, false}).empty());
    EXPECT_EQ(Lines(CompareScans(earlier, Table({unnamed, changed}), {false, true})),
              (std::vector<std::string>{"10.0.0.3\tgeändert: Service offen → zu"}));
}

TEST(CompareScans, AddressesTheEarlierFileDoesNotList) {
    // Shown only reachable ones: a missing address was silent, so a host
    // answering there now is new.
    EXPECT_EQ(Lines(CompareScans(Earlier({kDeviceThree}, {true, false, false}), Table({kPc, kDeviceThree}),
                                 {true, true})),
              (std::vector<std::string>{"10.0.0.2\tneu: 00:1A:2B:00:00:02 buero-pc"}));
    // Shown only devices: a missing address may have been any other host,
    // so it is left out; a listed device that went is still gone.
    EXPECT_EQ(Lines(CompareScans(Earlier({kDeviceThree}, {false, false, true}), Table({kPc}), {true, true})),
              (std::vector<std::string>{"10.0.0.3\tweg: 02:3A:7D:00:00:03"}));
}

TEST(CompareScans, OnlyAddressesOfBothRangesCount) {
    ScanFile earlier = Earlier({kPc, kDeviceThree});
    earlier.first = "10.0.0.3";
    earlier.last = "10.0.0.40";
    // 10.0.0.2 lies outside the earlier range; 10.0.0.3 is in both and gone.
    EXPECT_EQ(Lines(CompareScans(earlier, Table({kPc}), {true, true})),
              (std::vector<std::string>{"10.0.0.3\tweg: 02:3A:7D:00:00:03"}));
}

TEST(ComparisonRangeProblem, SaysWhyRangesCannotBeCompared) {
    ScanFile earlier = Earlier({});
    EXPECT_EQ(ComparisonRangeProblem(earlier, "10.0.0.6", "10.0.0.9"), "");
    EXPECT_EQ(ComparisonRangeProblem(earlier, "10.0.0.0", "10.0.0.1"), "");
    EXPECT_NE(ComparisonRangeProblem(earlier, "10.0.0.7", "10.0.0.9").find("keine Adresse"),
              std::string::npos);
    // Sharing only an unusable address (.255 / .0) shares nothing.
    earlier.first = "10.0.0.200";
    earlier.last = "10.0.0.255";
    EXPECT_NE(ComparisonRangeProblem(earlier, "10.0.0.255", "10.0.1.5").find("keine Adresse"),
              std::string::npos);
    for (const auto& [first, last] : std::vector<std::pair<std::string, std::string>>{
             {"10.0.0.9", "10.0.0.1"}, {"10.0.0", "10.0.0.5"}, {"010.0.0.1", "10.0.0.5"}, {"", ""}}) {
        earlier.first = first;
        earlier.last = last;
        EXPECT_NE(ComparisonRangeProblem(earlier, "10.0.0.1", "10.0.0.5").find("keinen gültigen Bereich"),
                  std::string::npos)
            << first << " " << last;
    }
}

}  // namespace
}  // namespace qamo
