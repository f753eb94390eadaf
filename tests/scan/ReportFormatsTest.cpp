// The machine-readable forms of a run: CSV fields quoted where RFC 4180 wants
// it, the vendor from the registry fixture, and JSON that a JSON parser reads
// back into the same records, for a table of scripted networks.
#include "scan/CsvText.h"
#include "scan/RangeScan.h"
#include "scan/ReportFormats.h"
#include "support/FakeProbes.h"
#include "support/RecordingScanObserver.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

namespace qamo {
namespace {

// The registry fixture is read once, at the first call, and then shared by the tests that run in
// the same process. QAMO_TEST_IEEE_DATA has to be defined by the build.
const MacVendors& Vendors() {
    static const MacVendors vendors = LoadMacVendors(QAMO_TEST_IEEE_DATA);
    return vendors;
}

// Only the hosts vary; the other values are fixed, and the round trip below asserts them again, so
// they must be changed together. The server test is left unset, which JSON shows as null.
RunReport ScanReport(const HostTable& hosts) {
    RunReport report;
    report.kind = ReportKind::Scan;
    report.time = {5, 3, 2012, 9, 4};
    report.pcAddress = "10.0.0.7";
    report.first = "10.0.0.1";
    report.last = "10.0.0.12";
    report.options = {true, true};
    report.filter = {true, true, false};
    report.workMode = "IP Bereichssuche von: 10.0.0.1 bis: 10.0.0.12";
    report.hosts = hosts;
    return report;
}

TEST(ReportCsv, QuotesNamesAndGivesTheVendor) {
    // The name holds both a comma and quotation marks, so its field has to be quoted and the inner
    // marks doubled. The vendor in the first row is quoted for its comma alone.
    const RunReport report = ScanReport({
        {"10.0.0.2", "00:1A:2B:00:00:02", "buero, \"alt\"",
         HOST_REACHABLE | HOST_MAC_KNOWN | HOST_NAME_KNOWN},
        {"10.0.0.4", "02:3A:7D:00:11:22", "", 0x1B},
        {"10.0.0.5", "", "", 0},
    });
    // An empty cell means "not asked", a 0 means "asked, with a negative result". The first host
    // therefore has 0 for its service, while the device has an empty name_known and the silent
    // address is empty everywhere but in reachable and arp_only.
    EXPECT_EQ(ReportCsv(report, Vendors()),
              "ip,reachable,mac_known,name_known,service_open,qamo_device,mac,vendor,name,arp_only\r\n"
              "10.0.0.2,1,1,1,0,0,00:1A:2B:00:00:02,\"Alpha Netz, GmbH\",\"buero, \"\"alt\"\"\",0\r\n"
              // The scan looks up no name for a device; a silent address
              // gets no lookup and no test at all.
              "10.0.0.4,1,1,,1,1,02:3A:7D:00:11:22,,,0\r\n"
              "10.0.0.5,0,,,,,,,,0\r\n");
}

TEST(ReportCsv, ServersAndAddresses) {
    RunReport servers;
    servers.kind = ReportKind::Servers;
    ServerSettings settings;
    settings.InitServerSettings();
    ServerTestOutcome outcome;
    // The three services cover the three outcomes: port open, server reachable with its port
    // closed, server not reachable.
    outcome.services[0] = {"Varno", true, true, "Varno Port 9553 IO", FieldColour::Free};
    outcome.services[1] = {"Ostrum", true, false, "Ostrum Port 9547 ERROR", FieldColour::Device};
    outcome.services[2] = {"Download", false, false, "Download ERROR", FieldColour::Occupied};
    // Selection -1 means that nothing is selected and yields the default profile, whose Varno port
    // 9553 is expected in the row below.
    servers.serverTest = ReportServerTest{settings.ProfileForSelection(-1), outcome};
    // The text is parsed back into cells, so the checks can pick single columns and need not spell
    // out the server addresses.
    const auto rows = ParseCsv(ReportCsv(servers, Vendors()));
    // The head and one row for each service. The check is an ASSERT because the rows are indexed
    // right after it.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"service", "address", "port", "reachable", "port_open", "text"}));
    EXPECT_EQ(rows[1][0], "Varno");
    EXPECT_EQ(rows[1][2], "9553");
    // Skips service, address and port, leaving reachable, port_open and text.
    EXPECT_EQ((std::vector<std::string>(rows[2].begin() + 3, rows[2].end())),
              (std::vector<std::string>{"1", "0", "Ostrum Port 9547 ERROR"}));
    EXPECT_EQ(rows[3][3], "0");

    RunReport addresses;
    addresses.kind = ReportKind::Addresses;
    addresses.localAddresses = {{"10.0.0.7", "00:1A:2B:00:00:07", 0, "techniker-pc", true}};
    EXPECT_EQ(ReportCsv(addresses, Vendors()),
              "ip,mac,vendor,host_name\r\n10.0.0.7,00:1A:2B:00:00:07,\"Alpha Netz, GmbH\",techniker-pc\r\n");
}

// Scripted networks: each fills the fake LAN for a scan of 10.0.0.1-12.
struct Network {
    const char* what;
    // Receives the empty FakeProbes of the test and scripts the hosts that answer; the addresses
    // it leaves out stay silent.
    std::function<void(FakeProbes&)> script;
};

class ReportJsonRoundTrip : public ::testing::TestWithParam<Network> {};

// Runs a complete scan over the scripted network, writes its table as JSON and reads that back.
// The records come from the scan itself, so they hold the flag combinations that a run really
// produces.
TEST_P(ReportJsonRoundTrip, ReadsBackTheSameRecords) {
    FakeProbes lan;
    GetParam().script(lan);
    ToolState state;
    state.m_settings.InitServerSettings();
    RecordingScanObserver observer;
    // Range and options must be the ones that ScanReport writes into the report, or the document
    // would describe another run than its hosts.
    ScanRange(state, "10.0.0.1", "10.0.0.12", {true, true}, {lan, observer});
    const RunReport report = ScanReport(state.m_hosts);

    const std::string json = ReportJson(report, Vendors());
    std::string error;
    const auto file = ReadScanJson(json, error);
    // Has to stop the test on failure, since file is dereferenced from here on. The message
    // includes the document to show what was refused.
    ASSERT_TRUE(file) << error << "\n" << json;
    // Compares whole records, so a field that the writer or the reader drops shows up as soon as
    // one of the networks fills it.
    EXPECT_EQ(file->hosts, state.m_hosts);
    EXPECT_EQ(file->first, "10.0.0.1");
    EXPECT_EQ(file->last, "10.0.0.12");
    EXPECT_TRUE(file->filter.reachable && file->filter.free && !file->filter.devicesOnly);
    EXPECT_TRUE(file->options.lookUpNames && file->options.testService);
    EXPECT_EQ(file->time, "2012-03-05T09:04");

    // What a script sees: named booleans, the vendor, the run's parameters.
    const auto document = nlohmann::json::parse(json);
    // Here the member names are checked by a general JSON parser. A name changed in both the
    // writer and the reader would pass the round trip but break the scripts that read the file.
    EXPECT_EQ(document["pcAddress"], "10.0.0.7");
    EXPECT_TRUE(document["serverTest"].is_null());
    // The loop below indexes both lists with the same i, so their sizes have to match first.
    ASSERT_EQ(document["hosts"].size(), state.m_hosts.size());
    for (std::size_t i = 0; i < state.m_hosts.size(); ++i) {
        const HostRecord& host = state.m_hosts[i];
        const auto& member = document["hosts"][i];
        EXPECT_EQ(member["reachable"], host.Has(HOST_REACHABLE)) << host.ip;
        EXPECT_EQ(member["qamoDevice"], host.Has(HOST_QAMO_DEVICE)) << host.ip;
        // Without a known MAC the member is still present, as an empty text.
        EXPECT_EQ(member["vendor"], host.Has(HOST_MAC_KNOWN) ? Vendors().Lookup(host.mac) : "") << host.ip;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Networks, ReportJsonRoundTrip,
    ::testing::Values(Network{"silent", [](FakeProbes&) {}},
                      Network{
                          "office",
                          [](FakeProbes& lan) {
                              lan.Answering("10.0.0.1", "00:1A:2B:00:00:01", "router");
                              lan.Answering("10.0.0.2", "70:B3:D5:12:34:56", "nas, \"archiv\"").openPorts = {
                                  "445"};
                              // A host with a name but no MAC, followed by one that has neither:
                              // reachable is then the only thing known about it.
                              lan.Answering("10.0.0.9", std::nullopt, "drucker");
                              lan.Answering("10.0.0.10");
                          }},
                      Network{"devices",
                              [](FakeProbes& lan) {
                                  lan.Answering("10.0.0.4", "02:3A:7D:00:11:22").openPorts = {"60117"};
                                  lan.Answering("10.0.0.5", "02:3a:7d:00:11:23");
                                  // An open service port on a MAC without the device prefix: the
                                  // service flag has to come back without the device flag.
                                  lan.Answering("10.0.0.6", "00:1A:2B:00:00:06").openPorts = {"60117"};
                              }},
                      Network{"odd names",
                              [](FakeProbes& lan) {
                                  // Tab and line feed may not stand raw inside a JSON string, so
                                  // the writer has to escape them and the reader has to restore
                                  // them.
                                  lan.Answering("10.0.0.3", "00:1A:2B:00:00:03", "Büro-PC\ttab\nzeile");
                                  // A name that looks like JSON must stay plain text. The address
                                  // is the last one of the range, so the end of the table is
                                  // covered too.
                                  lan.Answering("10.0.0.12", "F4:E2:C6:00:00:12", "{\"json\": [1]}");
                              }}),
    [](const ::testing::TestParamInfo<Network>& network) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "odd names"
        // becomes "odd_names". The results have to be unique as well.
        std::string name = network.param.what;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

TEST(ReportJson, NameThatIsNoUtf8StaysAValidDocument) {
    // E9 is an é in Latin-1, but in UTF-8 it opens a sequence of three bytes that never follows
    // here.
    const RunReport report = ScanReport({{"10.0.0.2", "", "caf\xE9", HOST_REACHABLE | HOST_NAME_KNOWN}});
    const std::string json = ReportJson(report, Vendors());
    std::string error;
    const auto file = ReadScanJson(json, error);
    ASSERT_TRUE(file) << error;
    // The stray byte comes back as EF BF BD, the replacement character U+FFFD. Such a name is
    // therefore the exception to the exact round trip.
    EXPECT_EQ(file->hosts[0].name, "caf\xEF\xBF\xBD");
}

TEST(ReadScanJson, RefusesWhatIsNoScanOfThisTool) {
    const std::string scan = ReportJson(ScanReport({}), Vendors());
    // Changes the first occurrence in a valid document, so each case differs from an accepted one
    // in a single spot. If the writer no longer produces the searched text, find returns npos and
    // replace throws, so the case cannot pass unnoticed.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = scan;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Each pair is a document and a part of the expected message; an empty message means that the
    // document has to be accepted.
    const std::pair<std::string, std::string> cases[] = {
        {"", "ist kein JSON"},
        {"{\"tool\": \"qamo-ip\",", "ist kein JSON"},
        {"[1, 2]", "ist kein Ergebnis von qamo-ip"},
        {"{\"hosts\": []}", "ist kein Ergebnis von qamo-ip"},
        {replaced("\"qamo-ip\"", "\"other\""), "ist kein Ergebnis von qamo-ip"},
        {replaced("\"formatVersion\": 1", "\"formatVersion\": 2"), "hat ein unbekanntes Format"},
        {replaced("\"command\": \"scan\"", "\"command\": \"free\""),
         "ist kein Ergebnis von \"qamo-ip scan\""},
        {replaced("\"hosts\": []", "\"hosts\": {}"), "ist unvollständig"},
        {replaced("\"first\": \"10.0.0.1\",", ""), "ist unvollständig"},
        {replaced("\"hosts\": []", "\"hosts\": [{\"ip\": \"10.0.0.1\"}]"), "unvollständigen Host"},
        // Beyond the reader's bounds: refused before it costs memory.
        {std::string(100000, '[') + std::string(100000, ']'), "zu tief verschachtelt"},
        {replaced("\"hosts\": []", "\"x\": " + std::string(9, '[') + std::string(9, ']') + ", \"hosts\": []"),
         "zu tief verschachtelt"},
        {replaced("\"hosts\": []", "\"x\": \"[[[[[[[[[[[[\", \"hosts\": []"), ""},  // brackets in a string
        {replaced(
             "\"hosts\": []", "\"hosts\": [{" +
                                  [] {
                                      std::string members;
                                      // 40 extra members and the ip make 41, above the bound of 32
                                      // for one host. Each ends in a comma because the ip follows.
                                      for (int i = 0; i < 40; ++i)
                                          members += "\"m" + std::to_string(i) + "\": 1,";
                                      return members;
                                  }() +
                                  "\"ip\": \"10.0.0.1\"}]"),
         "Host mit mehr als 32"},
        {replaced("\"tool\"",
                  [] {
                      std::string members;
                      // 100 members in front of the regular ones take the outermost object past
                      // its bound of 64.
                      for (int i = 0; i < 100; ++i) members += "\"m" + std::to_string(i) + "\": 1, ";
                      return members + "\"tool\"";
                  }()),
         "mehr als 64 Einträge"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        const bool read = ReadScanJson(text, error).has_value();
        // The texts run to 200,000 characters, so only their beginning goes into the output.
        EXPECT_EQ(read, message.empty()) << text.substr(0, 200) << " -> " << error;
        // An empty message is found in any text, so for accepted documents only the check above
        // decides.
        EXPECT_NE(error.find(message), std::string::npos) << text.substr(0, 200) << " -> " << error;
    }
}

TEST(ReadScanJson, ReadsAsManyHostsAsTheBoundAllowsAndNoMore) {
    // One host as ReportJson writes it, repeated: the document is built as
    // text, since writing 65536 hosts would take longer than reading them.
    const std::string one = ReportJson(ScanReport({{"10.0.0.1", "", "", 0}}), Vendors());
    // Finds the first brace after the "hosts" key, which opens the only host in the list.
    const std::size_t open = one.find('{', one.find("\"hosts\""));
    // The first closing brace ends the host, which works as long as a host contains no nested
    // object. The +1 takes the brace itself along.
    const std::size_t close = one.find('}', open) + 1;
    const std::string host = one.substr(open, close - open);
    const auto withHosts = [&](std::size_t count) {
        // Joins the copies with commas, none before the first. The space for one comma per host is
        // reserved in advance, so the text does not have to grow while it is built.
        std::string hosts;
        hosts.reserve(count * (host.size() + 1));
        for (std::size_t i = 0; i < count; ++i) hosts += (i == 0 ? "" : ",") + host;
        std::string text = one;
        // The offsets were found in one and are valid here because text is still an unchanged copy
        // of it.
        return text.replace(open, close - open, hosts);
    };
    std::string error;
    const std::optional<ScanFile> full = ReadScanJson(withHosts(kMaxScanJsonHosts), error);
    ASSERT_TRUE(full) << error;
    // Exactly 65,536 hosts are accepted, the same number as the largest range that may be scanned,
    // so a full scan can be read back. One more is refused as a whole, without a shortened result.
    EXPECT_EQ(full->hosts.size(), kMaxScanJsonHosts);
    EXPECT_FALSE(ReadScanJson(withHosts(kMaxScanJsonHosts + 1), error));
    EXPECT_NE(error.find("mehr als 65536 Hosts"), std::string::npos) << error;
}

}  // namespace
}  // namespace qamo
