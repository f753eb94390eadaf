// The entry of the headless command line. main() asks
// IsCommandLineInvocation (cli/CommandLine.h) and, when true, calls
// RunCommandLine instead of opening the window; the tests call the
// environment overload with fake probes. Neither lets an exception out: any
// failure becomes a message on standard error and exit status 1. On Linux,
// cli/RunCliWithHelper.h adds the form that takes probe helpers started early.
#pragma once

#include "cli/Commands.h"
#include "net/CancelHandle.h"
#include "net/Probes.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace qamo {

// A real run: the real probes, the real echo privilege check, progress when
// standard error is a terminal. Ctrl-C and SIGTERM stop the run and cut the
// probe under way short (all but a reverse name lookup, which cannot be
// interrupted).
int RunCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err);

// Parses args (without the program name) and runs them in environment.
// Bad input: a message on err, exit status 2, no probe.
int RunCommandLine(const std::vector<std::string>& args, CliEnvironment& environment);

// What each platform's real run plugs into the common one: its probes, made
// with the cancel handle that Ctrl-C raises, and what it adds before and
// after the run.
struct RealProbesRun {
    std::function<std::unique_ptr<Probes>(CancelHandle cancel)> makeProbes;
    std::function<void(Probes& probes, const std::vector<std::string>& args, CliEnvironment& environment)>
        before;
    std::function<void(Probes& probes, int status, std::ostream& err)> after;
};

// The common real run of both platforms: signals, cancel, environment, the
// command; catches whatever setting up throws.
int RunCommandLineWith(int argc, char** argv, std::ostream& out, std::ostream& err, const RealProbesRun& run);

}  // namespace qamo
