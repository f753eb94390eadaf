// The Windows command line's real run: the probes of the IP Helper API.
#include "cli/RunCli.h"

#include "net/SystemProbes.h"

namespace qamo {

int RunCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err) {
    RealProbesRun run;
    run.makeProbes = [](CancelHandle cancel) {
        return std::unique_ptr<Probes>(std::make_unique<SystemProbes>(cancel));
    };
    return RunCommandLineWith(argc, argv, out, err, run);
}

}  // namespace qamo
