/*
 * Answers both terminal questions with isatty, which returns 1 for a terminal.
 */
#include "cli/Console.h"

#include <unistd.h>

namespace qamo {

bool EnableProgressOnStandardError() { return ::isatty(STDERR_FILENO) == 1; }

bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

}  // namespace qamo
