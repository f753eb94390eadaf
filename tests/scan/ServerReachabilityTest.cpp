// The server reachability test: outcomes per service, the order of displays,
// probes and pauses, the intermediate display, the profile rule.
#include "scan/ServerReachability.h"
#include "support/FakeProbes.h"

#include <gtest/gtest.h>

#include <map>

namespace qamo {
namespace {

using Events = std::vector<std::string>;

// Spells the field for the event log. The switch has no default, so a compiler that warns about
// unhandled enumerators can point at a newly added field; until then it would log as "?".
const char* NameOf(ServerField field) {
    switch (field) {
    case ServerField::Varno:
        return "Varno";
    case ServerField::Ostrum:
        return "Ostrum";
    case ServerField::Download:
        return "Download";
    }
    return "?";
}

const char* NameOf(FieldColour colour) {
    switch (colour) {
    case FieldColour::Neutral:
        return "Neutral";
    case FieldColour::Free:
        return "Free";
    case FieldColour::Occupied:
        return "Occupied";
    case FieldColour::Device:
        return "Device";
    }
    return "?";
}

// What one field shows at a moment. The defaulted comparison covers text and colour together, so
// whole maps of fields can be compared in one expectation.
struct FieldState {
    std::string text;
    FieldColour colour = FieldColour::Neutral;
    bool operator==(const FieldState&) const = default;
};

// Plays the window: keeps each field's text and colour and logs every call.
class RecordingFields : public ServerTestObserver {
public:
    // Keeps a reference to the caller's log instead of one of its own, so that display calls can
    // be interleaved with probe calls and pauses. The log has to outlive this object.
    explicit RecordingFields(Events& events) : m_events(events) {}

    // Indexing the map creates the entry on first use, with empty text and Neutral, so colour and
    // text may arrive in either order.
    void SetFieldColour(ServerField field, FieldColour colour) override {
        fields[field].colour = colour;
        m_events.push_back(std::string("Colour ") + NameOf(field) + " " + NameOf(colour));
    }
    void SetFieldText(ServerField field, const std::string& text) override {
        fields[field].text = text;
        m_events.push_back(std::string("Text ") + NameOf(field) + " " + text);
    }
    // Repaints change no stored state and only appear in the log, which is where their order is
    // checked.
    void RepaintField(ServerField field) override {
        m_events.push_back(std::string("RepaintField ") + NameOf(field));
    }
    void RepaintWindow() override { m_events.push_back("RepaintWindow"); }

    std::map<ServerField, FieldState> fields;

private:
    Events& m_events;
};

class ServerReachabilityTest : public ::testing::Test {
protected:
    // The profiles must be filled before a test reads addresses from them. The callback writes
    // each probe call into the same log the fields use; a test that assigns its own onCall
    // replaces this logging.
    ServerReachabilityTest() {
        settings.InitServerSettings();
        probes.onCall = [this](const std::string& call) { events.push_back(call); };
    }

    // Runs the test against the fixture's fields and replaces the pause by a log entry, so no real
    // time passes and the requested length can still be checked.
    ServerTestOutcome Run(int selection) {
        return RunServerTest(settings, probes, selection, fields, [this](std::chrono::milliseconds ms) {
            events.push_back("Sleep " + std::to_string(ms.count()));
        });
    }

