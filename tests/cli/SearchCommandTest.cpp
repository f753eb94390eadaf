// scan and free: the printed text is the window's protocol of the same search
// (same lines, UTF-8, LF), --show picks the rows, --output writes the
// protocol file's own bytes, and without the echo privilege nothing is probed.
#include "CliFixture.h"
#include "scan/FreeSearch.h"
#include "scan/LocalAddressTable.h"
#include "scan/RangeScan.h"
#include "support/RecordingScanObserver.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace qamo {
namespace {

namespace fs = std::filesystem;

// A small LAN: a PC with a name, one of the maker's devices with its
// service, a printer without ARP answer, the rest silent.
void ScriptLan(FakeProbes& lan) {
    lan.SetLocalHostName("techniker-pc");
    lan.SetLocalAddresses("10.0.0.7|192.168.5.9");
    lan.Host("10.0.0.7").mac = "AA:BB:CC:00:00:07";
    lan.Answering("10.0.0.2", "52:54:00:12:34:56", "Büro-PC");
    lan.Answering("10.0.0.4", "02:3A:7D:00:11:22", "geraet").openPorts = {"60117"};
    lan.Answering("10.0.0.9", std::nullopt, "drucker");
    lan.Host("10.0.0.5").ping = -1;
}

// The window's protocol for the same search, made straight from scan/.
template <typename Search>
ToolState SearchedState(Search search) {
    FakeProbes lan;
    ScriptLan(lan);
    ToolState state;
    state.m_settings.InitServerSettings();
    BuildLocalAddressTable(lan, state.m_localAddresses);
    RecordingScanObserver observer;
    search(state, lan, observer);
    return state;
}

ProtocolRequest RequestFor(const std::string& pcAddress, ListFilter filter) {
    ProtocolRequest request;
    request.pcAddress = pcAddress;
    request.profileSelection = -1;
    request.filter = filter;
    request.time = {5, 3, 2012, 9, 4};
    return request;
}

class SearchCommandTest : public CliTest {
protected:
    SearchCommandTest() { ScriptLan(probes); }
};

TEST_F(SearchCommandTest, ScanPrintsTheProtocolOfTheSameScan) {
    struct Case {
        std::vector<std::string> options;
        ScanOptions scanOptions;
        ListFilter filter;
    };
    const std::vector<Case> cases = {
        {{}, {}, {true, true, false}},
        {{"--names", "--service"}, {true, true}, {true, true, false}},
        {{"--service", "--show", "devices"}, {false, true}, {false, false, true}},
        {{"--show", "free"}, {}, {false, true, false}},
        {{"--names", "--show", "reachable"}, {true, false}, {true, false, false}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"scan", "10.0.0.1", "10.0.0.12"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(Run(args), 0) << err.str();

        const ToolState expected = SearchedState([&](ToolState& state, Probes& lan, ScanObserver& observer) {
            ScanRange(state, "10.0.0.1", "10.0.0.12", c.scanOptions, {lan, observer});
        });
        EXPECT_EQ(out.str(), ProtocolText(expected, RequestFor("10.0.0.7", c.filter)));
    }
}

TEST_F(SearchCommandTest, ParallelPrintsTheLinesOfTheOneAtATimeSearch) {
    const std::vector<std::vector<std::string>> commands = {
        {"scan", "10.0.0.1", "10.0.0.12", "--names", "--service"},
        {"free", "3", "--names", "--base", "10.0.0.1"},
    };
    for (const std::vector<std::string>& command : commands) {
        ASSERT_EQ(Run(command), 0) << err.str();
        const std::string oneAtATime = out.str();
        std::vector<std::string> parallel = command;
        parallel.emplace_back("--parallel");
        ASSERT_EQ(Run(parallel), 0) << err.str();
        EXPECT_EQ(out.str(), oneAtATime) << command[0];
        EXPECT_FALSE(probes.sweep.Sweeps().empty()) << command[0] << ": went through the sweep engine";
        EXPECT_EQ(err.str(), "");  // no progress: standard error is no terminal here
    }
}

TEST_F(SearchCommandTest, ParallelUsesWhatTheSweepLearnedBesideTheEcho) {
    // 10.0.0.2 answered ARP (its MAC came with the reply); 10.0.0.3 answered
    // ARP but drops echo; 10.0.0.6 could not be asked (neighbour table full).
    probes.Host("10.0.0.2").answersArp = true;
    probes.Host("10.0.0.3").answersArp = true;
    probes.Host("10.0.0.3").mac = "52:54:00:00:00:03";
    probes.Host("10.0.0.6").unsent = SweepUnsent::NeighbourTable;

    ASSERT_EQ(Run({"scan", "10.0.0.1", "10.0.0.5", "--parallel", "--format", "json"}), 0) << err.str();
    EXPECT_NE(out.str().find("\"52:54:00:12:34:56\""), std::string::npos) << out.str();
    EXPECT_TRUE(probes.CallsStartingWith("LookupMacAddress 10.0.0.2").empty()) << "no second look-up";
    EXPECT_EQ(probes.CallsStartingWith("LookupMacAddress 10.0.0.4").size(), 1u) << "no MAC from the sweep";
    const auto arpOnlyOf = [&](const std::string& ip) {
        const std::size_t at = out.str().find("\"" + ip + "\"");
        const std::size_t flag = out.str().find("\"arpOnly\"", at);
        return out.str().substr(flag, out.str().find_first_of(",\n}", flag) - flag);
    };
    EXPECT_EQ(arpOnlyOf("10.0.0.3"), "\"arpOnly\": true");
    EXPECT_EQ(arpOnlyOf("10.0.0.2"), "\"arpOnly\": false");

    // The free search does not offer 10.0.0.3: someone uses it. It stays a
    // row, and standard error says why. (The unsent request is the next
    // case's.)
    probes.Host("10.0.0.6").unsent = SweepUnsent::No;
    for (const bool parallel : {true, false}) {
        SCOPED_TRACE(parallel ? "parallel" : "one at a time");
        std::vector<std::string> args = {"free", "1", "--base", "10.0.0.2", "--format", "json"};
        if (parallel) args.emplace_back("--parallel");
        ASSERT_EQ(Run(args), 0) << err.str();
        EXPECT_EQ(arpOnlyOf("10.0.0.3"), "\"arpOnly\": true");
        EXPECT_NE(out.str().find("\"10.0.0.6\""), std::string::npos) << "looks further: " << out.str();
        EXPECT_NE(err.str().find("10.0.0.3 antwortet auf ARP, nicht auf Ping: dort ist ein Gerät, das "
                                 "Echo-Anfragen verwirft; nicht als frei gezählt."),
                  std::string::npos)
            << err.str();
    }

    // A request that never left: the run says so, marks the address
    // unknown and ends with a status of its own.
    probes.Host("10.0.0.6").unsent = SweepUnsent::NeighbourTable;
    EXPECT_EQ(Run({"scan", "10.0.0.1", "10.0.0.8", "--parallel", "--format", "json"}), 4);
    EXPECT_NE(err.str().find("1 Adresse konnte nicht gefragt werden"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("Nachbartabelle"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("10.0.0.6"), std::string::npos) << err.str();
    const std::size_t unsentHost = out.str().find("\"10.0.0.6\"");
    EXPECT_EQ(out.str().substr(out.str().find("\"reachable\"", unsentHost), 20), "\"reachable\": false,\n");
    EXPECT_NE(out.str().find("\"unknown\": true", unsentHost), std::string::npos) << out.str();
    // One at a time asks the kernel for each address: nothing to report.
    EXPECT_EQ(Run({"scan", "10.0.0.1", "10.0.0.8"}), 0) << err.str();
}

// An engine that hears no ARP replies (Windows) learns the ARP-only hosts
// from the neighbour table after the sweep: the same records, the same words.
TEST_F(SearchCommandTest, ArpOnlyHostsAreFoundWithoutAnEngineThatHearsArp) {
    probes.arpFromNeighbourTable = true;
    probes.Host("10.0.0.3").answersArp = true;
    ASSERT_EQ(Run({"scan", "10.0.0.1", "10.0.0.5", "--parallel", "--format", "csv"}), 0) << err.str();
    EXPECT_NE(out.str().find("\r\n10.0.0.3,0,,,,,,,,1,0,,0,1,\r\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\r\n10.0.0.5,0,,,,,,,,0,0,,0,1,\r\n"), std::string::npos) << out.str();

    ASSERT_EQ(Run({"free", "1", "--base", "10.0.0.2", "--parallel"}), 0) << err.str();
    EXPECT_NE(err.str().find("10.0.0.3 antwortet auf ARP, nicht auf Ping"), std::string::npos) << err.str();
}

// Standard error names an address that two MACs answered and the loss the
// sweep measured, one line each; the rows stay as they are.
TEST_F(SearchCommandTest, ConflictAndLossAreSaidOnStandardError) {
    probes.Host("10.0.0.2").answersArp = true;
    probes.Host("10.0.0.2").conflictMac = "02:66:00:00:00:02";
    probes.sweep.loss = SweepLoss{3, 1, 2};
    ASSERT_EQ(Run({"scan", "10.0.0.1", "10.0.0.5", "--parallel", "--format", "csv"}), 0) << err.str();
    EXPECT_NE(err.str().find("qamo-ip: 10.0.0.2: zwei MAC-Adressen antworten: 52:54:00:12:34:56 und "
                             "02:66:00:00:00:02 (Adresskonflikt oder ARP-Täuschung).\n"),
              std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find("qamo-ip: Antworten gingen verloren: 1 von 3 Antworten kamen erst auf eine "
                             "Wiederholung (Pakete verloren), bis zu 2 Versuche je Adresse.\n"),
              std::string::npos)
        << err.str();
    EXPECT_NE(out.str().find("\r\n10.0.0.2,1,1,,,0,52:54:00:12:34:56,,,0,0,02:66:00:00:00:02,1,2,\r\n"),
              std::string::npos)
        << out.str();

    // One at a time measures nothing: no line.
    probes.Host("10.0.0.2").conflictMac.clear();
    ASSERT_EQ(Run({"scan", "10.0.0.1", "10.0.0.5"}), 0) << err.str();
    EXPECT_EQ(err.str().find("verloren"), std::string::npos) << err.str();
}

TEST_F(SearchCommandTest, ScanLinesReadAsTheProtocolFile) {
    ASSERT_EQ(Run({"scan", "10.0.0.1", "10.0.0.5", "--names", "--service"}), 0);
    EXPECT_EQ(out.str(),
              "QAMO_IP Protokoll\t\t vom: 05.03.2012 09:04\n"
              "\n"
              "PC IP: \t\t\t10.0.0.7\n"
              "Varno: \t\t\tVarno ERROR\n"
              "Ostrum: \t\t\tOstrum ERROR\n"
              "Arbeitsmodus: \t\tIP Bereichssuche von: 10.0.0.1 bis: 10.0.0.5\n"
              "\n"
              "Aktiv\tService\tIP-Adresse\tMac-Adresse\tPC Name\n"
              "0\t0\t10.0.0.1\t\t\n"
              "1\t0\t10.0.0.2\t52:54:00:12:34:56\tBüro-PC\n"
              "0\t0\t10.0.0.3\t\t\n"
              "1\t1\t10.0.0.4\t02:3A:7D:00:11:22\t\n"
              "0\t0\t10.0.0.5\t\t\n");
    EXPECT_EQ(err.str(), "");  // no progress: standard error is no terminal here
}

TEST_F(SearchCommandTest, FreeSearchesFromThisPcOrTheGivenBase) {
    ASSERT_EQ(Run({"free", "3", "--names"}), 0) << err.str();
    ToolState expected = SearchedState([](ToolState& state, Probes& lan, ScanObserver& observer) {
        RunFreeSearch(state, "10.0.0.7", "3", {true, false}, {lan, observer});
    });
    EXPECT_EQ(out.str(), ProtocolText(expected, RequestFor("10.0.0.7", {true, true, false})));
    EXPECT_EQ(probes.CallsStartingWith("Ping ").front(), "Ping 10.0.0.8 500");

    probes.ClearCalls();
    ASSERT_EQ(Run({"free", "2", "--base", "10.0.0.1", "--show", "reachable,free"}), 0) << err.str();
    expected = SearchedState([](ToolState& state, Probes& lan, ScanObserver& observer) {
        RunFreeSearch(state, "10.0.0.1", "2", {}, {lan, observer});
    });
    EXPECT_EQ(out.str(), ProtocolText(expected, RequestFor("10.0.0.1", {true, true, false})));
    EXPECT_NE(out.str().find("PC IP: \t\t\t10.0.0.1\n"), std::string::npos);
    EXPECT_NE(out.str().find("Arbeitsmodus: \t\tFreie IPs Anz.:2\n"), std::string::npos);
    EXPECT_EQ(probes.CallsStartingWith("Ping "),
              (std::vector<std::string>{"Ping 10.0.0.2 500", "Ping 10.0.0.3 500", "Ping 10.0.0.4 500",
                                        "Ping 10.0.0.5 500", "Ping 10.0.0.6 500"}));
}

// A whole /24 may be asked for: from a .0 base every host address is a
// candidate; from any other base one fewer, and the search ends when they run
// out, without an error.
TEST_F(SearchCommandTest, FreeCountOfAWhole24EndsWhenTheCandidatesRunOut) {
    ASSERT_EQ(Run({"free", "254", "--base", "10.0.0.0"}), 0) << err.str();
    EXPECT_EQ(probes.CallsStartingWith("Ping ").size(), 254u);
    EXPECT_EQ(probes.CallsStartingWith("Ping ").back(), "Ping 10.0.0.254 500");

    probes.ClearCalls();
    ASSERT_EQ(Run({"free", "254", "--base", "10.0.0.100"}), 0) << err.str();
    EXPECT_EQ(probes.CallsStartingWith("Ping ").size(), 253u);
    EXPECT_EQ(probes.CallsStartingWith("Ping ").back(), "Ping 10.0.0.1 500");
}

TEST_F(SearchCommandTest, FreeWithoutAnyAddressOfThisPcAsksForABase) {
    probes.SetLocalAddresses("");
    EXPECT_EQ(Run({"free", "3"}), 1);
    EXPECT_NE(err.str().find("--base"), std::string::npos);
    EXPECT_TRUE(probes.CallsStartingWith("Ping ").empty());
    EXPECT_EQ(out.str(), "");
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST_F(SearchCommandTest, OutputWritesTheProtocolFileInsteadOfPrinting) {
    TemporaryDirectory directory;
    ASSERT_FALSE(directory.Path().empty());
    const fs::path file = directory.Path() / "protokoll.txt";
    {
        std::ofstream old(file);
        old << "an older, longer file that must be replaced completely\n";
    }

    ASSERT_EQ(Run({"scan", "10.0.0.1", "10.0.0.5", "--names", "--output", file.string()}), 0) << err.str();
    EXPECT_EQ(out.str(), "");

    const ToolState expected = SearchedState([](ToolState& state, Probes& lan, ScanObserver& observer) {
        ScanRange(state, "10.0.0.1", "10.0.0.5", {true, false}, {lan, observer});
    });
    const std::string bytes = ReadBytes(file);
    EXPECT_EQ(bytes, ProtocolFileBytes(expected, RequestFor("10.0.0.7", {true, true, false})));
    // Windows-1252 and CR LF: "Büro-PC" with the single byte 0xFC.
    EXPECT_NE(bytes.find("\tB\xFCro-PC\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("\xC3\xBC"), std::string::npos);
    EXPECT_EQ(bytes.find("\n\n"), std::string::npos);
}

TEST_F(SearchCommandTest, OutputFileIsPrivateWhenNewKeepsAnOldModeAndIsNeverLeftHalfWritten) {
    TemporaryDirectory directory;
    ASSERT_FALSE(directory.Path().empty());
    const fs::path fresh = directory.Path() / "neu.txt";
    ASSERT_EQ(Run({"scan", "10.0.0.1", "10.0.0.2", "--output", fresh.string()}), 0) << err.str();
#ifndef _WIN32  // POSIX modes; Windows gives the folder's access rules
    EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
#endif

    const fs::path shared = directory.Path() / "geteilt.txt";
    { std::ofstream(shared) << "old"; }
    fs::permissions(shared, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(Run({"scan", "10.0.0.1", "10.0.0.2", "--output", shared.string()}), 0) << err.str();
#ifndef _WIN32
    EXPECT_EQ(fs::status(shared).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
    EXPECT_TRUE(ReadBytes(shared).starts_with("QAMO_IP Protokoll"));

    // A run that fails half-way leaves the old file as it was, and no other.
    probes.Answering("10.0.0.1");
    probes.onCall = [](const std::string& call) {
        if (call == "ResolveHostName 10.0.0.1") throw std::runtime_error("scripted failure");
    };
    { std::ofstream(shared) << "old"; }
    EXPECT_EQ(Run({"scan", "10.0.0.1", "10.0.0.2", "--names", "--output", shared.string()}), 1);
    EXPECT_EQ(ReadBytes(shared), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(directory.Path()), fs::directory_iterator()), 2);
}

TEST_F(SearchCommandTest, ALostStandardOutputIsAFailure) {
    const std::vector<std::vector<std::string>> commands = {
        {"addresses"}, {"servers"}, {"scan", "10.0.0.1", "10.0.0.2"},
        {"free", "1"}, {"--help"},  {"--version"}};
    for (const auto& command : commands) {
        out.clear();
        out.setstate(std::ios::badbit);  // as a full disk or a closed descriptor leaves it
        EXPECT_EQ(Run(command), 1) << command[0];
        EXPECT_NE(err.str().find("Ausgabe konnte nicht geschrieben werden"), std::string::npos) << command[0];
        out.clear();
    }
}

TEST_F(SearchCommandTest, ALinkLostDuringTheSearchMakesTheResultUnreliable) {
    LinkState up;
    up.known = true;
    up.interfaceName = "eth0";
    up.carrier = true;
    up.carrierChanges = 4;
    LinkState bounced = up;
    bounced.carrierChanges = 6;  // down and up again meanwhile
    LinkState down = up;
    down.carrier = false;
    struct Case {
        const char* name;
        std::vector<LinkState> states;
        int status;
    };
    const std::vector<Case> cases = {
        {"stayed up", {up, up}, 0},
        {"went down and came back", {up, bounced}, 1},
        {"down at the end", {up, down}, 1},
        {"not known", {}, 0},
    };
    for (const Case& c : cases) {
        probes.linkStates = c.states;
        EXPECT_EQ(Run({"scan", "10.0.0.1", "10.0.0.3"}), c.status) << c.name;
        EXPECT_TRUE(out.str().starts_with("QAMO_IP Protokoll")) << c.name;
        const bool warned =
            err.str().find("eth0) während der Suche unterbrochen: Ergebnis nicht zuverlässig") !=
            std::string::npos;
        EXPECT_EQ(warned, c.status == 1) << c.name << ": " << err.str();
    }
}

// Down from the start, nothing is sent: every address would look free.
TEST_F(SearchCommandTest, WithoutALinkNothingIsSent) {
    LinkState down;
    down.known = true;
    down.interfaceName = "eth0";
    probes.linkStates = {down};
    EXPECT_EQ(Run({"scan", "10.0.0.1", "10.0.0.3"}), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("Netzwerkverbindung (eth0) unterbrochen: nichts gesendet"), std::string::npos)
        << err.str();
    EXPECT_TRUE(probes.CallsStartingWith("Ping").empty());
}

TEST_F(SearchCommandTest, OutputFileNameIsReadAsUtf8) {
    TemporaryDirectory directory;
    ASSERT_FALSE(directory.Path().empty());
    // The command line hands over UTF-8 on every platform ("Büro").
    const std::string name = (directory.Path() / "protokoll-").string() + "B\xC3\xBCro.txt";
    ASSERT_EQ(Run({"free", "2", "--output", name}), 0) << err.str();
    EXPECT_TRUE(fs::exists(directory.Path() / fs::path(u8"protokoll-B\u00FCro.txt")));
}

TEST_F(SearchCommandTest, UnwritableOutputIsRefusedBeforeAnyProbe) {
    TemporaryDirectory directory;
    ASSERT_FALSE(directory.Path().empty());
    for (const fs::path& target : {directory.Path(), directory.Path() / "missing" / "p.txt"}) {
        EXPECT_EQ(Run({"scan", "10.0.0.1", "10.0.0.5", "--output", target.string()}), 2) << target;
        EXPECT_NE(err.str().find("Ausgabedatei"), std::string::npos);
        EXPECT_TRUE(probes.Calls().empty());
    }
}

#ifndef _WIN32
// --output replaces a regular file only: a link (also one planted by another
// user), a device or a FIFO is refused before any probe and left as it was.
TEST_F(SearchCommandTest, OutputThatIsNoRegularFileIsRefusedAndLeftAlone) {
    TemporaryDirectory directory;
    ASSERT_FALSE(directory.Path().empty());
    const fs::path victim = directory.Path() / "victim";
    { std::ofstream(victim) << "wichtig"; }
    fs::create_symlink(victim, directory.Path() / "link");
    ASSERT_EQ(::mkfifo((directory.Path() / "fifo").c_str(), 0600), 0);
    for (const fs::path& target :
         {directory.Path() / "link", directory.Path() / "fifo", fs::path("/dev/null")}) {
        EXPECT_EQ(Run({"scan", "10.0.0.1", "10.0.0.2", "--output", target.string()}), 2) << target;
        EXPECT_NE(err.str().find("Ausgabedatei " + target.string() + ": ist "), std::string::npos)
            << err.str();
        EXPECT_TRUE(probes.Calls().empty());
    }
    EXPECT_EQ(ReadBytes(victim), "wichtig");
    EXPECT_TRUE(fs::is_symlink(directory.Path() / "link"));
    EXPECT_TRUE(fs::is_fifo(directory.Path() / "fifo"));
    EXPECT_EQ(std::distance(fs::directory_iterator(directory.Path()), fs::directory_iterator()), 3);
}
#endif

// In a network without a route no echo request leaves: the command says so
// and prints no result that would call every address free.
TEST_F(SearchCommandTest, NoRequestSentIsAFailureWithoutAResult) {
    probes.everyPing = kEchoNotSent;
    const std::vector<std::vector<std::string>> runs = {
        {"scan", "10.0.0.1", "10.0.0.5"},
        {"scan", "10.0.0.1", "10.0.0.5", "--parallel", "--format", "json"},
        {"free", "3"},
        {"free", "3", "--parallel", "--format", "csv"},
    };
    for (const auto& args : runs) {
        EXPECT_EQ(Run(args), 1) << args[0];
        EXPECT_EQ(out.str(), "") << args[0];
        EXPECT_NE(err.str().find("Keine Echo-Anfrage konnte gesendet werden"), std::string::npos)
            << err.str();
    }
}

TEST_F(SearchCommandTest, OutputDashIsStandardOutput) {
    ASSERT_EQ(Run({"free", "1", "--output", "-"}), 0) << err.str();
    EXPECT_TRUE(out.str().starts_with("QAMO_IP Protokoll"));
    EXPECT_FALSE(fs::exists("-"));
}

TEST_F(SearchCommandTest, WithoutEchoPrivilegeNothingIsProbedAndNothingCalledFree) {
    echoMode = EchoSocketMode::None;
    const std::vector<std::vector<std::string>> runs = {
        {"scan", "10.0.0.1", "10.0.0.5"},
        {"free", "5"},
        {"free", "5", "--base", "10.0.0.1"},
        {"servers"},
    };
    for (const auto& args : runs) {
        EXPECT_EQ(Run(args), 3) << args[0];
        EXPECT_EQ(out.str(), "") << args[0];
        EXPECT_NE(err.str().find("CAP_NET_RAW"), std::string::npos);
        EXPECT_NE(err.str().find("setcap cap_net_raw+ep"), std::string::npos);
        EXPECT_NE(err.str().find("ping_group_range"), std::string::npos);
    }
    EXPECT_TRUE(probes.Calls().empty());

    // Looking at this PC's own addresses needs no echo request.
    EXPECT_EQ(Run({"addresses"}), 0);
}

TEST_F(SearchCommandTest, AddressesPrintsOneTabSeparatedLinePerAddress) {
    ASSERT_EQ(Run({"addresses"}), 0);
    EXPECT_EQ(out.str(),
              "10.0.0.7\tAA:BB:CC:00:00:07\ttechniker-pc\n"
              "192.168.5.9\t\ttechniker-pc\n");
    EXPECT_TRUE(probes.CallsStartingWith("Ping ").empty());

    probes.SetLocalAddresses("");
    EXPECT_EQ(Run({"addresses"}), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("Keine IPv4-Adresse"), std::string::npos);
}

}  // namespace
}  // namespace qamo
