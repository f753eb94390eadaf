// --format csv|json for every command and scan --compare: the documents carry
// the same records as the protocol (with vendors from the registry fixture),
// --output writes the chosen format, and the comparison prints one line per
// changed host after the result, or refuses a bad earlier file before any
// probe.
#include "CliFixture.h"
#include "scan/CsvText.h"
#include "scan/RangeScan.h"
#include "scan/ReportFormats.h"
#include "support/RecordingScanObserver.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace qamo {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF as it is on every platform, so a comparison sees the exact bytes. A file
// that can't be opened reads as an empty string, which then fails the caller's comparison rather
// than this helper.
std::string ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    file << bytes;
}

// Every test starts from the same three answering hosts and its own directory, since gtest builds
// a new fixture object per test. Tests may therefore change the scripted hosts freely, but results
// that depend on them must be taken before the change.
class FormatCommandTest : public CliTest {
protected:
    FormatCommandTest() {
        // The name holds a comma and quotes on purpose: CSV has to quote and double them, and JSON
        // has to escape them, before the tests can read the same name back.
        probes.Answering("10.0.0.2", "00:1A:2B:00:00:02", "buero, \"pc\"");
        // The first octet 02 has the locally administered bit (0x02) set, so this MAC belongs to
        // no registered vendor. The open port makes this the host whose service can later close.
        probes.Answering("10.0.0.4", "02:3A:7D:00:11:22").openPorts = {"60117"};
        probes.Answering("10.0.0.5", "70:B3:D5:12:34:56", "nas");
    }

    // The records a scan of first..last with --names --service finds now.
    HostTable ExpectedHosts(const std::string& first, const std::string& last) {
        // Runs the search directly on the fixture's probes, past the command line, so the
        // expectation follows whatever the hosts are scripted to answer at the moment of the call.
        // It also adds its own calls to the recorded ones.
        ToolState state;
        state.m_settings.InitServerSettings();
        RecordingScanObserver observer;
        ScanRange(state, first, last, {true, true}, {probes, observer});
        return state.m_hosts;
    }

    // A JSON result of a scan of first..last as it is now, in a file.
    fs::path EarlierScan(const std::string& first, const std::string& last) {
        // The range is part of the file name, so two earlier scans in one test don't overwrite
        // each other.
        fs::path file = directory.Path() / ("earlier-" + first + "-" + last + ".json");
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and can't
        // stand in a function that returns one. After a failed run the caller still gets the path.
        EXPECT_EQ(
            Run({"scan", first, last, "--names", "--service", "--format", "json", "--output", file.string()}),
            0)
            << err.str();
        // Forgets the calls of this preparing run, so that a later check of the calls sees only
        // the run under test.
        probes.ClearCalls();
        return file;
    }

    TemporaryDirectory directory;
};

TEST_F(FormatCommandTest, ScanCsvHasTheRecordsWithTheirVendors) {
    ASSERT_EQ(Run({"scan", "10.0.0.1", "10.0.0.6", "--names", "--service", "--format", "csv"}), 0)
        << err.str();
    const auto rows = ParseCsv(out.str());
    const HostTable hosts = ExpectedHosts("10.0.0.1", "10.0.0.6");
    // One header row comes before the hosts, so rows[n] is 10.0.0.n in this range. This must stop
    // the test on failure, as the fixed indexes below would otherwise reach past the end.
    ASSERT_EQ(rows.size(), hosts.size() + 1);
    EXPECT_EQ(rows[0][0], "ip");
    EXPECT_EQ(rows[2], (std::vector<std::string>{"10.0.0.2", "1", "1", "1", "0", "0", "00:1A:2B:00:00:02",
                                                 "Alpha Netz, GmbH", "buero, \"pc\"", "0"}));
    EXPECT_EQ(rows[4][7], "");                // the maker's locally administered MAC
    EXPECT_EQ(rows[5][7], "Klein Block KG");  // MA-S inside an MA-L block
    // Looks at the raw text, since the parsed rows no longer show how the lines ended.
    EXPECT_NE(out.str().find("\r\n"), std::string::npos);
}

