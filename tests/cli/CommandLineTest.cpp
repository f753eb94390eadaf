// Parsing the command line: what good input turns into, and that bad input
// ends with exit status 2, a message and not a single probe call.
#include "CliFixture.h"
#include "cli/CommandLine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

namespace qamo {

// How a ParsedCommand shows in a failed expectation.
void PrintTo(const ParsedCommand& c, std::ostream* os) {
    *os << "{" << CommandName(c.command) << " action " << static_cast<int>(c.action) << " range " << c.first
        << ".." << c.last << " (" << c.rangeSize << ") count " << c.countText << " base "
        << c.base.value_or("-") << " names " << c.options.lookUpNames << " service " << c.options.testService
        << " parallel " << c.options.parallel << " show " << c.filter.reachable << c.filter.free
        << c.filter.devicesOnly << (c.showChosen ? " (chosen)" : "") << " output "
        << c.outputPath.value_or("-") << " format " << static_cast<int>(c.format)
        << (c.formatChosen ? " (chosen)" : "") << " profile " << c.profileSelection
        << (c.rangeFromThisPc ? " range of this PC" : "") << "}";
}

namespace {

// The command a run of the given kind starts from, before options.
ParsedCommand Command(CliCommand command) {
    // Whatever a case does not set stays at the default of ParsedCommand, so the comparison also
    // catches an option that changes a field it should leave alone.
    ParsedCommand parsed;
    parsed.command = command;
    return parsed;
}

ParsedCommand Scan(std::string first, std::string last, std::uint64_t size) {
    ParsedCommand parsed = Command(CliCommand::Scan);
    parsed.first = std::move(first);
    parsed.last = std::move(last);
    parsed.rangeSize = size;
    return parsed;
}

// The count is kept as the text that was typed, so "12" is expected as a string and not as a
// number.
ParsedCommand Free(std::string count) {
    ParsedCommand parsed = Command(CliCommand::Free);
    parsed.countText = std::move(count);
    return parsed;
}

// The selection is an index from 0 for a named profile, and -1 when no --profile was given.
ParsedCommand Servers(int selection) {
    ParsedCommand parsed = Command(CliCommand::Servers);
    parsed.profileSelection = selection;
    return parsed;
}

// Each case compares the whole ParsedCommand with ==, so adding a field to that struct extends
// every case here, provided its comparison covers the new field.
TEST(CommandLineTest, GoodInputBecomesACommand) {
    struct Case {
        std::vector<std::string> args;
        ParsedCommand expected;
    };
    std::vector<Case> cases;
    {
        // Both ends count: .1 to .9 are 9 addresses.
        ParsedCommand c = Scan("10.0.0.1", "10.0.0.9", 9);
        c.options.lookUpNames = true;
        // The order is reachable, free, devicesOnly. showChosen is set as well, because
        // ApplyOutputDefaults must be able to tell a filter the user asked for from the default
        // one.
        c.filter = {false, false, true};
        c.showChosen = true;
        c.outputPath = "x.txt";
        cases.push_back(
            {{"scan", "10.0.0.1", "10.0.0.9", "--names", "--show", "devices", "--output=x.txt"}, c});
        // The same with the options first and between the positionals.
        cases.push_back(
            {{"scan", "--show=devices", "10.0.0.1", "--output", "x.txt", "--names", "10.0.0.9"}, c});
    }
    {
        // Options before the positionals; default filter reachable,free.
        ParsedCommand c = Free("12");
        c.options.testService = true;
        c.base = "192.168.1.77";
        c.options.parallel = true;
        cases.push_back({{"free", "--service", "--base", "192.168.1.77", "12", "--parallel"}, c});
        // push_back has already stored a copy of c, so setting the rate now changes the next case
        // only.
        c.arpRate = 500;
        cases.push_back(
            {{"free", "--service", "--base", "192.168.1.77", "12", "--parallel", "--rate", "500"}, c});
    }
    // The four cases cover indexes 0 to 2 and the missing option, with the value given both as the
    // next word and after "=".
    cases.push_back({{"servers", "--profile", "Public"}, Servers(0)});
    cases.push_back({{"servers", "--profile", "Priv192"}, Servers(1)});
    cases.push_back({{"servers", "--profile=prot194"}, Servers(2)});
    cases.push_back({{"servers"}, Servers(-1)});
    cases.push_back({{"addresses"}, Command(CliCommand::Addresses)});
    // The largest range the window builds is still accepted.
    cases.push_back({{"scan", "10.0.0.0", "10.1.1.1"}, Scan("10.0.0.0", "10.1.1.1", 65025)});
    // "--" ends the options: what follows is positional, even "--help" and "-3".
    cases.push_back({{"scan", "--", "10.0.0.1", "10.0.0.2"}, Scan("10.0.0.1", "10.0.0.2", 2)});
    // The lambda is called on the spot, which lets a case that needs one more field set be built
    // inside the initializer.
    cases.push_back({{"free", "--names", "--", "7"}, [] {
                         ParsedCommand c = Free("7");
                         c.options.lookUpNames = true;
                         return c;
                     }()});
    // A long option may be shortened as long as it stays unambiguous.
    cases.push_back({{"servers", "--prof", "Priv192"}, Servers(1)});
    // Blocks: the hosts without network and broadcast address; the address
    // may be any one inside the block.
    cases.push_back({{"scan", "192.168.1.0/24"}, Scan("192.168.1.1", "192.168.1.254", 254)});
    cases.push_back({{"scan", "192.168.1.77/24"}, Scan("192.168.1.1", "192.168.1.254", 254)});
    // The block covers .4 to .7; without network address .4 and broadcast address .7 two hosts
    // remain, .5 and .6.
    cases.push_back({{"scan", "10.0.0.4/30"}, Scan("10.0.0.5", "10.0.0.6", 2)});
    // A /31 has just two addresses and gives up neither: .5/31 becomes .4 to .5, so the start may
    // lie below the address that was typed.
    cases.push_back({{"scan", "10.0.0.5/31"}, Scan("10.0.0.4", "10.0.0.5", 2)});
    // A /32 is the single address itself, with a range size of 1.
    cases.push_back({{"scan", "10.0.0.9/32"}, Scan("10.0.0.9", "10.0.0.9", 1)});
    // The largest block under the cap; the range skips .0 and .255 inside.
    cases.push_back({{"scan", "10.0.0.0/16"}, Scan("10.0.0.1", "10.0.255.254", 64770)});
    // No range: this PC's /24, found when the run starts.
    cases.push_back({{"scan"}, [] {
                         ParsedCommand c = Command(CliCommand::Scan);
                         // first, last and rangeSize keep their defaults, because parsing alone
                         // does not look up the address of this PC.
                         c.rangeFromThisPc = true;
                         return c;
                     }()});
    {
        // Short options, one by one, combined, and with the value attached.
        ParsedCommand c = Scan("192.168.1.1", "192.168.1.254", 254);
        // All three switches are on, so the cases below can give -N, -s and -P in any order or
        // joined in one word and still expect the same result.
        c.options = {true, true, true};
        c.filter = {true, true, false};
        c.showChosen = true;
        c.outputPath = "x.csv";
        c.format = OutputFormat::Csv;
        c.formatChosen = true;
        // The three spellings share one expected value. The last one also writes the format as
        // "CSV", so format names are accepted in either case.
        cases.push_back(
            {{"scan", "-N", "-s", "-P", "-S", "reachable,free", "-o", "x.csv", "-f", "csv", "192.168.1.0/24"},
             c});
        cases.push_back({{"scan", "192.168.1.0/24", "-NsP", "-Sreachable,free", "-ox.csv", "-fcsv"}, c});
        cases.push_back(
            {{"scan", "-PNs", "--show=reachable,free", "-f", "CSV", "--output", "x.csv", "192.168.1.0/24"},
             c});
    }
    {
        // The positional "3" stands between options here, which shows that short options with a
        // value take exactly one following word and leave the count alone.
        ParsedCommand c = Free("3");
        c.base = "192.168.1.77";
        c.options.lookUpNames = true;
        c.format = OutputFormat::Table;
        c.formatChosen = true;
        cases.push_back({{"free", "-b", "192.168.1.77", "-N", "3", "-f", "table"}, c});
    }
    {
        ParsedCommand c = Command(CliCommand::Addresses);
        c.format = OutputFormat::Json;
        // formatChosen records that -f was given. Without it ApplyOutputDefaults would be free to
        // replace the format depending on the terminal.
        c.formatChosen = true;
        cases.push_back({{"addresses", "-f", "json"}, c});
    }

    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args) shown += arg + " ";
        const ParseResult r = ParseCommandLine(c.args);
        // ASSERT and not EXPECT, because the next line dereferences the command, which is empty
        // after a parse error. The error text goes into the message, so a rejected case explains
        // itself.
        ASSERT_TRUE(r.command) << shown << ": " << r.error;
        EXPECT_EQ(*r.command, c.expected) << shown;
    }
}

