// What the command line needs to know about its terminal.
#pragma once

namespace qamo {

// True when standard error is a terminal that can show the progress line
// (a carriage return and "erase to end of line"). On Windows that is a
// console, which this call switches to understand the control sequence;
// pipes and files get no progress on either platform.
bool EnableProgressOnStandardError();

// True when standard output is a terminal (a console on Windows): the
// command line then prints its table instead of the protocol.
bool StandardOutputIsTerminal();

}  // namespace qamo
