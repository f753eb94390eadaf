// The watch's loop over the scripted probes: re-sweeps every interval on a
// fake clock, hosts that appear and leave between sweeps, the service test
// of new maker devices, and what a listener hears in between.
#include "scan/WatchRun.h"
#include "support/FakeProbes.h"
#include "support/OneSightingListener.h"

#include <gtest/gtest.h>

namespace qamo {
namespace {

using namespace std::chrono_literals;

// Keeps copies of the events, so that a test sees each host as it was when reported, not as later
// sweeps left it.
class RecordingWatchObserver final : public WatchObserver {
public:
    void OnWatchEvent(const WatchEvent& event) override { events.push_back(event); }
    void OnWatchStatus(const std::string& text) override { statuses.push_back(text); }
    std::vector<WatchEvent> events;
    std::vector<std::string> statuses;
};

// Wires table, session, observer and probes together around a fake clock. The session's clock
// function captures this fixture's address, so the fixture must stay where it was built.
struct WatchFixture {
    FakeProbes probes;
    RecordingWatchObserver observer;
    // The time stands still until a test moves it, which lets lastSeen be compared exactly.
    WatchTime now = WatchTime{} + 1000h;
    WatchTable table{{*ParseLocalNetwork("10.0.0.1/24")}, "02:3a:7d"};
    WatchSession session{table, observer, [this] { return now; }};
    WatchRequest request{"10.0.0.1", "10.0.0.20"};

