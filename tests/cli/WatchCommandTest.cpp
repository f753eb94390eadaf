// qamo-ip watch over the scripted probes: its options, one line or JSON
// object per event, the sweeps until Ctrl-C (exit 0), --passive without a
// listener, and an announced device outside this PC's networks.
#include "CliFixture.h"
#include "cli/CommandLine.h"
#include "scan/NeighbourWatchListener.h"
#include "scan/WatchText.h"
#include "support/OneSightingListener.h"

#include <nlohmann/json.hpp>

namespace qamo {
namespace {

using namespace std::chrono_literals;

TEST(WatchCommandLine, OptionsAndTheirErrors) {
    const auto parsed =
        ParseCommandLine({"watch", "10.0.0.0/29", "--interval", "30", "--passive", "-f", "json"});
    ASSERT_TRUE(parsed.command) << parsed.error;
    EXPECT_EQ(parsed.command->command, CliCommand::Watch);
    EXPECT_EQ(parsed.command->first, "10.0.0.1");
    EXPECT_EQ(parsed.command->last, "10.0.0.6");
    EXPECT_EQ(parsed.command->intervalSeconds, 30);
    EXPECT_TRUE(parsed.command->passive);
    EXPECT_EQ(parsed.command->format, OutputFormat::Json);
    EXPECT_TRUE(ParseCommandLine({"watch"}).command->rangeFromThisPc);
    EXPECT_EQ(ParseCommandLine({"watch"}).command->intervalSeconds, kDefaultWatchIntervalSeconds);

    // Each row pairs arguments with the exact message. 0 and 3601 sit just outside the accepted 1
    // to 3600 seconds, and "5s" shows that a number with trailing text is refused, not cut to 5.
    const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
        {{"watch", "--interval", "0"},
         "Ungültiger Abstand für --interval: \"0\" (erwartet: Sekunden, 1 bis 3600)"},
        {{"watch", "-i", "3601"},
         "Ungültiger Abstand für --interval: \"3601\" (erwartet: Sekunden, 1 bis 3600)"},
        {{"watch", "-i", "5s"}, "Ungültiger Abstand für --interval: \"5s\" (erwartet: Sekunden, 1 bis 3600)"},
        {{"watch", "-f", "csv"},
         "watch gibt Zeilen (table) oder JSON-Zeilen (json) aus, kein anderes Format"},
        {{"watch", "10.0.0.1"},
         "watch braucht eine Start- und eine Endadresse oder einen Block wie 192.168.1.0/24"},
        {{"watch", "--names"}, "Unbekannte Option für watch: \"--names\""},
    };
    for (const auto& [args, error] : bad) EXPECT_EQ(ParseCommandLine(args).error, error);
    EXPECT_TRUE(CommandSendsProbes({"watch"}));
}

// Runs the watch on simulated time. A test steers it through onWait, which is also where it must
// request the stop, because the wait below ignores its stop token.
class WatchCommandTest : public CliTest {
protected:
    WatchCommandTest() {
        environment.watchClock = [this] { return now; };
        // A fixed /24 makes it independent of the machine running the test which addresses count
        // as outside.
        environment.localNetworks = [] {
            return std::vector<LocalNetwork>{*ParseLocalNetwork("10.0.0.7/24")};
        };
        // Returns at once instead of sleeping and moves the clock by the interval. The clock moves
        // before the hook runs, and waits counts from 1, so onWait(1) falls between the first and
        // the second sweep.
        environment.watchWait = [this](std::chrono::milliseconds interval, std::stop_token) {
            now += interval;
            if (onWait) onWait(++waits);
        };
    }
    // A fixed start time lets a test compute the clock text it expects.
    WatchTime now = std::chrono::system_clock::from_time_t(1700000000);
    int waits = 0;
    std::function<void(int)> onWait;
};

TEST_F(WatchCommandTest, PrintsOneLinePerEventUntilCtrlCAndEndsWithZero) {
    probes.Answering("10.0.0.3", "00:1A:2B:00:00:03", "drucker").answersArp = true;
    // The first sweep finds only .3. During the first wait .3 falls silent and .4 appears, so the
    // second sweep has one arrival and one departure to report; the second wait then ends the run.
    onWait = [this](int wait) {
        if (wait == 1) {
            probes.Host("10.0.0.3") = {};
            probes.Answering("10.0.0.4", "02:3A:7D:00:00:04").answersArp = true;
        }
        if (wait == 2) stopSource.request_stop();
    };
    EXPECT_EQ(Run({"watch", "10.0.0.1", "10.0.0.6", "-i", "2"}), 0);
    std::vector<std::string> lines;
    std::istringstream stream(out.str());
    // Drops the leading column up to the first tab, so the comparison starts at the event word.
    for (std::string line; std::getline(stream, line);) lines.push_back(line.substr(line.find('\t') + 1));
    // The departure is noticed 2 s after the start, but its last-seen time is that of the first
    // sweep, hence the unchanged start value 1700000000.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "neu\t10.0.0.3\t00:1A:2B:00:00:03\tAlpha Netz, GmbH\t-\t-\tSweep",
                         "neu\t10.0.0.4\t02:3A:7D:00:00:04\tlokal verwaltet\tGerät\t-\tSweep\tService zu",
                         "weg\t10.0.0.3\t00:1A:2B:00:00:03\tAlpha Netz, GmbH\t-\t-\tSweep\tzuletzt gesehen " +
                             WatchClockText(std::chrono::system_clock::from_time_t(1700000000)),
                     }));
    EXPECT_NE(err.str().find("Beobachte 10.0.0.1 bis 10.0.0.6 alle 2 s; Ende mit Strg-C."),
              std::string::npos);
}

