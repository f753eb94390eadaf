// qamo-ip watch: sweeps the range again every interval and listens for what
// devices announce, printing one line (or one JSON object) per event until
// Ctrl-C, which ends the watch normally (exit status 0).
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "scan/AddressText.h"
#include "scan/LocalAddressTable.h"
#include "scan/MacVendors.h"
#include "scan/ServerSettings.h"
#include "scan/ToolState.h"
#include "scan/WatchText.h"

#include <map>

namespace qamo {

namespace {

// Writes events to standard output and everything else to standard error, so that redirected
// output holds event lines only.
class PrintingWatchObserver final : public WatchObserver {
public:
    PrintingWatchObserver(CliEnvironment& environment, bool json, std::vector<LocalNetwork> networks)
        : m_environment(environment), m_json(json), m_networks(std::move(networks)) {}

    void OnWatchEvent(const WatchEvent& event) override {
        const std::string vendor = MacVendorText(event.host.mac);
        // Flushed per event, because a watch can run for hours and a reader behind a pipe would
        // otherwise see the lines late.
        m_environment.out << (m_json ? WatchEventJson(event, vendor) : WatchEventLine(event, vendor)) << '\n'
                          << std::flush;
        // The plain sentence for a device the PC cannot reach yet, once per
        // address it announces.
        if (event.host.outside && event.kind != WatchEventKind::Gone &&
            event.host.ip != m_lastOutside[event.host.mac]) {
            // The lookup in the condition creates an empty entry for a new MAC, so its first
            // address counts as changed. Only the latest address is kept: a device going from A to
            // B and back to A is reported three times.
            m_lastOutside[event.host.mac] = event.host.ip;
            m_environment.err << "qamo-ip: " << OutsideNetworkStatusText(event.host, m_networks) << '\n'
                              << std::flush;
        }
    }
    void OnWatchStatus(const std::string& text) override {
        m_environment.err << "qamo-ip: " << text << '\n' << std::flush;
    }

private:
    // A reference, so the environment must outlive the observer.
    CliEnvironment& m_environment;
    bool m_json;
    std::vector<LocalNetwork> m_networks;
    // Last reported outside address by MAC address.
    std::map<std::string, std::string> m_lastOutside;
};

std::vector<LocalNetwork> OwnNetworks(CliEnvironment& environment, const LocalAddressTable& table) {
    // A source set in the environment takes precedence over the networks derived from the address
    // table.
    if (environment.localNetworks) return environment.localNetworks();
    return NetworksAround(table);
}

// What the start line says the listener adds between the sweeps.
const char* ListenerText(const WatchListener* listener) {
    // Three cases: no listener adds nothing, one that hears announcements names them, and any
    // other is described as reading the neighbour table.
    if (!listener) return "";
    return listener->HearsAnnouncements() ? " und höre mit (ARP, DHCP)"
                                          : ", dazwischen jede Sekunde die Nachbartabelle dieses PCs";
}

}  // namespace

int RunWatchCommand(const ParsedCommand& command, CliEnvironment& environment) {
    LocalAddressTable table;
    // Built first, since the default range, the listener's address and the fallback for the own
    // networks are all taken from it.
    BuildLocalAddressTable(environment.probes, table);
    WatchRequest request;
    request.passive = command.passive;
    request.interval = std::chrono::seconds(command.intervalSeconds);
    ServerSettings settings;
    settings.InitServerSettings();
    request.servicePort = settings.m_deviceServicePort;
    // A passive watch sends nothing, so it needs neither a range nor the echo privilege and skips
    // both checks.
    if (!command.passive) {
        request.first = command.first;
        request.last = command.last;
        // The empty test must come first, because front() on an empty table is undefined. A
        // derived range replaces the first and last address copied above.
        if (command.rangeFromThisPc &&
            (table.empty() || !DeriveScanRange(table.front().ip, request.first, request.last))) {
            environment.err << "qamo-ip: Keine IPv4-Adresse auf diesem PC gefunden; "
                               "bitte einen Bereich angeben (z. B. 192.168.1.0/24).\n";
            return kExitFailed;
        }
        // Checked before the listener is made and the start line is printed, so a refused watch
        // leaves only the refusal on standard error.
        if (environment.echoSocketMode() == EchoSocketMode::None) {
            environment.err << NoEchoPrivilegeText(environment.probeHelperPath);
            return kExitNoEchoPrivilege;
        }
    }
    std::unique_ptr<WatchListener> listener;
    if (environment.makeWatchListener) {
        // Prefers the start of the range given on the command line, then this PC's first address;
        // with neither, the factory gets an empty string.
        const std::string nearAddress =
            !command.first.empty() ? command.first : (table.empty() ? std::string() : table.front().ip);
        listener = environment.makeWatchListener(nearAddress);
    }
    // Having a listener is not enough: one that only reads the neighbour table hears no
    // announcements, so it cannot carry a watch without sweeps. The null test guards the call
    // after it.
    if (command.passive && (!listener || !listener->HearsAnnouncements())) {
        environment.err << "qamo-ip: Auf diesem System kann qamo-ip nicht mithören (ARP, DHCP); "
                           "--passive ist daher nicht möglich. Ohne --passive werden die Sweeps gezeigt.\n";
        return kExitFailed;
    }

    const std::vector<LocalNetwork> networks = OwnNetworks(environment, table);
    WatchTable watchTable(networks, settings.m_deviceMacPrefix);
    // Only Json selects objects; every other format gives the plain event lines.
    PrintingWatchObserver observer(environment, command.format == OutputFormat::Json, networks);
    // The clock and the wait below can be replaced through the environment; unset ones fall back
    // to the system clock and to SleepUnlessStopped.
    const auto clock =
        environment.watchClock ? environment.watchClock : [] { return std::chrono::system_clock::now(); };
    // Declared after the table, the observer and the clock, so it is destroyed before them.
    WatchSession session(watchTable, observer, clock);
    if (command.passive)
        environment.err << "qamo-ip: Höre mit (ARP, DHCP), sende nichts; Ende mit Strg-C.\n";
    else
        environment.err << "qamo-ip: Beobachte " << request.first << " bis " << request.last << " alle "
                        << command.intervalSeconds << " s" << ListenerText(listener.get())
                        << "; Ende mit Strg-C.\n";
    environment.err << std::flush;
    // Set before the session starts, so that it already holds for the first sweep. 0 leaves the
    // sweeper's rate alone.
    if (command.arpRate != 0) environment.probes.EchoSweeper().SetArpRate(command.arpRate);
    session.Run(request, environment.probes, listener.get(),
                environment.watchWait ? environment.watchWait : WatchWait(SleepUnlessStopped),
                environment.stop);
    // Ctrl-C is how a watch ends: the events are out already.
    environment.out.flush();
    // Stream errors stick, so this one test after the final flush also finds a write that failed
    // in the middle of the watch.
    if (!environment.out) {
        environment.err << "qamo-ip: Fehler: Die Ausgabe konnte nicht geschrieben werden.\n";
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace qamo