TEST_F(FormatCommandTest, ScanJsonReadsBackAsTheShownRecords) {
    // The format name is given in capitals here and must be accepted like the lower-case one.
    ASSERT_EQ(Run({"scan", "10.0.0.1", "10.0.0.6", "--names", "--service", "--show", "reachable", "--format",
                   "JSON"}),
              0)
        << err.str();
    std::string error;
    const auto file = ReadScanJson(out.str(), error);
    ASSERT_TRUE(file) << error;
    HostTable reachable;
    for (const HostRecord& host : ExpectedHosts("10.0.0.1", "10.0.0.6"))
        if (host.Has(HOST_REACHABLE)) reachable.push_back(host);
    EXPECT_EQ(file->hosts, reachable);
    const auto document = nlohmann::json::parse(out.str());
    EXPECT_EQ(document["pcAddress"], "10.0.0.7");
    EXPECT_EQ(document["time"], "2012-03-05T09:04");
    EXPECT_EQ(document["parameters"]["show"], nlohmann::json::array({"reachable"}));
    EXPECT_EQ(document["hosts"][0]["vendor"], "Alpha Netz, GmbH");
}

TEST_F(FormatCommandTest, OutputWritesTheChosenFormat) {
    const fs::path json = directory.Path() / "scan.json";
    ASSERT_EQ(Run({"scan", "10.0.0.1", "10.0.0.3", "--format", "json", "--output", json.string()}), 0)
        << err.str();
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(nlohmann::json::parse(ReadBytes(json))["command"], "scan");

    const fs::path csv = directory.Path() / "free.csv";
    // The search walks up from the base and lists each address it passes until two are free: .2 is
    // taken, .3 is the first free one, .4 and .5 are taken, .6 is the second, so five rows follow
    // the header.
    ASSERT_EQ(Run({"free", "2", "--base", "10.0.0.1", "--format", "csv", "--output", csv.string()}), 0)
        << err.str();
    // Without --names and --service, and in the free search, which tells no
    // devices, those columns stay empty: not tested, which is not 0.
    EXPECT_EQ(ReadBytes(csv),
              "ip,reachable,mac_known,name_known,service_open,qamo_device,mac,vendor,name,arp_only\r\n"
              "10.0.0.2,1,1,,,,00:1A:2B:00:00:02,\"Alpha Netz, GmbH\",,0\r\n"
              "10.0.0.3,0,,,,,,,,0\r\n"
              "10.0.0.4,1,1,,,,02:3A:7D:00:11:22,,,0\r\n"
              "10.0.0.5,1,1,,,,70:B3:D5:12:34:56,Klein Block KG,,0\r\n"
              "10.0.0.6,0,,,,,,,,0\r\n");
}

TEST_F(FormatCommandTest, FreeServersAndAddressesInJson) {
    ASSERT_EQ(Run({"free", "1", "--base", "10.0.0.1", "--format", "json"}), 0) << err.str();
    auto document = nlohmann::json::parse(out.str());
    EXPECT_EQ(document["command"], "free");
    // Parameters are kept as the text given on the command line, so the count is the string "1"
    // and not a number.
    EXPECT_EQ(document["parameters"]["count"], "1");
    EXPECT_EQ(document["parameters"]["base"], "10.0.0.1");
    EXPECT_EQ(document["pcAddress"], "10.0.0.1");

    // The server test's exit status stays as in the protocol format.
    ServerSettings settings;
    // Takes the address and port from the default settings instead of repeating them, so the test
    // still holds when those defaults change. Varno alone is scripted to answer; the next service
    // stays unreachable and the run ends with 1.
    settings.InitServerSettings();
    const ServerProfile& pub = settings.m_serverProfiles[0];
    probes.Answering(pub.varno.address).openPorts.insert(pub.varno.port);
    ASSERT_EQ(Run({"servers", "--format", "json"}), 1) << err.str();
    document = nlohmann::json::parse(out.str());
    EXPECT_EQ(document["serverTest"]["profile"], "Public");
    ASSERT_EQ(document["serverTest"]["services"].size(), 3u);
    EXPECT_EQ(document["serverTest"]["services"][0],
              (nlohmann::json{{"service", "Varno"},
                              {"address", pub.varno.address},
                              {"port", pub.varno.port},
                              {"reachable", true},
                              {"portOpen", true},
                              {"text", "Varno Port " + pub.varno.port + " IO"}}));
    EXPECT_EQ(document["serverTest"]["services"][1]["reachable"], false);

    probes.Host("10.0.0.7").mac = "00:1A:2B:00:00:07";
    ASSERT_EQ(Run({"addresses", "--format", "csv"}), 0) << err.str();
    EXPECT_EQ(out.str(),
              "ip,mac,vendor,host_name\r\n"
              "10.0.0.7,00:1A:2B:00:00:07,\"Alpha Netz, GmbH\",techniker-pc\r\n"
              "192.168.5.9,,,techniker-pc\r\n");
}

