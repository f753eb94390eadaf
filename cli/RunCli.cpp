#include "cli/RunCli.h"

#include "cli/ExitStatus.h"
#include "cli/HelpTexts.h"
#include "cli/SignalStop.h"

#include <unistd.h>

namespace qamo {

int RunCommandLine(const std::vector<std::string>& args, CliEnvironment& environment) {
    const ParseResult parsed = ParseCommandLine(args);
    if (!parsed.command) {
        environment.err << "qamo-ip: " << parsed.error << "\n" << UsageHint(parsed.errorCommand) << "\n";
        return kExitBadInput;
    }
    switch (parsed.command->action) {
    case CliAction::Help:
        environment.out << HelpText(parsed.command->command) << std::flush;
        return kExitOk;
    case CliAction::Version:
        environment.out << VersionText() << std::flush;
        return kExitOk;
    case CliAction::Run:
        break;
    }
    return RunCommand(*parsed.command, environment);
}

int RunCommandLine(int argc, char** argv, Probes& probes, std::ostream& out, std::ostream& err) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    SignalStop signals;
    CliEnvironment environment(probes, out, err);
    environment.showProgress = ::isatty(STDERR_FILENO) == 1;
    environment.stop = signals.Token();
    environment.stopStatus = [&signals] {
        const int signal = signals.Signal();
        return signal != 0 ? 128 + signal : kExitInterrupted;
    };
    return RunCommandLine(args, environment);
}

}  // namespace qamo