// The words set the flags independently: "devices" alone leaves reachable and free off, and the
// order of the words has no effect.
TEST(CommandLineTest, ShowListMapsToTheThreeCheckBoxes) {
    struct Case {
        const char* text;
        bool reachable, free, devices;
    };
    const Case cases[] = {
        {"reachable", true, false, false},
        {"free", false, true, false},
        {"devices", false, false, true},
        {"free,reachable", true, true, false},
        {"reachable,free,devices", true, true, true},
    };
    for (const Case& c : cases) {
        const auto filter = ParseShowList(c.text);
        // Stops the test on a rejected list, since the checks below read through the optional.
        ASSERT_TRUE(filter) << c.text;
        EXPECT_EQ(filter->reachable, c.reachable) << c.text;
        EXPECT_EQ(filter->free, c.free) << c.text;
        EXPECT_EQ(filter->devicesOnly, c.devices) << c.text;
    }
    // An empty entry is an error wherever it stands: at the start, at the end, between two commas
    // or as the whole text. The words must be in lower case, unlike the format names, where "CSV"
    // is accepted.
    for (const char* bad : {"", "all", "free,", ",free", "Free", "free,,devices"})
        EXPECT_FALSE(ParseShowList(bad)) << bad;
}

// The choice depends on all the words, not just the first. "-platform offscreen" opens the window
// because "offscreen" is taken as the option's value and not as a command, while "-style fusion
// --bogus" goes to the command line because of its last word.
TEST(CommandLineTest, WindowOrCommandLine) {
    struct Case {
        std::vector<const char*> args;
        bool commandLine;
    };
    const std::vector<Case> cases = {
        {{"qamo-ip"}, false},
        {{"qamo-ip", "-platform", "offscreen"}, false},
        {{"qamo-ip", "--style=fusion"}, false},
        {{"qamo-ip", "scan", "1.1.1.1", "1.1.1.2"}, true},
        {{"qamo-ip", "addresses"}, true},
        {{"qamo-ip", "scna"}, true},  // a typo gets an error, not a window
        {{"qamo-ip", "--help"}, true},
        {{"qamo-ip", "-h"}, true},
        {{"qamo-ip", "--version"}, true},
        // Only Qt's own window options open the window; anything else is the
        // command line's usage error, which needs no display.
        {{"qamo-ip", "--bogus"}, true},
        {{"qamo-ip", "-style", "fusion", "-reverse"}, false},
        {{"qamo-ip", "-style", "fusion", "--bogus"}, true},
        {{"qamo-ip", "-platform"}, true},  // its value is missing
        {{"qamo-ip", "-"}, true},
    };
    for (const Case& c : cases) {
        // Rebuilds the argv that main() receives, with the program name first and a null pointer
        // after the last word. That null is not part of the count passed below. The pointers lead
        // to string literals, so the function under test may read them but must not write to them.
        std::vector<char*> argv;
        for (const char* arg : c.args) argv.push_back(const_cast<char*>(arg));
        argv.push_back(nullptr);
        EXPECT_EQ(IsCommandLineInvocation(static_cast<int>(c.args.size()), argv.data()), c.commandLine)
            << (c.args.size() > 1 ? c.args[1] : "(none)");
    }
}

