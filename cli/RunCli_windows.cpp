// The Windows command line's real run: the probes of the IP Helper API.
#include "cli/RunCli.h"

#include "cli/Commands.h"
#include "cli/NeighbourWatch_windows.h"
#include "net/SystemProbes.h"

namespace qamo {

int RunCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err) {
    SystemProbes* systemProbes = nullptr;
    RealProbesRun run;
    run.makeProbes = [&systemProbes](CancelHandle cancel) {
        auto probes = std::make_unique<SystemProbes>(cancel);
        systemProbes = probes.get();
        return std::unique_ptr<Probes>(std::move(probes));
    };
    run.before = [&systemProbes](Probes&, const std::vector<std::string>&, CliEnvironment& environment) {
        // No listening on the wire here: the watch reads the neighbour
        // table between its sweeps (and --passive stays refused).
        environment.makeWatchListener = [probes = systemProbes](const std::string&) {
            return MakeNeighbourWatchListener(probes->Sweeps());
        };
    };
    return RunCommandLineWith(argc, argv, out, err, run);
}

}  // namespace qamo