    ServerSettings settings;
    FakeProbes probes;
    Events events;
    RecordingFields fields{events};
};

TEST_F(ServerReachabilityTest, StepsDisplaysProbesAndPausesInOrder) {
    // Public: Varno answers and accepts; Ostrum answers, refuses 9547; Download
    // (same host as Ostrum) accepts 9554.
    probes.Host(settings.m_serverProfiles[0].varno.address) = {1, {}, {}, {"9553"}};
    // Hosts are scripted by address, so this one entry answers for both Ostrum and Download. Only
    // 9554 is open: Ostrum's connect to 9547 is refused while Download's succeeds on the same
    // machine.
    probes.Host(settings.m_serverProfiles[0].ostrum.address) = {1, {}, {}, {"9554"}};
    const std::string v = settings.m_serverProfiles[0].varno.address;
    const std::string o = settings.m_serverProfiles[0].ostrum.address;
    Run(0);

    // Varno alone gets displays between its echo answer and its connect: the plain label, a colour
    // and repaints. The other two go straight from the waiting text to their result. A 500 ms
    // pause follows the results of Varno and Ostrum, but none follows Download, the last one.
    const Events expected{
        "Colour Varno Neutral",
        "RepaintField Varno",
        "Colour Ostrum Neutral",
        "RepaintField Ostrum",
        "Colour Download Neutral",
        "RepaintField Download",
        "RepaintWindow",
        "Text Varno Test Varno offen",
        "Text Ostrum Test Ostrum offen",
        "Text Download Test Download offen",
        "RepaintWindow",
        "Colour Varno Device",
        "RepaintField Varno",
        "Ping " + v + " 1000",
        "Text Varno Varno",
        "Colour Varno Device",
        "RepaintField Varno",
        "RepaintWindow",
        "TestTcpPort " + v + " 9553",
        "Text Varno Varno Port 9553 IO",
        "Colour Varno Free",
        "RepaintField Varno",
        "RepaintWindow",
        "Sleep 500",
        "Ping " + o + " 1000",
        "TestTcpPort " + o + " 9547",
        "Text Ostrum Ostrum Port 9547 ERROR",
        "Colour Ostrum Device",
        "RepaintField Ostrum",
        "RepaintWindow",
        "Sleep 500",
        "Ping " + o + " 1000",
        "TestTcpPort " + o + " 9554",
        "Text Download Download Port 9554 IO",
        "Colour Download Free",
        "RepaintField Download",
        "RepaintWindow",
    };
    // The whole log is compared, so one additional, missing or swapped repaint fails the test.
    EXPECT_EQ(events, expected);
    EXPECT_TRUE(settings.m_serverTest.varnoReachable && settings.m_serverTest.varnoPortOpen);
    // A refused port does not take back reachability: the echo answer and the connect are kept as
    // separate flags.
    EXPECT_TRUE(settings.m_serverTest.ostrumReachable);
    EXPECT_FALSE(settings.m_serverTest.ostrumPortOpen);
}

// Runs each of the four outcomes for each of the three services, twelve runs in all, and checks
// the field, the returned outcome, the connect calls and the flags kept in the settings.
TEST_F(ServerReachabilityTest, OutcomeTablePerService) {
    // The two rows without an echo answer still script an open port. If a connect were tried it
    // would succeed and show IO, so the expected ERROR proves that it is skipped.
    struct Outcome {
        int ping;
        bool portOpen;
        const char* suffix;  // after the label
        FieldColour colour;
        bool reachable;
    } const outcomes[] = {
        {0, true, " ERROR", FieldColour::Occupied, false},  // no echo: no connect either
        {-1, true, " ERROR", FieldColour::Occupied, false},
        {1, false, " Port %s ERROR", FieldColour::Device, true},
        {1, true, " Port %s IO", FieldColour::Free, true},
    };
    const ServerField fieldsInOrder[] = {ServerField::Varno, ServerField::Ostrum, ServerField::Download};
    for (std::size_t service = 0; service < 3; ++service) {
        for (const Outcome& o : outcomes) {
            // Each round starts from fresh settings, because the previous one overwrote the
            // addresses and left its flags in m_serverTest. The profile reference below is taken
            // after this call.
            settings.InitServerSettings();
            // One host per service, so each outcome can be scripted alone.
            ServerProfile& profile = settings.m_serverProfiles[0];
            ServiceEndpoint* endpoints[] = {&profile.varno, &profile.ostrum, &profile.download};
            // Gives the endpoints addresses ending in 1, 2 and 3 and leaves their ports alone.
            // With the built-in addresses Ostrum and Download would share one scripted host.
            for (std::size_t i = 0; i < 3; ++i) endpoints[i]->address = "10.9.0." + std::to_string(i + 1);
            // A new set of probes per round, so the connect count further down covers this run
            // alone.
            FakeProbes scripted;
            ScriptedHost& host = scripted.Host(endpoints[service]->address);
            host.ping = o.ping;
            if (o.portOpen) host.openPorts = {endpoints[service]->port};
            RecordingFields shown{events};

            // Selection -1 falls back to profile 0, the one whose addresses were just changed.
            const ServerTestOutcome outcome =
                RunServerTest(settings, scripted, -1, shown, [](std::chrono::milliseconds) {});

            const ServiceTestOutcome& result = outcome.services[service];
            const std::string label = result.label;
            char suffix[64];
            // The suffix serves as the format string. Rows without %s ignore the port argument;
            // for Varno the last row becomes " Port 9553 IO".
            std::snprintf(suffix, sizeof suffix, o.suffix, endpoints[service]->port.c_str());
            const FieldState expected{label + suffix, o.colour};
            EXPECT_EQ(shown.fields[fieldsInOrder[service]], expected) << label << " " << o.ping;
            EXPECT_EQ(result.reachable, o.reachable);
            // One connect after an echo answer of 1, none after 0 or -1. Filtering by address
            // keeps the connects of the other two services out of the count.
            EXPECT_EQ(scripted.CallsStartingWith("TestTcpPort " + endpoints[service]->address).size(),
                      o.ping == 1 ? 1u : 0u)
                << label;
            // The kept flags are checked for Varno and Ostrum; Download's outcome is checked
            // through its field and the returned result.
            const ServerTestResult& kept = settings.m_serverTest;
            if (service == 0) {
                EXPECT_EQ(kept.varnoReachable, o.reachable);
                // The port flag needs both conditions: in the rows without an echo answer it must
                // stay false although the port is scripted open.
                EXPECT_EQ(kept.varnoPortOpen, o.reachable && o.portOpen);
            } else if (service == 1) {
                EXPECT_EQ(kept.ostrumReachable, o.reachable);
                EXPECT_EQ(kept.ostrumPortOpen, o.reachable && o.portOpen);
            }
        }
    }
}

TEST_F(ServerReachabilityTest, WhileVarnoConnectsTheOtherFieldsStillWait) {
    const std::string v = settings.m_serverProfiles[0].varno.address;
    probes.Host(v).ping = 1;
    std::map<ServerField, FieldState> duringPing, duringConnect;
    // Copies the fields from inside the probe call, which captures what the user sees while that
    // probe is running. After Run the intermediate state would already be overwritten by the
    // result.
    probes.onCall = [&](const std::string& call) {
        if (call == "Ping " + v + " 1000") duringPing = fields.fields;
        if (call == "TestTcpPort " + v + " 9553") duringConnect = fields.fields;
    };
    Run(0);

    // During the ping the field has its new colour but still the waiting text; the text shrinks to
    // the plain label once the echo answer is in.
    EXPECT_EQ(duringPing[ServerField::Varno], (FieldState{"Test Varno offen", FieldColour::Device}));
    const std::map<ServerField, FieldState> expected{
        {ServerField::Varno, {"Varno", FieldColour::Device}},
        {ServerField::Ostrum, {"Test Ostrum offen", FieldColour::Neutral}},
        {ServerField::Download, {"Test Download offen", FieldColour::Neutral}},
    };
    EXPECT_EQ(duringConnect, expected);
}

TEST_F(ServerReachabilityTest, ProfileRuleChoosesEndpoints) {
    // An echo answer is needed for a connect to be tried at all. The ports can stay closed, since
    // this test looks at which connects are attempted and not at how they end.
    for (auto& host : {"192.168.192.10", "192.168.192.20", "203.0.113.10", "203.0.113.20"})
        probes.Host(host).ping = 1;
    const ServerProfile& priv = settings.m_serverProfiles[1];
    Run(1);
    EXPECT_EQ(
        probes.CallsStartingWith("TestTcpPort"),
        (Events{"TestTcpPort " + priv.varno.address + " 9548", "TestTcpPort " + priv.ostrum.address + " 9547",
                "TestTcpPort " + priv.download.address + " 9554"}));

    // Drops the calls of the first run, so that the next list holds those of the fallback run
    // alone.
    probes.ClearCalls();
    const ServerProfile& pub = settings.m_serverProfiles[0];
    Run(-1);
    // Ostrum and Download share a host in this profile, yet it is pinged twice: echo requests go
    // out per service, not per address.
    EXPECT_EQ(probes.CallsStartingWith("Ping"),
              (Events{"Ping " + pub.varno.address + " 1000", "Ping " + pub.ostrum.address + " 1000",
                      "Ping " + pub.download.address + " 1000"}));
}

TEST_F(ServerReachabilityTest, ASecondTestClearsTheFirstOutcomeBeforeProbing) {
    const ServerProfile& pub = settings.m_serverProfiles[0];
    probes.Host(pub.varno.address) = {1, {}, {}, {"9553"}};
    // Both ports are open on the shared host, as AllIo holds only when Ostrum and Download succeed
    // along with Varno.
    probes.Host(pub.ostrum.address) = {1, {}, {}, {"9547", "9554"}};
    EXPECT_TRUE(Run(0).AllIo());
    const ServerTestResult allTrue{true, true, true, true};
    // std::tie compares the four flags as one tuple. It binds to lvalues, which is why allTrue is
    // a named object.
    EXPECT_EQ(std::tie(settings.m_serverTest.varnoReachable, settings.m_serverTest.varnoPortOpen,
                       settings.m_serverTest.ostrumReachable, settings.m_serverTest.ostrumPortOpen),
              std::tie(allTrue.varnoReachable, allTrue.varnoPortOpen, allTrue.ostrumReachable,
                       allTrue.ostrumPortOpen));

    probes.Host(pub.varno.address).ping = 0;
    probes.Host(pub.ostrum.address).ping = 0;
    // Starts as false, so the test also fails if the callback never sees a ping to Varno.
    bool clearedBeforeFirstProbe = false;
    probes.onCall = [&](const std::string& call) {
        // rfind with position 0 can match only at the start of the string, which makes it a prefix
        // test.
        if (call.rfind("Ping " + pub.varno.address, 0) == 0) {
            const ServerTestResult& r = settings.m_serverTest;
            clearedBeforeFirstProbe =
                !r.varnoReachable && !r.varnoPortOpen && !r.ostrumReachable && !r.ostrumPortOpen;
        }
    };
    const ServerTestOutcome second = Run(0);
    EXPECT_TRUE(clearedBeforeFirstProbe);
    EXPECT_FALSE(settings.m_serverTest.varnoReachable || settings.m_serverTest.varnoPortOpen ||
                 settings.m_serverTest.ostrumReachable || settings.m_serverTest.ostrumPortOpen);
    EXPECT_FALSE(second.AllIo());
    // One line per service in test order, each ended by a newline, the last one included.
    EXPECT_EQ(second.Summary(), "Varno ERROR\nOstrum ERROR\nDownload ERROR\n");
}

// Free, Occupied and Device have the same RGB values here as the result list's row colours;
// Neutral is the grey of a field still waiting.
TEST(ServerFieldColours, PaletteColours) {
    const Palette palette;
    EXPECT_EQ(ColourFor(FieldColour::Neutral, palette), MakeRgb(240, 240, 240));
    EXPECT_EQ(ColourFor(FieldColour::Free, palette), MakeRgb(220, 255, 220));
    EXPECT_EQ(ColourFor(FieldColour::Occupied, palette), MakeRgb(255, 220, 220));
    EXPECT_EQ(ColourFor(FieldColour::Device, palette), MakeRgb(255, 255, 220));
}

}  // namespace
}  // namespace qamo