// Only a command that probes needs the probe helper; root starts it before
// giving up its privilege, so the others must not start one at all.
TEST(CommandLineTest, OnlyProbingCommandsNeedTheHelper) {
    struct Case {
        std::vector<std::string> args;
        bool probes;
    };
    // The answer depends on a full parse, not on the command word alone. "scan" without a range is
    // valid and probes, but "scan --help" and "scan 1.2.3" start with the same word and send
    // nothing.
    const std::vector<Case> cases = {
        {{"scan", "192.168.1.0/24"}, true},
        {{"scan"}, true},
        {{"free", "3"}, true},
        {{"servers"}, true},
        {{"addresses"}, false},
        {{"--help"}, false},
        {{"scan", "--help"}, false},
        {{"--version"}, false},
        {{"scan", "1.2.3"}, false},  // a usage error
        {{}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommandSendsProbes(c.args), c.probes) << (c.args.empty() ? "(none)" : c.args[0]);
        // --version names the helper's echo path: under sudo its helpers
        // must start while root is still there.
        const bool version = !c.args.empty() && c.args[0] == "--version";
        // --version is the one case where the two functions differ: it sends no probes but still
        // needs the helper. A new command that probes has to return true from both, or its helper
        // would not be there when the run needs it.
        EXPECT_EQ(CommandNeedsProbeHelper(c.args), c.probes || version)
            << (c.args.empty() ? "(none)" : c.args[0]);
    }
}

