// Runs one parsed command of the command line: the address table, the
// server test, the range scan or the free-address search, on the same scan/
// code as the window, printing to the streams of a CliEnvironment. Everything
// that differs between a real run and a test is in the environment: the
// probes, the echo privilege check, the clock, the pause, the stop token.
#pragma once

#include "cli/CommandLine.h"
#include "net/EchoSocket.h"
#include "net/Probes.h"
#include "present/EchoPrivilege.h"
#include "scan/Protocol.h"
#include "scan/ServerReachability.h"

#include <functional>
#include <mutex>
#include <ostream>
#include <stop_token>

namespace qamo {

struct CliEnvironment {
    CliEnvironment(Probes& probes_, std::ostream& out_, std::ostream& err_)
        : probes(probes_), out(out_), err(err_) {}

    Probes& probes;
    std::ostream& out;
    std::ostream& err;
    // Which echo socket this process may open; None stops scan, free and
    // servers before their first probe.
    std::function<EchoSocketMode()> echoSocketMode = ProbeEchoSocketMode;
    // The path echo requests take, for --version. Empty: this process's own
    // socket as echoSocketMode says.
    std::function<EchoPath()> echoPath;
    // The probe helper found beside qamo-ip (empty: none), for the remedy.
    std::string probeHelperPath;
    // Progress on err; only when standard error is a terminal.
    bool showProgress = false;
    // Standard output is a terminal: the table is the default format there.
    bool outputIsTerminal = false;
    // Requested by Ctrl-C; the run then ends after the probe under way.
    std::stop_token stop;
    // Exit status of a stopped run (128 + the signal). Empty: 130.
    std::function<int()> stopStatus;
    // Held while the --output file is written, so that a second Ctrl-C does
    // not leave its temporary file behind (SignalStop::FileLock). May be null.
    std::mutex* fileLock = nullptr;
    // Time printed in the protocol. Empty: the local time now.
    std::function<ProtocolTime()> clock;
    // The server test's pause. Empty: a sleep that a stop cuts short.
    SleepFunction sleep;
};

// Runs a command with action Run; returns the exit status (cli/ExitStatus.h).
int RunCommand(const ParsedCommand& command, CliEnvironment& environment);

// The path echo requests take (environment.echoPath, else this process's own).
EchoPath CurrentEchoPath(CliEnvironment& environment);

}  // namespace qamo
