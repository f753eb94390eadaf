#include "cli/Commands.h"

#include "cli/ConsoleObserver.h"
#include "cli/ExitStatus.h"
#include "cli/StoppableProbes.h"
#include "scan/FreeSearch.h"
#include "scan/LocalAddressTable.h"
#include "scan/RangeScan.h"
#include "scan/ToolState.h"

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace qamo {

namespace {

// A pause that ends early when a stop is requested.
SleepFunction StoppableSleep(std::stop_token stop) {
    return [stop](std::chrono::milliseconds duration) {
        std::mutex mutex;
        std::condition_variable_any woken;
        std::unique_lock lock(mutex);
        woken.wait_for(lock, stop, duration, [] { return false; });
    };
}

bool MayEcho(CliEnvironment& environment) {
    if (environment.echoSocketMode() != EchoSocketMode::None) return true;
    environment.err << NoEchoPrivilegeText();
    return false;
}

int Interrupted(CliEnvironment& environment) {
    environment.err << "qamo-ip: Abgebrochen.\n";
    return environment.stopStatus ? environment.stopStatus() : kExitInterrupted;
}

// The path of a UTF-8 file name as typed (on Windows a std::string path
// would be read in the ANSI code page).
std::filesystem::path PathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

#ifdef _WIN32
// Windows knows no search permission on folders; write access is all there is.
bool MayWrite(const std::filesystem::path& path) { return ::_waccess(path.c_str(), 2) == 0; }
bool MayCreateIn(const std::filesystem::path& folder) { return MayWrite(folder); }
#else
bool MayWrite(const std::filesystem::path& path) { return ::access(path.c_str(), W_OK) == 0; }
bool MayCreateIn(const std::filesystem::path& folder) {
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}
#endif

// Whether FILE could be created or replaced, checked before the run so that a
// long scan is not wasted on a path that cannot be written. Changes nothing.
std::string OutputPathProblem(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (std::filesystem::exists(status)) {
        if (std::filesystem::is_directory(status)) return "ist ein Verzeichnis";
        return MayWrite(path) ? "" : "ist nicht beschreibbar";
    }
    const std::filesystem::path parent = path.has_parent_path() ? path.parent_path() : ".";
    if (!std::filesystem::is_directory(parent, error)) return "das Verzeichnis fehlt";
    return MayCreateIn(parent) ? "" : "das Verzeichnis ist nicht beschreibbar";
}

bool WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    return !file.fail();
}

int RunAddresses(CliEnvironment& environment) {
    LocalAddressTable table;
    BuildLocalAddressTable(environment.probes, table);
    if (table.empty()) {
        environment.err << "qamo-ip: Keine IPv4-Adresse auf diesem PC gefunden.\n";
        return kExitFailed;
    }
    for (const LocalAddressRecord& record : table)
        environment.out << record.ip << '\t' << record.mac << '\t' << record.hostName << '\n';
    environment.out.flush();
    return kExitOk;
}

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
    if (environment.stop.stop_requested()) return Interrupted(environment);
    environment.out << outcome.Summary() << std::flush;
    return outcome.AllIo() ? kExitOk : kExitFailed;
}

// The most addresses a free search from base can probe: 253, or 254 from a
// base ending in .0 or .255.
std::size_t FreeSearchCandidates(const std::string& base) {
    const auto octets = ParseStrictIPv4(base);
    if (!octets) return 0;
    const int own = (*octets)[3];
    return (own == 0 || own == 255) ? 254 : 253;
}

int RunSearch(const ParsedCommand& command, CliEnvironment& environment) {
    if (command.outputPath) {
        const std::string problem = OutputPathProblem(PathFromUtf8(*command.outputPath));
        if (!problem.empty()) {
            environment.err << "qamo-ip: Ausgabedatei " << *command.outputPath << ": " << problem << "\n";
            return kExitBadInput;
        }
    }
    if (!MayEcho(environment)) return kExitNoEchoPrivilege;

    ToolState state;
    state.InitServerSettings();
    BuildLocalAddressTable(environment.probes, state.m_localAddresses);
    const std::string firstOwnAddress =
        state.m_localAddresses.empty() ? std::string() : state.m_localAddresses.front().ip;

    ProtocolRequest request;
    request.filter = command.filter;
    request.profileSelection = -1;

    StoppableProbes probes(environment.probes, environment.stop);
    if (command.command == CliCommand::Scan) {
        request.pcAddress = firstOwnAddress;
        ConsoleScanObserver observer(environment.err, environment.showProgress, command.rangeSize);
        ScanRange(state, probes, command.first, command.last, command.options, observer, environment.stop);
        observer.Finish();
    } else {
        request.pcAddress = command.base ? *command.base : firstOwnAddress;
        if (request.pcAddress.empty()) {
            environment.err << "qamo-ip: Keine IPv4-Adresse auf diesem PC gefunden; "
                               "bitte die Basisadresse mit --base angeben.\n";
            return kExitFailed;
        }
        ConsoleScanObserver observer(environment.err, environment.showProgress,
                                     FreeSearchCandidates(request.pcAddress));
        RunFreeSearch(state, probes, request.pcAddress, command.countText, command.options, observer,
                      environment.stop);
        observer.Finish();
    }
    // A stopped run prints nothing: the range scan builds its whole table
    // first, so a partial protocol would call every unprobed address free.
    if (environment.stop.stop_requested()) return Interrupted(environment);

    request.time = environment.clock ? environment.clock() : LocalProtocolTime();
    if (command.outputPath) {
        if (!WriteFileBytes(PathFromUtf8(*command.outputPath), ProtocolFileBytes(state, request))) {
            environment.err << "qamo-ip: Ausgabedatei " << *command.outputPath
                            << " konnte nicht geschrieben werden.\n";
            return kExitFailed;
        }
        return kExitOk;
    }
    environment.out << ProtocolText(state, request) << std::flush;
    return kExitOk;
}

}  // namespace

std::string NoEchoPrivilegeText() {
    return "qamo-ip: Dieser PC erlaubt qamo-ip keine Echo-Anfragen (Ping): weder ein ICMP-Datagramm-Socket\n"
           "(net.ipv4.ping_group_range) noch ein Raw-Socket (CAP_NET_RAW) ist erlaubt.\n"
           "Ohne Echo-Anfragen wäre jede Adresse \"frei\"; es wurde daher nichts gesendet.\n"
           "Abhilfe (eines davon):\n"
           "  - als root starten (sudo qamo-ip ...)\n"
           "  - dem Programm die Berechtigung geben: sudo setcap cap_net_raw+ep \"$(command -v qamo-ip)\"\n"
           "  - ICMP-Datagramm-Sockets erlauben: sudo sysctl -w net.ipv4.ping_group_range=\"0 2147483647\"\n";
}

int RunCommand(const ParsedCommand& command, CliEnvironment& environment) {
    try {
        switch (command.command) {
        case CliCommand::Addresses: return RunAddresses(environment);
        case CliCommand::Servers: return RunServers(command, environment);
        case CliCommand::Scan:
        case CliCommand::Free: return RunSearch(command, environment);
        case CliCommand::None: break;
        }
    } catch (const std::exception& error) {
        environment.err << "qamo-ip: Fehler: " << error.what() << "\n";
        return kExitFailed;
    }
    return kExitBadInput;
}

}  // namespace qamo