// Every bad input: exit status 2, a message naming the problem, nothing on
// standard output, and not one call to the probes (not even the local address
// table). The echo privilege is granted, so only the input can stop the run.
TEST_F(CliTest, BadInputEndsWithStatusTwoAndNoProbe) {
    // messagePart is only a piece of the German message, so the wording around it may change. It
    // has to be specific enough to show that the intended check rejected the input and not an
    // earlier one.
    struct Case {
        std::vector<std::string> args;
        const char* messagePart;
    };
    const std::vector<Case> cases = {
        {{}, "Kein Befehl"},
        {{"scna"}, "Unbekannter Befehl"},
        {{"--frobnicate"}, "Unbekannte Option"},
        {{"scan", "10.0.0.1"}, "Start- und eine Endadresse oder einen Block"},
        {{"scan", "10.0.0.0/33"}, "Ungültiger Block: \"10.0.0.0/33\""},
        {{"scan", "10.0.0.0/"}, "Ungültiger Block"},
        {{"scan", "10.0.0/24"}, "Ungültiger Block"},
        {{"scan", "10.0.0.0/024"}, "Ungültiger Block"},
        {{"scan", "10.0.0.0/+8"}, "Ungültiger Block"},
        {{"scan", "10.0.0.0/24x"}, "Ungültiger Block"},
        {{"scan", "10.0.0.0/24/8"}, "Ungültiger Block"},
        {{"scan", "10.0.0.0/15"}, "Bereich zu groß: 129.540 Adressen (höchstens 65.536)"},
        {{"scan", "0.0.0.0/0"}, "Bereich zu groß"},
        {{"scan", "10.0.0.255/32"}, "keine nutzbare Adresse"},
        {{"scan", "10.0.0.0/24", "10.0.0.9"}, "Startadresse: \"10.0.0.0/24\""},
        {{"scan", "-o"}, "Option --output braucht einen Wert"},
        // -S takes the rest of the word as its value, as getopt does.
        {{"scan", "-NSs"}, "Ungültige Auswahl für --show: \"s\""},
        {{"scan", "-n"}, "Unbekannte Option für scan: \"-n\""},  // nmap's "no names"; not ours
        {{"scan", "-p"}, "Unbekannte Option für scan: \"-p\""},  // nmap's ports
        {{"scan", "-Nx"}, "Unbekannte Option für scan: \"-x\""},
        {{"servers", "-N"}, "Unbekannte Option für servers: \"-N\""},
        {{"addresses", "-s"}, "Unbekannte Option für addresses: \"-s\""},
        {{"scan", "10.0.0.1", "10.0.0.2", "10.0.0.3"}, "Unerwartetes Argument"},
        {{"scan", "10.0.0", "10.0.0.9"}, "Startadresse: \"10.0.0\""},
        {{"scan", "10.0.0.1", "10.0.0.256"}, "Endadresse: \"10.0.0.256\""},
        {{"scan", "10.0.0.1.5", "10.0.0.9"}, "Startadresse"},
        {{"scan", "10.0.0.x", "10.0.0.9"}, "Startadresse"},
        {{"scan", "10.0.0.9", "10.0.0.1"}, "liegt über der Endadresse"},
        {{"scan", "10.0.0.1", "10.2.0.1"}, "Bereich zu groß: 129.541 Adressen (höchstens 65.536)"},
        {{"scan", "1.0.0.1", "250.0.0.1"}, "Bereich zu groß"},
        {{"scan", "10.0.0.1", "10.0.0.9", "--show", "all"}, "--show"},
        {{"scan", "10.0.0.1", "10.0.0.9", "--show"}, "braucht einen Wert"},
        {{"scan", "10.0.0.1", "10.0.0.9", "--names=yes"}, "nimmt keinen Wert"},
        {{"scan", "10.0.0.1", "10.0.0.9", "--base", "10.0.0.1"}, "Unbekannte Option für scan"},
        {{"scan", "10.0.0.1", "10.0.0.9", "--output", ""}, "Dateinamen"},
        {{"free"}, "Anzahl"},
        {{"free", "abc"}, "Ungültige Anzahl: \"abc\""},
        {{"free", "5x"}, "Ungültige Anzahl"},
        {{"free", "0"}, "1 bis 254"},
        {{"free", "255"}, "1 bis 254"},
        {{"free", "99999999999999999999"}, "Ungültige Anzahl"},
        {{"free", "-3"}, "Unbekannte Option"},
        {{"free", "5", "--base", "192.168.1"}, "Basisadresse"},
        {{"free", "5", "--base", "192.168.300.1"}, "Basisadresse"},
        {{"free", "5", "6"}, "Unerwartetes Argument"},
        {{"servers", "--profile", "Prot178"}, "Unbekanntes Profil: \"Prot178\""},
        {{"servers", "--profile"}, "braucht einen Wert"},
        {{"servers", "extra"}, "Unerwartetes Argument"},
        {{"servers", "--names"}, "Unbekannte Option für servers"},
        {{"servers", "--parallel"}, "Unbekannte Option für servers"},
        {{"scan", "10.0.0.1", "10.0.0.2", "--parallel=ja"}, "nimmt keinen Wert"},
        {{"scan", "10.0.0.1", "10.0.0.2", "--rate", "0"}, "Ungültige Rate: \"0\""},
        {{"scan", "10.0.0.1", "10.0.0.2", "--rate=10001"}, "1 bis 10000"},
        {{"free", "5", "--rate", "9999999999"}, "Ungültige Rate"},
        {{"free", "5", "--rate", "-5"}, "Ungültige Rate"},
        {{"servers", "--rate", "5"}, "Unbekannte Option für servers"},
        {{"addresses", "--show", "free"}, "Unbekannte Option für addresses"},
        {{"scan", "10.0.0.1", "10.0.0.9", "--format", "xml"}, "Unbekanntes Format: \"xml\""},
        {{"addresses", "--format"}, "braucht einen Wert"},
        {{"scan", "10.0.0.1", "10.0.0.9", "--compare", ""}, "--compare braucht"},
        {{"free", "3", "--compare", "earlier.json"}, "Unbekannte Option für free"},
        {{"scan", "10.0.0.1", "10.0.0.9", "-x"}, "Unbekannte Option für scan: \"-x\""},
        {{"scan", "10.0.0.1", "10.0.0.9", "--bogus=1"}, "Unbekannte Option für scan: \"--bogus\""},
        {{"scan", "10.0.0.1", "10.0.0.9", "--s", "x"},
         "Unbekannte Option für scan: \"--s\""},  // --show or --service?
        {{"free", "5", "--", "--names"}, "Unerwartetes Argument für free: \"--names\""},
        {{"scan", "--", "10.0.0.1", "10.0.0.9", "--help"}, "Unerwartetes Argument für scan: \"--help\""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args) shown += arg + " ";
        // Run() empties out and err before each call, so the checks below see this case's text
        // alone.
        EXPECT_EQ(Run(c.args), 2) << shown;
        EXPECT_NE(err.str().find(c.messagePart), std::string::npos) << shown << "\n" << err.str();
        // Every usage error must also point to --help, whatever the problem was.
        EXPECT_NE(err.str().find("--help"), std::string::npos) << shown;
        // Messages belong on standard error only, so a pipe or a redirected file never receives an
        // error text in place of results.
        EXPECT_EQ(out.str(), "") << shown;
        // The fake is not reset between cases and its calls add up. After one case that probes,
        // all later ones fail here too, so the first failure is the one to look at.
        EXPECT_TRUE(probes.Calls().empty()) << shown;
    }
}