TEST_F(WatchCommandTest, JsonLinesAndTheOutsideSentenceForAnAnnouncedDevice) {
    // Non-owning: the watch gets the unique_ptr, and this pointer is good only while that listener
    // lives. Moving the unique_ptr leaves the object at its address.
    OneSightingListener* announcer = nullptr;
    environment.makeWatchListener = [&](const std::string&) {
        auto made = std::make_unique<OneSightingListener>(
            WatchSighting{WatchSource::Dhcp, "192.168.77.9", "02:3A:7D:00:00:09", "cam-9", "QAMO", false});
        announcer = made.get();
        return std::unique_ptr<WatchListener>(std::move(made));
    };
    // Holds the run open until the listener signals through heard, so the stop cannot overtake the
    // announcement. The stop comes in the first wait, which matters because a promise hands out
    // its future only once.
    onWait = [&](int) {
        announcer->heard.get_future().wait();
        stopSource.request_stop();
    };
    EXPECT_EQ(Run({"watch", "--passive", "--format", "json"}), 0);
    EXPECT_TRUE(probes.CallsStartingWith("Ping").empty());
    // parse accepts a single JSON value, so a second event line in the output would make this
    // throw.
    const auto json = nlohmann::json::parse(out.str());
    EXPECT_EQ(json["event"], "neu");
    EXPECT_EQ(json["ip"], "192.168.77.9");
    EXPECT_EQ(json["name"], "cam-9");
    EXPECT_EQ(json["seen"], "DHCP");
    EXPECT_EQ(json["outside"], true);
    EXPECT_NE(err.str().find("02:3A:7D:00:00:09 meldet sich mit 192.168.77.9, außerhalb der Netze dieses PCs "
                             "(10.0.0.0/24). Um es zu erreichen, braucht der PC eine Adresse im Netz "
                             "192.168.77.0/24."),
              std::string::npos);
}

// The two refusals have different exit statuses: 1 for passive mode without a listener, 3 for
// sweeps without an echo socket. The second is decided before any ping is sent.
TEST_F(WatchCommandTest, PassiveNeedsAListenerAndActiveNeedsEcho) {
    EXPECT_EQ(Run({"watch", "--passive"}), 1);
    EXPECT_NE(err.str().find("--passive ist daher nicht möglich"), std::string::npos);
    echoMode = EchoSocketMode::None;
    EXPECT_EQ(Run({"watch", "10.0.0.0/30"}), 3);
    EXPECT_TRUE(probes.CallsStartingWith("Ping").empty());
}

// The Windows watch: no listening on the wire, the neighbour table read
// between the sweeps. --passive stays refused; what the table adds is
// printed as seen in it.
TEST_F(WatchCommandTest, WithTheNeighbourTableOnlyTheSweepsAndItsNewEntries) {
    // Used as a one-time signal between the table reader and the wait hook; further request_stop
    // calls after the first have no effect.
    std::stop_source tableRead;
    environment.makeWatchListener = [&](const std::string&) {
        return std::unique_ptr<WatchListener>(std::make_unique<NeighbourWatchListener>(
            [&]() -> std::optional<std::vector<NeighbourRow>> {
                tableRead.request_stop();
                // No probe is scripted to answer for .5, so its event can come only from this row.
                return std::vector<NeighbourRow>{{"10.0.0.5", "00:1A:2B:00:00:05"}};
            },
            [](std::chrono::milliseconds, std::stop_token stop) { WaitForStop(stop); }));
    };
    // Having a listener is not enough for --passive: one that only reads the neighbour table is
    // refused like none at all.
    EXPECT_EQ(Run({"watch", "--passive"}), 1);
    EXPECT_NE(err.str().find("--passive ist daher nicht möglich"), std::string::npos);
    EXPECT_TRUE(probes.CallsStartingWith("Ping").empty());

    // Clears the refusal text so the start message is looked for in the second run's output alone.
    err.str("");
    // The second sweep waits for the table's first read.
    onWait = [&](int wait) {
        if (wait == 1) WaitForStop(tableRead.get_token());
        if (wait == 2) stopSource.request_stop();
    };
    EXPECT_EQ(Run({"watch", "10.0.0.1", "10.0.0.6"}), 0);
    EXPECT_NE(err.str().find("Beobachte 10.0.0.1 bis 10.0.0.6 alle 5 s, dazwischen jede Sekunde die "
                             "Nachbartabelle dieses PCs; Ende mit Strg-C."),
              std::string::npos);
    EXPECT_NE(out.str().find("neu\t10.0.0.5\t00:1A:2B:00:00:05\tAlpha Netz, GmbH\t-\t-\tNachbartabelle"),
              std::string::npos)
        << out.str();
}

}  // namespace
}  // namespace qamo
