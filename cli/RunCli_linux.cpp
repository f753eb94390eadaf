// The Linux command line's real run: the probes of the probe helper.
#include "cli/RunCli.h"

#include "cli/Commands.h"
#include "cli/RunCliWithHelper.h"
#include "net/ProbeHelperLink.h"
#include "present/EchoPrivilege.h"

namespace qamo {

int RunCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err) {
    return RunCommandLine(argc, argv, out, err, ProbeHelperSource(FindProbeHelper()));
}

int RunCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err, ProbeHelperSource helpers) {
    // Non-owning: set when makeProbes runs, while the common run owns the object. The hooks below
    // may use it only after that.
    HelperProbes* helperProbes = nullptr;
    RealProbesRun run;
    // Moves helpers away, so this function is good for one call.
    run.makeProbes = [&](CancelHandle cancel) {
        auto probes = std::make_unique<HelperProbes>(std::move(helpers), cancel);
        helperProbes = probes.get();
        return std::unique_ptr<Probes>(std::move(probes));
    };
    run.before = [&](Probes&, const std::vector<std::string>& args, CliEnvironment& environment) {
        // The inner lambdas copy the pointer itself. They live in the environment, which the
        // common run destroys before the probes.
        environment.echoSocketMode = [helperProbes] { return helperProbes->EchoMode(); };
        // With the helper sending, Raw gives HelperRaw and any other mode HelperDatagram. Without
        // it only Datagram counts as a path.
        environment.echoPath = [helperProbes] {
            const EchoSocketMode mode = helperProbes->EchoMode();
            if (helperProbes->HelperSendsEcho())
                return mode == EchoSocketMode::Raw ? EchoPath::HelperRaw : EchoPath::HelperDatagram;
            return mode == EchoSocketMode::Datagram ? EchoPath::OwnDatagram : EchoPath::None;
        };
        environment.probeHelperPath = helperProbes->HelperPath();
        // A command that probes gets its helper ready while it starts up.
        if (CommandSendsProbes(args)) helperProbes->Prefetch();
    };
    // The hooks refer to locals of this function, which works because the whole run finishes
    // inside this call.
    return RunCommandLineWith(argc, argv, out, err, run);
}

}  // namespace qamo