// The format is settled by three things: a format given with -f is kept, an output file means the
// protocol, and otherwise a terminal gets the table and a pipe the protocol. The default filter
// then follows from the format and the command, unless --show was given.
TEST(CommandLineTest, TheTableIsTheDefaultOnATerminalOnly) {
    struct Case {
        std::vector<std::string> args;
        bool terminal;
        OutputFormat format;
        ListFilter filter;
    };
    // A scan's table lists reachable addresses only, even when -f table sends it to a pipe or a
    // file. The protocol keeps the free ones as well.
    const ListFilter reachable{true, false, false};
    const ListFilter both{true, true, false};
    const std::vector<Case> cases = {
        {{"scan"}, true, OutputFormat::Table, reachable},
        // Pipes and files keep the protocol with all its rows.
        {{"scan"}, false, OutputFormat::Protocol, both},
        {{"scan", "-o", "x.txt"}, true, OutputFormat::Protocol, both},
        {{"scan", "-f", "protocol"}, true, OutputFormat::Protocol, both},
        {{"scan", "-S", "free"}, true, OutputFormat::Table, {false, true, false}},
        {{"scan", "-f", "table"}, false, OutputFormat::Table, reachable},
        {{"scan", "-f", "table", "-o", "x.txt"}, false, OutputFormat::Table, reachable},
        // A free search's table shows what it found: the free addresses too.
        {{"free", "3"}, true, OutputFormat::Table, both},
        {{"addresses"}, true, OutputFormat::Table, both},
        {{"addresses"}, false, OutputFormat::Protocol, both},
    };
    for (const Case& c : cases) {
        std::string shown = c.terminal ? "terminal: " : "pipe: ";
        for (const std::string& arg : c.args) shown += arg + " ";
        const ParseResult r = ParseCommandLine(c.args);
        ASSERT_TRUE(r.command) << shown << r.error;
        // A copy, because ApplyOutputDefaults changes the command in place and the parse result is
        // const.
        ParsedCommand command = *r.command;
        ApplyOutputDefaults(command, c.terminal);
        // Format and filter are checked together, since a wrong format would usually bring the
        // wrong default filter with it.
        EXPECT_EQ(command.format, c.format) << shown;
        EXPECT_EQ(command.filter, c.filter) << shown;
    }
}

