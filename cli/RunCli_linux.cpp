// The Linux command line's real run: the probes of the probe helper.
#include "cli/RunCli.h"

#include "cli/ExitStatus.h"
#include "cli/RunCliWithHelper.h"
#include "net/ProbeHelperLink.h"

namespace qamo {

namespace {

// The remedy that only the helper needs, after the refusal's own text.
void NameHelperRemedy(const HelperProbes& probes, std::ostream& err) {
    const std::string path =
        probes.HelperPath().empty() ? "/usr/lib/qamo-ip/qamo-ip-probe" : probes.HelperPath();
    err << "  - dem Hilfsprozess die Berechtigung geben: sudo setcap cap_net_raw+ep " << path << "\n";
    if (probes.HelperPath().empty()) err << "    (qamo-ip-probe wurde neben qamo-ip nicht gefunden)\n";
    err << std::flush;
}

}  // namespace

int RunCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err) {
    return RunCommandLine(argc, argv, out, err, ProbeHelperSource(FindProbeHelper()));
}

int RunCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err, ProbeHelperSource helpers) {
    HelperProbes* helperProbes = nullptr;
    RealProbesRun run;
    run.makeProbes = [&](CancelHandle cancel) {
        auto probes = std::make_unique<HelperProbes>(std::move(helpers), cancel);
        helperProbes = probes.get();
        return std::unique_ptr<Probes>(std::move(probes));
    };
    run.before = [&](Probes&, const std::vector<std::string>& args, CliEnvironment& environment) {
        environment.echoSocketMode = [helperProbes] { return helperProbes->EchoMode(); };
        // A command that probes gets its helper ready while it starts up.
        if (CommandSendsProbes(args)) helperProbes->Prefetch();
    };
    run.after = [&](Probes&, int status, std::ostream& errors) {
        if (status == kExitNoEchoPrivilege) NameHelperRemedy(*helperProbes, errors);
    };
    return RunCommandLineWith(argc, argv, out, err, run);
}

}  // namespace qamo
