// The entry of the headless command line. main() asks
// IsCommandLineInvocation (cli/CommandLine.h) and, when true, calls
// RunCommandLine with the real probes instead of opening the window; the
// tests call the environment overload with fake probes.
#pragma once

#include "cli/Commands.h"
#include "net/Probes.h"

#include <ostream>
#include <string>
#include <vector>

namespace qamo {

// A real run: probes as given, the real echo privilege check, progress when
// standard error is a terminal, Ctrl-C and SIGTERM stop the run.
int RunCommandLine(int argc, char** argv, Probes& probes, std::ostream& out, std::ostream& err);

// Parses args (without the program name) and runs them in environment.
// Bad input: a message on err, exit status 2, no probe.
int RunCommandLine(const std::vector<std::string>& args, CliEnvironment& environment);

}  // namespace qamo
