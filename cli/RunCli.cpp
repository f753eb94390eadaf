/*
 * Takes one command line from its arguments to an exit status. A real run first sets up stop
 * signals, the cancel event and the probes, then fills an environment and goes through the same
 * parse-and-run path that a caller with its own environment uses. Exceptions are caught at two
 * levels: the inner one covers the command, the outer one the setup and the platform's hooks.
 */
#include "cli/RunCli.h"

#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/HelpTexts.h"
#include "cli/SignalStop.h"
#include "net/CancelEvent.h"
#include "present/EchoPrivilege.h"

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
    // A copy, because the defaults below change the command while the parse result is const.
    ParsedCommand command = *parsed.command;
    ApplyOutputDefaults(command, environment.outputIsTerminal);
    switch (command.action) {
    case CliAction::Help:
        environment.out << HelpText(command.command) << std::flush;
        // The stream is tested after the flush, since a failed write of buffered text may show
        // only then.
        return environment.out ? kExitOk
                               : Failed(environment.err, "Die Ausgabe konnte nicht geschrieben werden.");
    case CliAction::Version:
        environment.out << VersionText() << EchoPathText(CurrentEchoPath(environment)) << "\n" << std::flush;
        return environment.out ? kExitOk
                               : Failed(environment.err, "Die Ausgabe konnte nicht geschrieben werden.");
    case CliAction::Run:
        break;
    }
    return RunCommand(command, environment);
}

// The run with the platform's real probes; setting up may throw.
int RunWithRealProbes(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                      const RealProbesRun& run) {
    SignalStop signals;
    // The stop token ends a run between probes; the cancel event also ends
    // the probe under way. Declared after both, so it goes first.
    CancelEvent cancel;
    // If the stop was already requested, the callback runs right here in the constructor, so an
    // early Ctrl-C still raises the event. Its destructor waits for a callback running on another
    // thread, so cancel is not destroyed under it.
    const std::stop_callback cancelProbes(signals.Token(), [&cancel] { cancel.Raise(); });
    // Declared after the cancel event, so the probes are destroyed before the event whose handle
    // they were given.
    const std::unique_ptr<Probes> probes = run.makeProbes(cancel.Handle());

    CliEnvironment environment(*probes, out, err);
    environment.showProgress = EnableProgressOnStandardError();
    environment.outputIsTerminal = StandardOutputIsTerminal();
    environment.stop = signals.Token();
    environment.fileLock = &signals.FileLock();
    // Follows the shell convention: SIGINT (2) gives 130 and SIGTERM (15) gives 143. A stop
    // without a recorded signal gives kExitInterrupted.
    environment.stopStatus = [&signals] {
        const int signal = signals.Signal();
        return signal != 0 ? 128 + signal : kExitInterrupted;
    };
    if (run.before) run.before(*probes, args, environment);
    // Exceptions of the command are already turned into a status here, so the after hook also runs
    // when the command failed.
    const int status = RunCommandLine(args, environment);
    if (run.after) run.after(*probes, status, err);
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

int RunCommandLineWith(int argc, char** argv, std::ostream& out, std::ostream& err,
                       const RealProbesRun& run) {
    // Setting up (signal watcher thread, cancel event, probes) can throw too.
    try {
        // Skips the program name: argc 3 gives two arguments. With argc 0 both ends are argv and
        // the list is empty, instead of starting past the end.
        const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
        return RunWithRealProbes(args, out, err, run);
    } catch (const std::exception& error) {
        return Failed(err, error.what());
    } catch (...) {
        return Failed(err, "unbekannter Fehler");
    }
}

}  // namespace qamo
