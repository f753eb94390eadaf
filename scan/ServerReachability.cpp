/*
 * Runs the server test as one blocking sequence on the calling thread. RunServerTest clears the
 * stored result, resets the three fields, then puts Varno, Ostrum and Download through TestService
 * one after the other. Each step sends one echo request, tries the port only after a reply, and
 * pushes text and colour to the observer before it returns. The Varno and Ostrum flags also go
 * straight into the settings as they become known, while the returned outcome holds all three
 * services.
 */
#include "scan/ServerReachability.h"

#include <thread>

namespace qamo {

namespace {

constexpr std::uint32_t kEchoTimeoutMs = 1000;
constexpr std::chrono::milliseconds kPauseAfterService{500};

constexpr std::array<ServerField, 3> kFields = {ServerField::Varno, ServerField::Ostrum,
                                                ServerField::Download};

// reachableField and portField may be null, as for Download, whose outcome is not kept in the
// settings. They are written only on success of the echo step, so the caller must have cleared
// them beforehand.
ServiceTestOutcome TestService(const std::string& label, ServerField field, const ServiceEndpoint& endpoint,
                               Probes& probes, ServerTestObserver& observer, bool* reachableField,
                               bool* portField) {
    ServiceTestOutcome outcome;
    outcome.label = label;
    // Only 1 counts as a reply; the -1 that StoppableProbes returns after a stop ends up in the
    // "ERROR" branch like a silent server.
    if (probes.Ping(endpoint.address, kEchoTimeoutMs) == 1) {
        outcome.reachable = true;
        if (reachableField) *reachableField = true;
        if (field == ServerField::Varno) {
            // Only Varno shows that its connection attempt is running.
            observer.SetFieldText(field, label);
            observer.SetFieldColour(field, FieldColour::Device);
            observer.RepaintField(field);
            observer.RepaintWindow();
        }
        outcome.portOpen = probes.TestTcpPort(endpoint.address, endpoint.port);
        if (portField) *portField = outcome.portOpen;
        // Three end states: no echo gives Occupied, echo without port gives Device, echo with port
        // gives Free.
        outcome.colour = outcome.portOpen ? FieldColour::Free : FieldColour::Device;
    } else {
        outcome.colour = FieldColour::Occupied;
    }
    outcome.text = ServerFieldText(label, outcome.reachable, outcome.portOpen, endpoint.port);

    observer.SetFieldText(field, outcome.text);
    observer.SetFieldColour(field, outcome.colour);
    observer.RepaintField(field);
    observer.RepaintWindow();
    return outcome;
}

// An empty std::function throws when called, hence the test before use.
void Pause(const SleepFunction& sleep) {
    if (sleep)
        sleep(kPauseAfterService);
    else
        std::this_thread::sleep_for(kPauseAfterService);
}

}  // namespace

Colorref ColourFor(FieldColour colour, const Palette& palette) {
    switch (colour) {
    case FieldColour::Neutral:
        return palette.ColourNeutral;
    case FieldColour::Free:
        return palette.ColourFree;
    case FieldColour::Occupied:
        return palette.ColourOccupied;
    case FieldColour::Device:
        return palette.ColourDevice;
    }
    // Reached only by a value outside the enumerators.
    return palette.ColourNeutral;
}

// Download counts here too, although m_serverTest has no flags for it.
bool ServerTestOutcome::AllIo() const {
    for (const ServiceTestOutcome& service : services)
        if (!service.reachable || !service.portOpen) return false;
    return true;
}

std::string ServerTestOutcome::Summary() const {
    std::string text;
    for (const ServiceTestOutcome& service : services) {
        text += service.text;
        text += '\n';
    }
    return text;
}

// portOpen is ignored when reachable is false, so the port number appears only in texts of
// services that answered the echo.
std::string ServerFieldText(const std::string& label, bool reachable, bool portOpen,
                            const std::string& port) {
    if (!reachable) return label + " ERROR";
    return label + " Port " + port + (portOpen ? " IO" : " ERROR");
}

ServerTestOutcome RunServerTest(ServerSettings& settings, Probes& probes, int profileSelection,
                                ServerTestObserver& observer, const SleepFunction& sleep) {
    // Needed before the first step: TestService leaves the flags untouched for a silent server,
    // and an earlier run's true would otherwise survive.
    settings.m_serverTest = {};
    // A copy, so the run keeps its endpoints even if the settings' profiles are replaced
    // meanwhile. Throws when the profiles were never filled.
    const ServerProfile profile = settings.ProfileForSelection(profileSelection);

    for (ServerField field : kFields) {
        observer.SetFieldColour(field, FieldColour::Neutral);
        observer.RepaintField(field);
    }
    observer.RepaintWindow();

    observer.SetFieldText(ServerField::Varno, "Test Varno offen");
    observer.SetFieldText(ServerField::Ostrum, "Test Ostrum offen");
    observer.SetFieldText(ServerField::Download, "Test Download offen");
    observer.RepaintWindow();

    observer.SetFieldColour(ServerField::Varno, FieldColour::Device);
    observer.RepaintField(ServerField::Varno);

    ServerTestResult& result = settings.m_serverTest;
    ServerTestOutcome outcome;
    outcome.services[0] = TestService("Varno", ServerField::Varno, profile.varno, probes, observer,
                                      &result.varnoReachable, &result.varnoPortOpen);
    // Pauses lie between services only: two per run, none after Download.
    Pause(sleep);
    outcome.services[1] = TestService("Ostrum", ServerField::Ostrum, profile.ostrum, probes, observer,
                                      &result.ostrumReachable, &result.ostrumPortOpen);
    Pause(sleep);
    outcome.services[2] =
        TestService("Download", ServerField::Download, profile.download, probes, observer, nullptr, nullptr);
    return outcome;
}

}  // namespace qamo