    std::vector<std::string> Words() const {
        std::vector<std::string> words;
        for (const WatchEvent& event : observer.events)
            words.push_back(std::string(WatchEventWord(event.kind)) + " " + event.host.ip);
        return words;
    }
};

TEST(WatchRun, ResweepsEveryIntervalUntilStoppedAndReportsWhatChanged) {
    WatchFixture f;
    f.probes.Answering("10.0.0.5", "00:1A:2B:00:00:05").answersArp = true;
    std::stop_source stop;
    int waits = 0;
    std::vector<std::chrono::milliseconds> asked;
    // Takes the place of the real wait between sweeps: it notes the interval, moves the fake clock
    // and changes the scripted network, so the next sweep finds a different set of hosts.
    const WatchWait wait = [&](std::chrono::milliseconds interval, std::stop_token) {
        asked.push_back(interval);
        f.now += interval;
        ++waits;
        if (waits == 1) {
            // Between the sweeps: .5 leaves, a maker device arrives.
            f.probes.Host("10.0.0.5").ping = 0;
            f.probes.Host("10.0.0.5").answersArp = false;
            ScriptedHost& device = f.probes.Answering("10.0.0.9", "02:3A:7D:00:00:09");
            device.answersArp = true;
            device.openPorts = {"60117"};
        }
        // Stopping within the second wait ends the run after two sweeps, before a third can begin.
        if (waits == 2) stop.request_stop();
    };
    f.session.Run(f.request, f.probes, nullptr, wait, stop.get_token());

    // Within the second sweep the arrival is reported before the departure, even though .5 is the
    // lower address.
    EXPECT_EQ(f.Words(), (std::vector<std::string>{"neu 10.0.0.5", "neu 10.0.0.9", "weg 10.0.0.5"}));
    EXPECT_EQ(asked, (std::vector<std::chrono::milliseconds>{5000ms, 5000ms}));
    // Each sweep sends one echo request per address; the device gets one service test.
    EXPECT_EQ(f.probes.CallsStartingWith("Ping 10.0.0.1 ").size(), 2U);
    EXPECT_EQ(f.probes.CallsStartingWith("TestTcpPort ").size(), 1U);
    // The arrival event already carries the result of the service test, 1 for the open port.
    EXPECT_EQ(f.observer.events[1].host.service, 1);
    EXPECT_TRUE(f.observer.events[1].host.device);
    // The departure keeps the time of the first sweep, when the host last answered, not the time
    // five seconds later when its absence was noticed.
    EXPECT_EQ(f.observer.events[2].host.lastSeen, WatchTime{} + 1000h);
}

TEST(WatchRun, AnArpAnswerNoLongerKeepsAHostThatAnsweredEchoBefore) {
    // The kernel's neighbour entry outlives a host that left: the engine
    // then reports an ARP answer without an echo answer.
    WatchFixture f;
    f.probes.Answering("10.0.0.5", "00:1A:2B:00:00:05").answersArp = true;
    f.probes.Host("10.0.0.6").answersArp = true;  // drops echo from the start
    ASSERT_TRUE(f.session.Sweep(f.request, f.probes, {}));
    // Only the echo answer stops; ARP still answers. That is no longer enough for .5, but .6 has
    // never answered an echo and so stays present on ARP alone.
    f.probes.Host("10.0.0.5").ping = 0;
    ASSERT_TRUE(f.session.Sweep(f.request, f.probes, {}));
    EXPECT_EQ(f.Words(), (std::vector<std::string>{"neu 10.0.0.5", "neu 10.0.0.6", "weg 10.0.0.5"}));
}

TEST(WatchRun, WindowsSweepsFindArpOnlyHostsThroughTheNeighbourTable) {
    // Windows' engine hears no ARP itself: the neighbour table (reachable
    // entries) tells after each sweep, and no listener runs.
    WatchFixture f;
    f.probes.arpFromNeighbourTable = true;
    f.probes.Answering("10.0.0.5", "00:1A:2B:00:00:05");
    f.probes.Host("10.0.0.6").answersArp = true;
    ASSERT_TRUE(f.session.Sweep(f.request, f.probes, {}));
    EXPECT_EQ(f.Words(), (std::vector<std::string>{"neu 10.0.0.5", "neu 10.0.0.6"}));
    // ARP was the only sign of .6, so losing it makes the host leave, while .5 is still held by
    // its echo answers.
    f.probes.Host("10.0.0.6").answersArp = false;
    ASSERT_TRUE(f.session.Sweep(f.request, f.probes, {}));
    EXPECT_EQ(f.Words().back(), "weg 10.0.0.6");
}

TEST(WatchRun, PassiveSendsNothingAndListensUntilStopped) {
    WatchFixture f;
    f.request.passive = true;
    // The sighting's address lies outside the fixture's /24 network, which is why the event is
    // expected to be marked as outside.
    OneSightingListener listener({WatchSource::Arp, "192.168.77.9", "02:3A:7D:00:00:09", "", "", true});
    std::stop_source stop;
    // Blocks until the listener has delivered its sighting and only then requests the stop.
    // Stopping at once could end the run before anything was heard.
    const WatchWait wait = [&](std::chrono::milliseconds, std::stop_token) {
        listener.heard.get_future().wait();
        stop.request_stop();
    };
    f.session.Run(f.request, f.probes, &listener, wait, stop.get_token());
    EXPECT_TRUE(f.probes.Calls().empty());
    ASSERT_EQ(f.observer.events.size(), 1U);
    EXPECT_TRUE(f.observer.events[0].host.outside);
    EXPECT_EQ(f.observer.events[0].host.source, WatchSource::Arp);
}

TEST(WatchRun, AListenerThatCannotStartIsSaidAndTheSweepsGoOn) {
    WatchFixture f;
    class Refusing final : public WatchListener {
    public:
        // Refuses by returning false with a text in problem; Run is expected to pass that text on
        // as a status.
        bool Listen(const std::function<void(const WatchSighting&)>&, std::stop_token,
                    std::string& problem) override {
            problem = "Mithören nicht möglich";
            return false;
        }
    } listener;
    std::stop_source stop;
    int sweeps = 0;
    const WatchWait wait = [&](std::chrono::milliseconds, std::stop_token) {
        if (++sweeps == 2) stop.request_stop();
    };
    f.session.Run(f.request, f.probes, &listener, wait, stop.get_token());
    // Exactly one status over two sweeps: the refusal is reported once, not again at each
    // interval.
    EXPECT_EQ(f.observer.statuses, std::vector<std::string>{"Mithören nicht möglich"});
    // The space after the address matters: without it the prefix would also match .10 to .19,
    // which are in the swept range.
    EXPECT_EQ(f.probes.CallsStartingWith("Ping 10.0.0.1 ").size(), 2U);
}

TEST(WatchRun, AHeardDeviceGetsItsServiceTestAfterTheNextSweep) {
    WatchFixture f;
    // No port is opened for this device, so its service test has to end with 0.
    ScriptedHost& device = f.probes.Answering("10.0.0.9", "02:3A:7D:00:00:09");
    device.answersArp = true;
    // The host is known from DHCP before the first sweep, which supplies the name checked at the
    // end; the sweep must not erase it.
    f.session.Heard({WatchSource::Dhcp, "10.0.0.9", "02:3A:7D:00:00:09", "cam-9", "", false});
    ASSERT_TRUE(f.session.Sweep(f.request, f.probes, {}));
    ASSERT_EQ(f.observer.events.size(), 2U);
    // For a device that is already listed the test result arrives as a change of its own, unlike a
    // device found by a sweep, whose arrival event includes it.
    EXPECT_EQ(f.observer.events[1].change, WatchChange::Service);
    EXPECT_EQ(f.observer.events[1].host.service, 0);
    EXPECT_EQ(f.observer.events[1].host.name, "cam-9");
}

}  // namespace
}  // namespace qamo
