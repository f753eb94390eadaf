// The headless command line of qamo-ip: what the user typed, checked and
// turned into one ParsedCommand. Pure text work, no probe and no output:
// RunCommandLine (cli/RunCli.h) parses first and only then runs anything, so
// bad input never sends a packet. The tests drive it with tables of inputs.
#pragma once

#include "cli/ReportOutput.h"
#include "scan/AddressText.h"
#include "scan/ResultRows.h"
#include "scan/ScanOptions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qamo {

enum class CliCommand { None, Addresses, Servers, Scan, Free };

enum class CliAction {
    Run,      // run command
    Help,     // print the help of command (None: the general help)
    Version,  // print the version
};

struct ParsedCommand {
    CliAction action = CliAction::Run;
    CliCommand command = CliCommand::None;

    // scan: the range, checked and written back as dotted text, and how many
    // usable addresses it holds (at most kMaxRangeAddresses). Given as FIRST
    // LAST or as a block (192.168.1.0/24); with neither, rangeFromThisPc is
    // set and the run takes the /24 of this PC's first address.
    std::string first;
    std::string last;
    std::uint64_t rangeSize = 0;
    bool rangeFromThisPc = false;

    // free: the wanted count (1..254) as typed digits, and the base address
    // when --base was given (otherwise this PC's first address is used).
    std::string countText;
    std::optional<std::string> base;

    // scan and free
    ScanOptions options;                           // --names, --service, --parallel
    std::uint32_t arpRate = 0;                     // --rate: ARP requests a second (0: the default)
    ListFilter filter{true, true, false};          // --show (default: reachable,free)
    bool showChosen = false;                       // --show was given
    std::optional<std::string> outputPath;         // --output FILE
    OutputFormat format = OutputFormat::Protocol;  // --format (also servers, addresses)
    bool formatChosen = false;                     // --format was given

    // scan: the earlier JSON result to compare with (--compare FILE)
    std::optional<std::string> comparePath;

    // servers: selection of the profile combo box (-1: none, that is Public)
    int profileSelection = -1;

    bool operator==(const ParsedCommand&) const = default;
};

// Either a command or the message for standard error (German, one line).
struct ParseResult {
    std::optional<ParsedCommand> command;
    std::string error;
    CliCommand errorCommand = CliCommand::None;  // whose usage to point at
};

// args are the arguments after the program name.
ParseResult ParseCommandLine(const std::vector<std::string>& args);

// The defaults that depend on where standard output goes: without --format
// and --output, a terminal gets the table and a pipe or file the protocol
// (unchanged for scripts). A scan's table lists reachable hosts only unless
// --show says otherwise.
void ApplyOutputDefaults(ParsedCommand& command, bool standardOutputIsTerminal);

// True when args name a command that sends probes (scan, free, servers):
// only then does the command line need the probe helper. --help, --version,
// "addresses" and usage errors send nothing.
bool CommandSendsProbes(const std::vector<std::string>& args);
// True when args need the probe helper: a command that sends probes, or
// --version, which names the path echo requests take (the helper's, when it
// can send them).
bool CommandNeedsProbeHelper(const std::vector<std::string>& args);

// True when main should run the command line instead of opening the window:
// there are arguments, and they are not all options that Qt reads for the
// window (-platform, -style, ... with their values). A command word, --help
// and --version go to the command line, and so does anything unknown
// (--bogus), so that it gets a usage error without needing a display.
bool IsCommandLineInvocation(int argc, char** argv);

// A count of free addresses: digits only, 1..254 (a /24 has 254 hosts; the
// search ends by itself when its candidates run out before the count).
std::optional<int> ParseFreeCount(std::string_view text);

// "reachable,free,devices" (any subset, at least one, in any order) into the
// three filter check boxes.
std::optional<ListFilter> ParseShowList(std::string_view text);

// "Public", "Priv192", "Prot194" (letters compared without case) into the
// profile combo box selection 0, 1, 2.
std::optional<int> ProfileSelectionForName(std::string_view name);

const char* CommandName(CliCommand command);

}  // namespace qamo
