#include "cli/RunCli.h"

#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/HelpTexts.h"
#include "cli/SignalStop.h"
#include "net/CancelEvent.h"
#ifdef _WIN32
#include "net/SystemProbes.h"
#else
#include "net/HelperProbes.h"
#endif

#include <exception>

namespace qamo {

namespace {

int Failed(std::ostream& err, const char* what) {
    err << "qamo-ip: Fehler: " << what << "\n" << std::flush;
    return kExitFailed;
}

int ParseAndRun(const std::vector<std::string>& args, CliEnvironment& environment) {
    const ParseResult parsed = ParseCommandLine(args);
    if (!parsed.command) {
        environment.err << "qamo-ip: " << parsed.error << "\n" << UsageHint(parsed.errorCommand) << "\n";
        return kExitBadInput;
    }
    ParsedCommand command = *parsed.command;
    ApplyOutputDefaults(command, environment.outputIsTerminal);
    switch (command.action) {
    case CliAction::Help:
        environment.out << HelpText(command.command) << std::flush;
        return environment.out ? kExitOk
                               : Failed(environment.err, "Die Ausgabe konnte nicht geschrieben werden.");
    case CliAction::Version:
        environment.out << VersionText() << std::flush;
        return environment.out ? kExitOk
                               : Failed(environment.err, "Die Ausgabe konnte nicht geschrieben werden.");
    case CliAction::Run:
        break;
    }
    return RunCommand(command, environment);
}

#ifndef _WIN32
// The remedy that only the helper needs, after the refusal's own text.
void NameHelperRemedy(const HelperProbes& probes, std::ostream& err) {
    const std::string path =
        probes.HelperPath().empty() ? "/usr/lib/qamo-ip/qamo-ip-probe" : probes.HelperPath();
    err << "  - dem Hilfsprozess die Berechtigung geben: sudo setcap cap_net_raw+ep " << path << "\n";
    if (probes.HelperPath().empty()) err << "    (qamo-ip-probe wurde neben qamo-ip nicht gefunden)\n";
    err << std::flush;
}
#endif

#ifdef _WIN32
int RunWithSystemProbes(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
#else
int RunWithSystemProbes(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                        ProbeHelperSource helpers) {
#endif
    SignalStop signals;
    // The stop token ends a run between probes; the cancel event also ends
    // the probe under way. Declared after both, so it goes first.
    CancelEvent cancel;
    const std::stop_callback cancelProbes(signals.Token(), [&cancel] { cancel.Raise(); });
#ifdef _WIN32
    SystemProbes probes(cancel.Handle());
#else
    HelperProbes probes(std::move(helpers), cancel.Handle());
#endif

    CliEnvironment environment(probes, out, err);
    environment.showProgress = EnableProgressOnStandardError();
    environment.outputIsTerminal = StandardOutputIsTerminal();
#ifndef _WIN32
    environment.echoSocketMode = [&probes] { return probes.EchoMode(); };
#endif
    environment.stop = signals.Token();
    environment.fileLock = &signals.FileLock();
    environment.stopStatus = [&signals] {
        const int signal = signals.Signal();
        return signal != 0 ? 128 + signal : kExitInterrupted;
    };
#ifndef _WIN32
    // A command that probes gets its helper ready while it starts up.
    if (CommandSendsProbes(args)) probes.Prefetch();
#endif
    const int status = RunCommandLine(args, environment);
#ifndef _WIN32
    if (status == kExitNoEchoPrivilege) NameHelperRemedy(probes, err);
#endif
    return status;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, CliEnvironment& environment) {
    try {
        return ParseAndRun(args, environment);
    } catch (const std::exception& error) {
        return Failed(environment.err, error.what());
    } catch (...) {
        return Failed(environment.err, "unbekannter Fehler");
    }
}

#ifdef _WIN32
int RunCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err) {
#else
int RunCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err) {
    return RunCommandLine(argc, argv, out, err, ProbeHelperSource(FindProbeHelper()));
}

int RunCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err, ProbeHelperSource helpers) {
#endif
    // Setting up (signal watcher thread, cancel event, probes) can throw too.
    try {
        const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
#ifdef _WIN32
        return RunWithSystemProbes(args, out, err);
#else
        return RunWithSystemProbes(args, out, err, std::move(helpers));
#endif
    } catch (const std::exception& error) {
        return Failed(err, error.what());
    } catch (...) {
        return Failed(err, "unbekannter Fehler");
    }
}

}  // namespace qamo