TEST_F(FormatCommandTest, CompareNamesNewGoneAndChangedHostsAfterTheResult) {
    // The earlier result must be written before the hosts change below; taken afterwards, both
    // runs would agree and nothing would be reported.
    const fs::path earlier = EarlierScan("10.0.0.1", "10.0.0.6");
    probes.Host("10.0.0.2").ping = 0;                   // gone
    probes.Answering("10.0.0.3", "00:1A:2B:00:00:03");  // new
    probes.Host("10.0.0.4").openPorts.clear();          // service closed
    probes.Host("10.0.0.5").name = "nas-neu";           // renamed
    const std::string lines =
        "10.0.0.2\tweg: 00:1A:2B:00:00:02 buero, \"pc\"\n"
        "10.0.0.3\tneu: 00:1A:2B:00:00:03\n"
        "10.0.0.4\tgeändert: Service offen → zu\n"
        "10.0.0.5\tgeändert: Name nas → nas-neu\n";

    const std::vector<std::string> scan = {"scan", "10.0.0.1", "10.0.0.6", "--names", "--service"};
    ASSERT_EQ(Run(scan), 0);
    const std::string protocol = out.str();

    std::vector<std::string> args = scan;
    args.insert(args.end(), {"--compare", earlier.string()});
    // Changes found: exit status 1, as diff gives it.
    ASSERT_EQ(Run(args), 1) << err.str();
    // The protocol already ends with a line feed, so the extra one makes an empty line between the
    // result and the changes.
    EXPECT_EQ(out.str(), protocol + "\n" + lines);

    // JSON keeps one document: the changes are in it.
    args.insert(args.end(), {"--format", "json"});
    ASSERT_EQ(Run(args), 1) << err.str();
    const auto document = nlohmann::json::parse(out.str());
    EXPECT_EQ(document["comparison"]["file"], earlier.string());
    ASSERT_EQ(document["comparison"]["changes"].size(), 4u);
    // The braces make an object of the outer list because each element is a pair that starts with
    // a string. The details hold plain strings, so they stay an array.
    EXPECT_EQ(
        document["comparison"]["changes"][0],
        (nlohmann::json{
            {"ip", "10.0.0.2"}, {"change", "weg"}, {"details", {"00:1A:2B:00:00:02", "buero, \"pc\""}}}));

    // CSV keeps one document too: the lines go to standard error.
    args.back() = "csv";
    ASSERT_EQ(Run(args), 1);
    EXPECT_EQ(ParseCsv(out.str()).size(), 7u);
    EXPECT_EQ(err.str(), lines);

    // Written to a file, the result leaves standard output to the lines.
    args.insert(args.end(), {"--output", (directory.Path() / "now.json").string()});
    // Two arguments now follow the format's value: of the 11 arguments, index 8 is "csv", 9 is
    // --output and 10 is the path.
    args[args.size() - 3] = "json";
    ASSERT_EQ(Run(args), 1);
    EXPECT_EQ(out.str(), lines);
}

