// The entry of the headless command line. main() asks
// IsCommandLineInvocation (cli/CommandLine.h) and, when true, calls
// RunCommandLine instead of opening the window; the tests call the
// environment overload with fake probes. Neither lets an exception out: any
// failure becomes a message on standard error and exit status 1.
#pragma once

#include "cli/Commands.h"

#ifndef _WIN32
#include "net/HelperProbes.h"
#endif

#include <ostream>
#include <string>
#include <vector>

namespace qamo {

// A real run: the real probes, the real echo privilege check, progress when
// standard error is a terminal. Ctrl-C and SIGTERM stop the run and cut the
// probe under way short (all but a reverse name lookup, which cannot be
// interrupted).
int RunCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err);

#ifndef _WIN32
// The same with the probes of the probe helper (net/HelperProbes.h) from
// helpers: echo and ARP requests go to qamo-ip-probe. When a search is
// refused for want of echo privilege, the message also names the helper's
// remedy.
int RunCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err, ProbeHelperSource helpers);
#endif

// Parses args (without the program name) and runs them in environment.
// Bad input: a message on err, exit status 2, no probe.
int RunCommandLine(const std::vector<std::string>& args, CliEnvironment& environment);

}  // namespace qamo
