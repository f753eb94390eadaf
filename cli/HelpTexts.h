// The --help and --version texts of the command line (German, as the window).
#pragma once

#include "cli/CommandLine.h"

#include <string>

namespace qamo {

// The general help for CliCommand::None, else the help of that command.
std::string HelpText(CliCommand command);

// "qamo-ip <version>\n"
std::string VersionText();

// The line under an error message that points to the help, for example
// "Hilfe: qamo-ip scan --help".
std::string UsageHint(CliCommand command);

}  // namespace qamo