TEST_F(FormatCommandTest, CompareOfIdenticalRunsAddsNothing) {
    const fs::path earlier = EarlierScan("10.0.0.1", "10.0.0.6");
    ASSERT_EQ(Run({"scan", "10.0.0.1", "10.0.0.6", "--names", "--service"}), 0);
    const std::string plain = out.str();
    // An overlapping range compares the shared addresses only.
    ASSERT_EQ(Run({"scan", "10.0.0.1", "10.0.0.6", "--names", "--service", "--compare", earlier.string()}),
              0);
    EXPECT_EQ(out.str(), plain);
    ASSERT_EQ(Run({"scan", "10.0.0.4", "10.0.0.9", "--names", "--service", "--compare", earlier.string()}),
              0);
    EXPECT_EQ(out.str().find("\tneu"), std::string::npos);
    EXPECT_EQ(out.str().find("\tweg"), std::string::npos);
}

TEST_F(FormatCommandTest, BadEarlierFileIsBadInputAndNothingIsSent) {
    const fs::path elsewhere = EarlierScan("10.0.1.1", "10.0.1.5");
    const fs::path free = directory.Path() / "free.json";
    // A genuine result of this program, but of the other search, so it has to be refused for its
    // command and not as a foreign file.
    ASSERT_EQ(Run({"free", "1", "--base", "10.0.0.1", "--format", "json", "--output", free.string()}), 0);
    const fs::path notJson = directory.Path() / "protocol.txt";
    ASSERT_EQ(Run({"scan", "10.0.0.1", "10.0.0.3", "--output", notJson.string()}), 0);
    const fs::path foreign = directory.Path() / "foreign.json";
    WriteBytes(foreign, "{\"hosts\": [], \"version\": 1}\n");
    const fs::path fifo = directory.Path() / "fifo";
#ifndef _WIN32
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
#endif
    // Preparing the files sent probes of its own; without this the check for no calls in the loop
    // would fail at once.
    probes.ClearCalls();

    const std::vector<std::pair<fs::path, const char*>> cases = {
        {directory.Path() / "missing.json", "kann nicht gelesen werden"},
        {directory.Path(), "ist ein Verzeichnis"},
        {notJson, "ist kein JSON"},
        {foreign, "ist kein Ergebnis von qamo-ip"},
        {free, "ist kein Ergebnis von \"qamo-ip scan\""},
        {elsewhere, "hat keine Adresse mit diesem Scan gemeinsam"},
#ifndef _WIN32
        // Never waited on nor read without end: a FIFO without a writer, a device.
        {fifo, "ist keine gewöhnliche Datei"},
        {"/dev/zero", "ist keine gewöhnliche Datei"},
#endif
    };
    for (const auto& [file, message] : cases) {
        EXPECT_EQ(Run({"scan", "10.0.0.1", "10.0.0.6", "--compare", file.string()}), 2) << file;
        EXPECT_NE(err.str().find("Vergleichsdatei " + file.string() + " " + message), std::string::npos)
            << err.str();
        EXPECT_EQ(out.str(), "");
        EXPECT_TRUE(probes.Calls().empty()) << file;
    }
}

// A planted earlier file cannot make the comparison print an escape sequence
// or a line of its own.
TEST_F(FormatCommandTest, TextsOfAnEarlierFileReachTheTerminalEscaped) {
    const fs::path earlier = EarlierScan("10.0.0.1", "10.0.0.6");
    // Editing the parsed document and dumping it again keeps the file valid JSON: the control
    // characters are written as JSON escapes and become real bytes only when the comparison reads
    // them.
    auto document = nlohmann::json::parse(ReadBytes(earlier));
    for (auto& host : document["hosts"])
        if (host["ip"] == "10.0.0.2") host["name"] = "pc\n10.0.0.9\tneu: \x1b]0;owned\x07";
    WriteBytes(earlier, document.dump());
    // A change: exit status 1.
    ASSERT_EQ(Run({"scan", "10.0.0.1", "10.0.0.6", "--names", "--service", "--compare", earlier.string()}), 1)
        << err.str();
    // Each control byte appears as four visible characters, such as \x0a for the line feed, so the
    // whole name stays within the one line of 10.0.0.2.
    EXPECT_NE(out.str().find("10.0.0.2\tgeändert: Name pc\\x0a10.0.0.9\\x09neu: \\x1b]0;owned\\x07 → buero, "
                             "\"pc\"\n"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find('\x1b'), std::string::npos);
    EXPECT_EQ(out.str().find("\n10.0.0.9"), std::string::npos);
}

}  // namespace
}  // namespace qamo
