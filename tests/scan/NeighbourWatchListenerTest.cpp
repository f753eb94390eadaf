// The watch's neighbour-table listener over a scripted table and a wait that
// only counts: what each read hands over, and what the watch makes of it.
#include "scan/NeighbourWatchListener.h"
#include "support/FakeProbes.h"

#include <gtest/gtest.h>

namespace qamo {
namespace {

using Table = std::optional<std::vector<NeighbourRow>>;

// Reads the scripted tables one after the other; after the last one the
// wait stops the listener.
struct ScriptedTable {
    explicit ScriptedTable(std::vector<Table> script) : reads(std::move(script)) {}

    std::vector<Table> reads;
    std::size_t next = 0;
    std::stop_source stop;
    std::vector<std::chrono::milliseconds> waits;

    NeighbourWatchListener Listener() {
        return NeighbourWatchListener([this] { return reads.at(next++); },
                                      [this](std::chrono::milliseconds time, std::stop_token) {
                                          waits.push_back(time);
                                          if (next == reads.size()) stop.request_stop();
                                      });
    }
};

std::string Text(const WatchSighting& sighting) {
    EXPECT_EQ(sighting.source, WatchSource::Neighbour);
    EXPECT_TRUE(sighting.claims);
    return sighting.ip + " " + sighting.mac;
}

TEST(NeighbourWatchListener, HandsOverOnlyWhatChangedSinceTheLastRead) {
    const NeighbourRow printer{"10.0.0.3", "00:1A:2B:00:00:03"};
    const NeighbourRow device{"10.0.0.9", "02:3A:7D:00:00:09"};
    const NeighbourRow swapped{"10.0.0.9", "02:3A:7D:00:00:99"};
    // One read a step, and what it hands over.
    const std::vector<std::pair<Table, std::vector<std::string>>> steps = {
        {Table{{printer}}, {"10.0.0.3 00:1A:2B:00:00:03"}},                         // new entry
        {Table{{printer}}, {}},                                                     // seen again
        {Table{{device, printer}}, {"10.0.0.9 02:3A:7D:00:00:09"}},                 // another one
        {std::nullopt, {}},                                                         // read failed
        {Table{{printer, device}}, {}},                                             // the same after it
        {Table{{printer, swapped}}, {"10.0.0.9 02:3A:7D:00:00:99"}},                // changed MAC
        {Table{{swapped}}, {}},                                                     // entry gone
        {Table{{printer, swapped}}, {"10.0.0.3 00:1A:2B:00:00:03"}},                // reachable again
        {Table{{printer, swapped, NeighbourRow{"10.0.0.9", "02:3A:7D:00:00:09"}}},  // two MACs
         {"10.0.0.9 02:3A:7D:00:00:09"}},
    };
    std::vector<Table> reads;
    for (const auto& step : steps) reads.push_back(step.first);
    ScriptedTable table(reads);
    NeighbourWatchListener listener = table.Listener();
    std::vector<std::vector<std::string>> heard(1);
    std::string problem;
    EXPECT_TRUE(listener.Listen(
        [&](const WatchSighting& sighting) {
            heard.resize(table.next);
            heard.back().push_back(Text(sighting));
        },
        table.stop.get_token(), problem));
    heard.resize(steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(heard[i], steps[i].second) << "read " << i;
    EXPECT_EQ(table.waits, std::vector<std::chrono::milliseconds>(steps.size(), kNeighbourReadPeriod));
    EXPECT_FALSE(listener.HearsAnnouncements());
}

TEST(NeighbourWatchListener, ATableThatCannotBeReadEndsListeningWithItsReason) {
    ScriptedTable table({std::nullopt, Table{{NeighbourRow{"10.0.0.3", "00:1A:2B:00:00:03"}}}});
    NeighbourWatchListener listener = table.Listener();
    std::string problem;
    int heard = 0;
    EXPECT_FALSE(listener.Listen([&](const WatchSighting&) { ++heard; }, table.stop.get_token(), problem));
    EXPECT_EQ(problem, "Die Nachbartabelle dieses PCs lässt sich nicht lesen; nur die Sweeps laufen.");
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(table.next, 1u);
}

// In the watch: an entry that stays reachable does not bring back a host the
// sweep found silent; one that answers again does.
TEST(NeighbourWatchListener, AnEntryStillReachableDoesNotUndoASweepsGone) {
    FakeProbes probes;
    probes.Answering("10.0.0.3", "00:1A:2B:00:00:03").answersArp = true;
    struct Recorder final : WatchObserver {
        void OnWatchEvent(const WatchEvent& event) override {
            words.push_back(std::string(WatchEventWord(event.kind)) + " " +
                            WatchSourceWord(event.host.source));
        }
        std::vector<std::string> words;
    } observer;
    WatchTime now{};
    WatchTable watchTable({*ParseLocalNetwork("10.0.0.1/24")}, "02:3a:7d");
    WatchSession session(watchTable, observer, [&] { return now; });
    const WatchRequest request{"10.0.0.1", "10.0.0.6"};
    const NeighbourRow printer{"10.0.0.3", "00:1A:2B:00:00:03"};

    ASSERT_TRUE(session.Sweep(request, probes, {}));  // neu (Sweep)
    ScriptedTable table(
        {Table{{printer}}, Table{{printer}}, Table{std::vector<NeighbourRow>{}}, Table{{printer}}});
    NeighbourWatchListener listener = table.Listener();
    std::string problem;
    // The sweep between the first and the second read finds it silent.
    EXPECT_TRUE(listener.Listen(
        [&](const WatchSighting& sighting) {
            session.Heard(sighting);
            if (table.next == 1) {
                probes.Host("10.0.0.3") = {};
                ASSERT_TRUE(session.Sweep(request, probes, {}));  // weg
            }
        },
        table.stop.get_token(), problem));
    EXPECT_EQ(observer.words,
              (std::vector<std::string>{"neu Sweep", "weg Nachbartabelle", "neu Nachbartabelle"}));
}

}  // namespace
}  // namespace qamo
