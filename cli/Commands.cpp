/*
 * Carries out one parsed command against a CliEnvironment and turns what happened into an exit
 * status. RunCommand chooses the runner; results go to environment.out, messages to
 * environment.err, and a std::exception out of a runner becomes one error line and kExitFailed.
 * The server test and the searches follow one order: check that echo requests can be sent, probe
 * through a StoppableProbes tied to environment.stop, finish the observer, look for a stop
 * request, and format and print after that. The address list needs no echo requests and skips
 * those steps.
 */
#include "cli/Commands.h"

#include "cli/ConsoleObserver.h"
#include "cli/ExitStatus.h"
#include "cli/ReportOutput.h"
#include "cli/TerminalTable.h"
#include "net/EchoSweep.h"
#include "net/Ipv4Address.h"
#include "platform/OutputFile.h"
#include "present/SavedResult.h"
#include "present/SearchSteps.h"
#include "scan/AddressRange.h"
#include "scan/AddressText.h"
#include "scan/EchoTally.h"
#include "scan/LocalAddressTable.h"
#include "scan/OutsideText.h"
#include "scan/StatusTexts.h"
#include "scan/StoppableProbes.h"
#include "scan/ToolState.h"

#include <algorithm>
#include <filesystem>

namespace qamo {

namespace {

// A precondition of the server test and the searches. On false the reason is already on standard
// error, so the caller just returns kExitNoEchoPrivilege.
bool MayEcho(CliEnvironment& environment) {
    if (environment.echoSocketMode() != EchoSocketMode::None) return true;
    environment.err << NoEchoPrivilegeText(environment.probeHelperPath);
    return false;
}

// Both callers finish their observer first, so the progress display is closed before this message.
// stopStatus may be unset; the status is then kExitInterrupted.
int Interrupted(CliEnvironment& environment) {
    environment.err << "qamo-ip: Abgebrochen.\n";
    return environment.stopStatus ? environment.stopStatus() : kExitInterrupted;
}

// The path of a UTF-8 file name as typed (on Windows a std::string path
// would be read in the ANSI code page).
std::filesystem::path PathFromUtf8(const std::string& text) {
    // Copies the bytes unchanged into char8_t, which std::filesystem::path reads as UTF-8 on every
    // platform.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// False, with a message on standard error, when what was printed on standard
// output did not get there (a full disk, a closed or broken output).
bool OutputDelivered(CliEnvironment& environment) {
    // Buffered text can fail as late as the moment it is written out, so the stream state says
    // little before the flush. Without it a full disk could go unnoticed until after the exit
    // status was chosen.
    environment.out.flush();
    if (environment.out) return true;
    environment.err
        << "qamo-ip: Fehler: Die Ausgabe konnte nicht geschrieben werden; das Ergebnis ist verloren.\n";
    return false;
}

// The clock is optional; with none set, the local time is used.
ProtocolTime Now(const CliEnvironment& environment) {
    return environment.clock ? environment.clock() : LocalProtocolTime();
}

// An empty table is an error here, and the check also protects the front() calls further down.
// Table, report formats and protocol each end in OutputDelivered, so text that did not get out
// gives kExitFailed.
int RunAddresses(const ParsedCommand& command, CliEnvironment& environment) {
    LocalAddressTable table;
    BuildLocalAddressTable(environment.probes, table);
    if (table.empty()) {
        environment.err << "qamo-ip: Keine IPv4-Adresse auf diesem PC gefunden.\n";
        return kExitFailed;
    }
    if (command.format == OutputFormat::Table) {
        environment.out << AddressesTable(table, SystemMacVendors());
        return OutputDelivered(environment) ? kExitOk : kExitFailed;
    }
    // What is left besides Table and Protocol are the document formats, which go through a
    // RunReport. The first record stands for this PC in its header fields, while localAddresses
    // carries the whole table.
    if (command.format != OutputFormat::Protocol) {
        RunReport report;
        report.kind = ReportKind::Addresses;
        report.time = Now(environment);
        report.pcAddress = table.front().ip;
        report.hostName = table.front().hostName;
        report.localAddresses = table;
        environment.out << FormattedReport(report, command.format);
        return OutputDelivered(environment) ? kExitOk : kExitFailed;
    }
    for (const LocalAddressRecord& record : table)
        environment.out << record.ip << '\t' << TerminalText(record.mac) << '\t'
                        << TerminalText(record.hostName) << '\n';
    return OutputDelivered(environment) ? kExitOk : kExitFailed;
}

// The exit status tells how the test went, not just that it ran: a complete, delivered summary
// still ends in kExitFailed when outcome.AllIo() is false.
int RunServers(const ParsedCommand& command, CliEnvironment& environment) {
    if (!MayEcho(environment)) return kExitNoEchoPrivilege;
    ServerSettings settings;
    settings.InitServerSettings();
    StoppableProbes probes(environment.probes, environment.stop);
    ConsoleServerTestObserver observer(environment.err, environment.showProgress);
    const SleepFunction sleep = environment.sleep ? environment.sleep : StoppableSleep(environment.stop);
    const ServerTestOutcome outcome =
        RunServerTest(settings, probes, command.profileSelection, observer, sleep);
    observer.Finish();
    // Checked before any output, because after a stop the outcome may cover just a part of the
    // test.
    if (environment.stop.stop_requested()) return Interrupted(environment);
    // The three result lines are a table already.
    if (command.format != OutputFormat::Protocol && command.format != OutputFormat::Table) {
        RunReport report;
        report.kind = ReportKind::Servers;
        report.time = Now(environment);
        LocalAddressTable table;
        BuildLocalAddressTable(environment.probes, table);
        // Here an empty table is no error: the server test has its result, and the report merely
        // goes without a PC address.
        if (!table.empty()) report.pcAddress = table.front().ip;
        report.serverTest = ReportServerTest{settings.ProfileForSelection(command.profileSelection), outcome};
        environment.out << FormattedReport(report, command.format);
    } else {
        environment.out << outcome.Summary();
    }
    if (!OutputDelivered(environment)) return kExitFailed;
    return outcome.AllIo() ? kExitOk : kExitFailed;
}

// The most addresses a free search from base can probe: 253, or 254 from a
// base ending in .0 or .255.
std::size_t FreeSearchCandidates(const std::string& base) {
    const auto address = Ipv4Address::Parse(base);
    // An unreadable base gives 0 candidates, not an error.
    if (!address) return 0;
    const int own = address->ToBytes()[3];
    return (own == 0 || own == 255) ? 254 : 253;
}

// Where an address stands in the search: in the range from first to last,
// or in the free search's walk from base; 0 for any other address.
AddressNumber SearchAddressNumber(const SearchRequest& search) {
    const bool range = search.kind == SearchRequest::Kind::Range;
    // A free search has one address, read here as both ends, so the checks below serve both kinds.
    // If an end cannot be read or has an octet out of range, the caller gets an empty function.
    const auto first = Ipv4Address::ParseLax(range ? search.first : search.base);
    const auto last = Ipv4Address::ParseLax(range ? search.last : search.base);
    if (!first || !last || !OctetsInRange(*first) || !OctetsInRange(*last)) return {};
    const Octets from = *first;
    const Octets to = *last;
    // Captures by value, since the returned function lives on after these locals and is used by
    // the observer during the search.
    return [range, from, to](const std::string& address) -> std::size_t {
        const auto parsed = Ipv4Address::Parse(address);
        if (!parsed) return 0;
        const auto& o = parsed->ToBytes();
        if (range) {
            const std::uint32_t at = CombineOctets(o[0], o[1], o[2], o[3]);
            const std::uint32_t start = CombineOctets(from[0], from[1], from[2], from[3]);
            const std::uint32_t end = CombineOctets(to[0], to[1], to[2], to[3]);
            // An unusable address inside the range must give 0 too; counted, it would share the
            // number of the usable address before it.
            if (at < start || at > end || !IsUsableAddress(at)) return 0;
            return static_cast<std::size_t>(CountUsableAddresses(start, at));
        }
        // The free search stays in the /24 of its base, so the first three octets must match
        // before the last one is looked up.
        if (o[0] != from[0] || o[1] != from[1] || o[2] != from[2]) return 0;
        const std::vector<int> walk = FreeSearchWalk(from[3]);
        const auto found = std::find(walk.begin(), walk.end(), static_cast<int>(o[3]));
        // The index is raised by one because 0 means "not in the search": the first address of the
        // walk is number 1.
        return found == walk.end() ? 0 : static_cast<std::size_t>(found - walk.begin()) + 1;
    };
}

// The run for the table, CSV and JSON formats: the records that pass --show.
// The base address only when it was given.
RunReport SearchReport(const ParsedCommand& command, const SearchRequest& search, const ToolState& state,
                       const ProtocolRequest& request) {
    RunReport report = SearchRunReport(state, search, request);
    // request.pcAddress may hold this PC's own address as a fallback, so the base is taken from
    // the command, where it is empty unless --base was given.
    report.base = command.base;
    return report;
}

// One line per change after the result. A CSV or JSON document on standard
// output stays one document: JSON carries the changes itself, and for CSV
// the lines go to standard error.
void PrintChanges(const ParsedCommand& command, const std::vector<HostChange>& changes,
                  CliEnvironment& environment) {
    if (changes.empty()) return;
    // With --output the document is in the file and standard output is free, so the changes are
    // printed there for every format, JSON included.
    const bool documentOnOut = !command.outputPath;
    if (documentOnOut && command.format == OutputFormat::Json) return;
    std::ostream& stream =
        documentOnOut && command.format == OutputFormat::Csv ? environment.err : environment.out;
    // The blank line sets the changes apart from the protocol or table just printed on the same
    // stream.
    if (documentOnOut && (command.format == OutputFormat::Protocol || command.format == OutputFormat::Table))
        stream << '\n';
    for (const HostChange& change : changes) stream << HostChangeLine(change) << '\n';
}

// Lines on standard error about what the result holds beside its rows:
// hosts that answer ARP but not ping, addresses answered by two MACs, and
// answers that came only to a later try.
void PrintSearchNotes(const ParsedCommand& command, const ToolState& state, CliEnvironment& environment) {
    for (const HostRecord& host : state.m_hosts) {
        // The arpOnly flag alone is not enough: a host that is also marked reachable gets no such
        // line. A host with a second MAC can get both this note and the next.
        if (host.arpOnly && !host.Has(HOST_REACHABLE))
            environment.err
                << "qamo-ip: " << host.ip
                << (command.command == CliCommand::Free
                        ? " antwortet auf ARP, nicht auf Ping: dort ist ein Gerät, das Echo-Anfragen "
                          "verwirft; nicht als frei gezählt.\n"
                        : " antwortet auf ARP, nicht auf Ping: dort ist ein Gerät, das Echo-Anfragen "
                          "verwirft.\n");
        if (!host.conflictMac.empty())
            environment.err << "qamo-ip: " << host.ip << ": "
                            << TerminalText(ConflictText(host.mac, host.conflictMac)) << ".\n";
    }
    if (state.m_sweepLoss) {
        const std::string loss = LossText(*state.m_sweepLoss);
        if (!loss.empty()) environment.err << "qamo-ip: Antworten gingen verloren: " << loss << ".\n";
    }
}

// Runs scan and free from the first check to the exit status. Bad input and a missing echo
// privilege end the run before the search starts. A scan must arrive with first, last and
// rangeSize filled in; RunCommand sees to that when no range was typed.
int RunSearch(const ParsedCommand& command, CliEnvironment& environment) {
    if (command.outputPath) {
        // The file is written at the very end, so an unusable target is reported now and not after
        // a long search.
        const std::string problem = OutputTargetProblem(PathFromUtf8(*command.outputPath));
        if (!problem.empty()) {
            environment.err << "qamo-ip: Ausgabedatei " << *command.outputPath << ": " << problem << "\n";
            return kExitBadInput;
        }
    }
    // The earlier result is checked before anything is sent.
    std::optional<ScanFile> earlier;
    if (command.comparePath) {
        std::string problem;
        earlier =
            LoadComparisonFile(*command.comparePath, command.first, command.last, problem, environment.stop);
        if (!earlier) {
            environment.err << "qamo-ip: " << problem << "\n";
            return kExitBadInput;
        }
    }
    if (!MayEcho(environment)) return kExitNoEchoPrivilege;

    ToolState state;
    state.m_settings.InitServerSettings();
    BuildLocalAddressTable(environment.probes, state.m_localAddresses);
    const std::string firstOwnAddress =
        state.m_localAddresses.empty() ? std::string() : state.m_localAddresses.front().ip;

    ProtocolRequest request;
    request.filter = command.filter;
    request.profileSelection = -1;

    StoppableProbes probes(environment.probes, environment.stop);
    // A rate of 0 means none was given, and the sweeper keeps its default.
    if (command.arpRate != 0) probes.EchoSweeper().SetArpRate(command.arpRate);
    SearchRequest search;
    search.options = command.options;
    std::size_t candidates = command.rangeSize;
    if (command.command == CliCommand::Scan) {
        search.kind = SearchRequest::Kind::Range;
        search.first = command.first;
        search.last = command.last;
        request.pcAddress = firstOwnAddress;
    } else {
        search.kind = SearchRequest::Kind::Free;
        request.pcAddress = command.base ? *command.base : firstOwnAddress;
        // Empty when there is neither --base nor an own address. A scan does not fail here,
        // because its range does not depend on this PC's address.
        if (request.pcAddress.empty()) {
            environment.err << "qamo-ip: Keine IPv4-Adresse auf diesem PC gefunden; "
                               "bitte die Basisadresse mit --base angeben.\n";
            return kExitFailed;
        }
        search.base = request.pcAddress;
        search.count = command.countText;
        candidates = FreeSearchCandidates(request.pcAddress);
    }
    // The link of the interface the search goes out on, before and after.
    const std::string linkAddress = command.command == CliCommand::Scan ? command.first : request.pcAddress;
    ConsoleScanObserver observer(environment.err, environment.showProgress, candidates,
                                 SearchAddressNumber(search));
    // Set from inside the lambda while RunWithLinkCheck runs it, and read after the stop and
    // failure checks below.
    bool nothingSent = false;
    const SearchVerdict verdict = RunWithLinkCheck(environment.probes, linkAddress, environment.stop, [&] {
        nothingSent = RunSearch(state, probes, search, observer, environment.stop).nothingSent;
    });
    observer.Finish();
    // A stopped run prints nothing: the command asked for the whole range or
    // count, and a script would take a part for all of it.
    if (environment.stop.stop_requested()) return Interrupted(environment);
    // A failure discards the result, unlike verdict.linkLost, which is reported further down after
    // the result is out.
    if (!verdict.failure.empty()) {
        environment.err << "qamo-ip: " << verdict.failure << "\n";
        return kExitFailed;
    }
    // Without one request sent, every address would look free.
    if (nothingSent) {
        environment.err << "qamo-ip: " << NoEchoSentText() << "; es wird kein Ergebnis ausgegeben.\n";
        return kExitFailed;
    }

    request.time = Now(environment);
    std::vector<HostChange> changes;
    // Without --compare the list stays empty, so PrintChanges prints nothing and the run cannot
    // end in kExitChanged.
    if (earlier) changes = CompareScans(*earlier, state.m_hosts, command.options);

    std::string document;  // the result in the chosen format
    if (command.format == OutputFormat::Protocol) {
        document = command.outputPath ? ProtocolFileBytes(state, request) : ProtocolText(state, request);
    } else if (command.format == OutputFormat::Table) {
        document =
            SearchTable(SearchReport(command, search, state, request), state.m_hosts, SystemMacVendors());
    } else {
        RunReport report = SearchReport(command, search, state, request);
        // Set even when nothing changed, so the report can show that a comparison was made.
        if (earlier) report.comparison = RunReport::Comparison{*command.comparePath, earlier->time, changes};
        document = FormattedReport(report, command.format);
    }
    if (command.outputPath) {
        std::string error;
        // Owns nothing until a fileLock is present. It then holds the mutex to the end of this
        // block, so the write is covered and the messages below are not.
        std::unique_lock<std::mutex> writing;
        if (environment.fileLock) writing = std::unique_lock(*environment.fileLock);
        if (!WriteOutputFile(PathFromUtf8(*command.outputPath), document, error)) {
            environment.err << "qamo-ip: Ausgabedatei " << *command.outputPath
                            << " konnte nicht geschrieben werden: " << error << "\n";
            return kExitFailed;
        }
    } else {
        environment.out << document;
    }
    PrintChanges(command, changes, environment);
    PrintSearchNotes(command, state, environment);
    // Needed with --output too, since the change lines may have gone to standard output.
    if (!OutputDelivered(environment)) return kExitFailed;
    const auto unknown = static_cast<std::size_t>(std::count_if(
        state.m_hosts.begin(), state.m_hosts.end(), [](const HostRecord& host) { return host.unknown; }));
    // The larger of the two counts, not their sum, so that an address found in both lists is not
    // counted twice: 3 unknown hosts and 5 unsent addresses give 5.
    const std::size_t notAsked = std::max(unknown, state.m_unsentAddresses.size());
    if (notAsked > 0) {
        // Neither access can miss: unknown > 0 means find_if has a match, and with unknown at 0
        // the unsent list must be the one that made notAsked positive.
        const std::string first = unknown > 0
                                      ? std::find_if(state.m_hosts.begin(), state.m_hosts.end(),
                                                     [](const HostRecord& host) { return host.unknown; })
                                            ->ip
                                      : state.m_unsentAddresses.front();
        environment.err
            << "qamo-ip: " << notAsked << (notAsked == 1 ? " Adresse konnte" : " Adressen konnten")
            << " nicht gefragt werden (die Anfrage hat diesen PC nicht verlassen), ihr Ergebnis ist "
               "unbekannt (zuerst "
            << first
            << "). Ist die Nachbartabelle (ARP) voll, belegen andere Netzwerke/Container auf diesem "
               "PC sie; später erneut versuchen oder net.ipv4.neigh.default.gc_thresh3 erhöhen.\n";
    }
    // The result is already out at this point; only the status is still open. A lost link outranks
    // unasked addresses, and these outrank changes: two changes and one unasked address end in
    // kExitUnknown.
    if (!verdict.linkLost.empty()) {
        environment.err << "qamo-ip: " << verdict.linkLost << "\n";
        return kExitFailed;
    }
    if (notAsked > 0) return kExitUnknown;
    return changes.empty() ? kExitOk : kExitChanged;
}

// A scan without a range takes the /24 of this PC's first address, as the
// window fills its range fields.
bool TakeThisPcRange(ParsedCommand& command, CliEnvironment& environment) {
    LocalAddressTable table;
    BuildLocalAddressTable(environment.probes, table);
    // The order matters: front() may be called only once the table is known not to be empty.
    // DeriveScanRange writes first and last into the command.
    if (table.empty() || !DeriveScanRange(table.front().ip, command.first, command.last)) {
        environment.err << "qamo-ip: Keine IPv4-Adresse auf diesem PC gefunden; "
                           "bitte einen Bereich angeben (z. B. 192.168.1.0/24).\n";
        return false;
    }
    // The usable addresses of a /24: 256 less .0 and .255. RunSearch hands this to the observer as
    // the number of candidates.
    command.rangeSize = 254;
    command.rangeFromThisPc = false;
    return true;
}

}  // namespace

// An echoPath callback takes precedence; without one, the path follows from the socket mode of
// this process.
EchoPath CurrentEchoPath(CliEnvironment& environment) {
    if (environment.echoPath) return environment.echoPath();
    switch (environment.echoSocketMode()) {
    case EchoSocketMode::Datagram:
        return EchoPath::OwnDatagram;
    case EchoSocketMode::Raw:
        return EchoPath::OwnRaw;
    case EchoSocketMode::IpHelper:
        return EchoPath::IpHelper;
    case EchoSocketMode::None:
        break;
    }
    return EchoPath::None;
}

int RunCommand(const ParsedCommand& command, CliEnvironment& environment) {
    try {
        switch (command.command) {
        case CliCommand::Addresses:
            return RunAddresses(command, environment);
        case CliCommand::Servers:
            return RunServers(command, environment);
        case CliCommand::Scan:
            if (command.rangeFromThisPc) {
                // The command is const, so the derived range goes into a copy, and RunSearch then
                // sees it as if it had been typed.
                ParsedCommand withRange = command;
                if (!TakeThisPcRange(withRange, environment)) return kExitFailed;
                return RunSearch(withRange, environment);
            }
            return RunSearch(command, environment);
        case CliCommand::Free:
            return RunSearch(command, environment);
        case CliCommand::Watch:
            return RunWatchCommand(command, environment);
        case CliCommand::None:
            break;
        }
    } catch (const std::exception& error) {
        environment.err << "qamo-ip: Fehler: " << error.what() << "\n";
        return kExitFailed;
    }
    // Reached when the switch ends without a runner, as for CliCommand::None.
    return kExitBadInput;
}

}  // namespace qamo