TEST_F(CliTest, HelpAndVersionSucceedWithoutProbing) {
    // Each expected text is a fragment that identifies the right page: "Befehle:" for the general
    // help, "Aufruf: qamo-ip" with the command's name for a command's own help. "qamo-ip 0."
    // leaves the rest of the version number open, so a new minor version does not break the test.
    const std::vector<std::pair<std::vector<std::string>, const char*>> cases = {
        {{"--help"}, "Befehle:"},
        {{"-h"}, "Befehle:"},
        {{"addresses", "--help"}, "Aufruf: qamo-ip addresses"},
        {{"servers", "--help"}, "Aufruf: qamo-ip servers"},
        {{"scan", "--help"}, "Aufruf: qamo-ip scan"},
        {{"free", "--help"}, "Aufruf: qamo-ip free"},
        // --help wins over bad input that comes with it.
        {{"scan", "999.1.1.1", "--help"}, "Aufruf: qamo-ip scan"},
        {{"--version"}, "qamo-ip 0."},
    };
    for (const auto& [args, expected] : cases) {
        EXPECT_EQ(Run(args), 0) << args[0];
        EXPECT_NE(out.str().find(expected), std::string::npos) << args[0] << "\n" << out.str();
        // Help that was asked for is a result and goes to standard output with status 0, unlike
        // the usage errors above, which go to standard error.
        EXPECT_EQ(err.str(), "");
    }
    // One check after the loop is enough, because the recorded calls add up over all the runs.
    EXPECT_TRUE(probes.Calls().empty());
}

TEST_F(CliTest, VersionNamesThePathEchoRequestsTake) {
    const std::pair<EchoPath, const char*> cases[] = {
        {EchoPath::HelperRaw, "Echo-Anfragen: Hilfsprozess qamo-ip-probe, Raw-Socket"},
        {EchoPath::HelperDatagram, "Echo-Anfragen: Hilfsprozess qamo-ip-probe, ICMP-Datagramm-Socket"},
        {EchoPath::OwnDatagram, "Echo-Anfragen: ICMP-Datagramm-Socket"},
        {EchoPath::None, "Echo-Anfragen: keine erlaubt"},
    };
    for (const auto& [path, expected] : cases) {
        // The init-capture gives the lambda its own copy of the value. In C++17 a structured
        // binding cannot be captured by its plain name.
        environment.echoPath = [path = path] { return path; };
        EXPECT_EQ(Run({"--version"}), 0);
        EXPECT_NE(out.str().find(expected), std::string::npos) << out.str();
    }
    // Without a helper the process's own socket decides.
    environment.echoPath = nullptr;
    // The fixture's echoSocketMode callback reads this member each time it is called, so setting
    // it here is enough to take the echo privilege away for the next run.
    echoMode = EchoSocketMode::None;
    EXPECT_EQ(Run({"-V"}), 0);
    // The text is the same as for EchoPath::None above, so the user reads one wording whether the
    // helper or the process's own socket gave the answer. The run also covers -V as the short form
    // of --version.
    EXPECT_NE(out.str().find("Echo-Anfragen: keine erlaubt"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace qamo
