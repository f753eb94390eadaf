#include "cli/CommandLine.h"

#include "cli/AddressBlock.h"
#include "net/Ipv4Address.h"
#include "net/SweepSchedule.h"
#include "scan/RangeScan.h"
#include "scan/ServerSettings.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace qamo {

namespace {

bool IsAllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::optional<CliCommand> CommandForWord(std::string_view word) {
    if (word == "addresses") return CliCommand::Addresses;
    if (word == "servers") return CliCommand::Servers;
    if (word == "scan") return CliCommand::Scan;
    if (word == "free") return CliCommand::Free;
    return std::nullopt;
}

bool IsHelpOption(std::string_view arg) { return arg == "--help" || arg == "-h"; }
bool IsVersionOption(std::string_view arg) { return arg == "--version" || arg == "-V"; }

ParseResult Fail(std::string message, CliCommand command = CliCommand::None) {
    ParseResult result;
    result.error = std::move(message);
    result.errorCommand = command;
    return result;
}

ParsedCommand Request(CliAction action, CliCommand command = CliCommand::None) {
    ParsedCommand parsed;
    parsed.action = action;
    parsed.command = command;
    return parsed;
}

ParseResult Succeed(ParsedCommand command) {
    ParseResult result;
    result.command = std::move(command);
    return result;
}

// Which options each command takes; "value" options need an argument. The
// short letters stay clear of the meanings the usual tools give them: no -n
// (no name lookup in nmap), no -p (ports), no -c (a count in ping and fping);
// --compare and --profile are rare enough to go without one.
struct OptionRule {
    std::string_view name;
    bool takesValue;
    char shortName;  // 0: none
};

std::vector<OptionRule> OptionsOf(CliCommand command) {
    switch (command) {
    case CliCommand::Servers:
        return {{"--profile", true, 0}, {"--format", true, 'f'}};
    case CliCommand::Scan:
        return {{"--names", false, 'N'}, {"--service", false, 's'}, {"--parallel", false, 'P'},
                {"--show", true, 'S'},   {"--output", true, 'o'},   {"--format", true, 'f'},
                {"--compare", true, 0},  {"--rate", true, 0}};
    case CliCommand::Free:
        return {{"--base", true, 'b'},      {"--names", false, 'N'}, {"--service", false, 's'},
                {"--parallel", false, 'P'}, {"--show", true, 'S'},   {"--output", true, 'o'},
                {"--format", true, 'f'},    {"--rate", true, 0}};
    case CliCommand::Addresses:
        return {{"--format", true, 'f'}};
    case CliCommand::None:
        break;
    }
    return {};
}

// Sets one option on the command; returns an error text or "".
std::string ApplyOption(ParsedCommand& parsed, std::string_view name, const std::string& value) {
    if (name == "--names") {
        parsed.options.lookUpNames = true;
    } else if (name == "--service") {
        parsed.options.testService = true;
    } else if (name == "--parallel") {
        parsed.options.parallel = true;
    } else if (name == "--show") {
        const auto filter = ParseShowList(value);
        if (!filter)
            return "Ungültige Auswahl für --show: \"" + value +
                   "\" (erlaubt: reachable, free, devices, durch Komma getrennt)";
        parsed.filter = *filter;
        parsed.showChosen = true;
    } else if (name == "--output") {
        if (value.empty()) return "--output braucht einen Dateinamen";
        // "-" is standard output, as without the option.
        if (value != "-") parsed.outputPath = value;
    } else if (name == "--base") {
        if (!Ipv4Address::Parse(value))
            return "Ungültige Basisadresse: \"" + value +
                   "\" (erwartet: vier Zahlen 0..255, z. B. 192.168.1.10)";
        parsed.base = value;
    } else if (name == "--profile") {
        const auto selection = ProfileSelectionForName(value);
        if (!selection) return "Unbekanntes Profil: \"" + value + "\" (erlaubt: Public, Priv192, Prot194)";
        parsed.profileSelection = *selection;
    } else if (name == "--format") {
        const auto format = ParseOutputFormat(value);
        if (!format) return "Unbekanntes Format: \"" + value + "\" (erlaubt: table, protocol, csv, json)";
        parsed.format = *format;
        parsed.formatChosen = true;
    } else if (name == "--rate") {
        const std::uint64_t rate = IsAllDigits(value) && value.size() <= 6 ? std::stoull(value) : 0;
        if (rate < 1 || rate > kMaxArpPerSecond)
            return "Ungültige Rate: \"" + value + "\" (erwartet: ARP-Anfragen je Sekunde, 1 bis " +
                   std::to_string(kMaxArpPerSecond) + ")";
        parsed.arpRate = static_cast<std::uint32_t>(rate);
    } else if (name == "--compare") {
        if (value.empty()) return "--compare braucht eine JSON-Datei eines früheren Scans";
        parsed.comparePath = value;
    }
    return {};
}

// getopt_long's code for OptionsOf(command)[i] is kFirstOptionCode + i, or
// its short letter when it has one.
constexpr int kFirstOptionCode = 0x100;
// The option string starts with "-", which hands each positional back in
// place (code 1), so options and positionals may be mixed whatever
// POSIXLY_CORRECT says, and ":", which reports a missing value as ':' and
// lets getopt print nothing itself. The short letters follow.
constexpr char kOptionStringStart[] = "-:";
constexpr int kPositional = 1;

std::string ShortOptionString(const std::vector<OptionRule>& rules) {
    std::string text = kOptionStringStart;
    for (const OptionRule& rule : rules) {
        if (rule.shortName == 0) continue;
        text += rule.shortName;
        if (rule.takesValue) text += ':';
    }
    return text;
}

// Reads the options of parsed.command from args (args[0] is the command
// word) with getopt_long, applies them and collects the positionals; "--"
// ends the options. Returns an error text or "".
std::string ReadOptions(ParsedCommand& parsed, const std::vector<std::string>& args,
                        std::vector<std::string>& positionals) {
    const std::vector<OptionRule> rules = OptionsOf(parsed.command);
    std::vector<std::string> names;  // without the leading "--"
    names.reserve(rules.size());
    for (const OptionRule& rule : rules) names.emplace_back(rule.name.substr(2));
    std::vector<option> longOptions;
    longOptions.reserve(rules.size() + 1);
    for (std::size_t i = 0; i < rules.size(); ++i)
        longOptions.push_back(
            {names[i].c_str(), rules[i].takesValue ? required_argument : no_argument, nullptr,
             rules[i].shortName != 0 ? rules[i].shortName : kFirstOptionCode + static_cast<int>(i)});
    longOptions.push_back({});
    const std::string optionString = ShortOptionString(rules);

    // getopt_long wants writable C strings; the copies live until the end.
    std::vector<std::string> words(args);
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    const std::string commandName = CommandName(parsed.command);
    const auto ruleOf = [&](int code) -> const OptionRule* {
        for (std::size_t i = 0; i < rules.size(); ++i)
            if (code == kFirstOptionCode + static_cast<int>(i) || (code != 0 && code == rules[i].shortName))
                return &rules[i];
        return nullptr;
    };
    optind = 0;  // 0, not 1: glibc starts over completely
    opterr = 0;
    while (true) {
        const int code = getopt_long(argc, argv.data(), optionString.c_str(), longOptions.data(), nullptr);
        if (code == -1) break;
        if (code == kPositional) {
            positionals.emplace_back(optarg);
        } else if (code == ':') {
            const OptionRule* rule = ruleOf(optopt);
            // MinGW's getopt_long reports a value given to a flag ("--names=x")
            // this way, glibc's as '?'.
            if (rule != nullptr && !rule->takesValue)
                return "Option " + std::string(rule->name) + " nimmt keinen Wert";
            return "Option " + std::string(rule != nullptr ? rule->name : "") + " braucht einen Wert";
        } else if (code == '?') {
            // A known code here is a flag given a value ("--names=x").
            if (const OptionRule* rule = ruleOf(optopt))
                return "Option " + std::string(rule->name) + " nimmt keinen Wert";
            // An unknown long option is the element just passed; an unknown
            // short one is its letter.
            std::string name = optopt != 0 ? std::string("-") + static_cast<char>(optopt) : argv[optind - 1];
            name = name.substr(0, name.find('='));
            return "Unbekannte Option für " + commandName + ": \"" + name + "\"";
        } else if (const OptionRule* rule = ruleOf(code)) {
            std::string error = ApplyOption(parsed, rule->name, optarg != nullptr ? optarg : "");
            if (!error.empty()) return error;
        }
    }
    for (int i = optind; i < argc; ++i) positionals.emplace_back(words[static_cast<std::size_t>(i)]);
    return {};
}

std::string InvalidAddressText(const std::string& what, const std::string& text) {
    return "Ungültige " + what + ": \"" + text + "\" (erwartet: vier Zahlen 0..255, z. B. 192.168.1.10)";
}

// Stores a checked range of usable addresses from start to end.
std::string SetScanRange(ParsedCommand& parsed, std::uint32_t start, std::uint32_t end) {
    const std::uint64_t usable = CountUsableAddresses(start, end);
    if (usable > kMaxRangeAddresses) return RangeTooLargeText(usable);
    parsed.first = FormatIPv4(static_cast<int>(start >> 24), static_cast<int>((start >> 16) & 0xFFu),
                              static_cast<int>((start >> 8) & 0xFFu), static_cast<int>(start & 0xFFu));
    parsed.last = FormatIPv4(static_cast<int>(end >> 24), static_cast<int>((end >> 16) & 0xFFu),
                             static_cast<int>((end >> 8) & 0xFFu), static_cast<int>(end & 0xFFu));
    parsed.rangeSize = usable;
    return {};
}

// scan takes FIRST LAST, a block (192.168.1.0/24) or nothing (this PC's /24,
// found when the run starts).
std::string ApplyScanRange(ParsedCommand& parsed, const std::vector<std::string>& positionals) {
    if (positionals.empty()) {
        parsed.rangeFromThisPc = true;
        return {};
    }
    if (positionals.size() == 1) {
        const std::string& text = positionals[0];
        if (!IsAddressBlockText(text))
            return "scan braucht eine Start- und eine Endadresse oder einen Block wie 192.168.1.0/24";
        const auto block = ParseAddressBlock(text);
        if (!block)
            return "Ungültiger Block: \"" + text +
                   "\" (erwartet: Adresse/Präfixlänge 0..32, z. B. 192.168.1.0/24)";
        if (CountUsableAddresses(block->first, block->last) == 0)
            return "Der Block " + text + " enthält keine nutzbare Adresse";
        return SetScanRange(parsed, block->first, block->last);
    }
    if (positionals.size() > 2) return "Unerwartetes Argument für scan: \"" + positionals[2] + "\"";
    const auto first = Ipv4Address::Parse(positionals[0]);
    if (!first) return InvalidAddressText("Startadresse", positionals[0]);
    const auto last = Ipv4Address::Parse(positionals[1]);
    if (!last) return InvalidAddressText("Endadresse", positionals[1]);
    const std::uint32_t start = first->ToHostOrder();
    const std::uint32_t end = last->ToHostOrder();
    if (start > end) return "Startadresse " + positionals[0] + " liegt über der Endadresse " + positionals[1];
    return SetScanRange(parsed, start, end);
}

// Checks the positional arguments of a command and stores them.
std::string ApplyPositionals(ParsedCommand& parsed, const std::vector<std::string>& positionals) {
    const std::string name = CommandName(parsed.command);
    switch (parsed.command) {
    case CliCommand::Addresses:
    case CliCommand::Servers:
        if (!positionals.empty()) return "Unerwartetes Argument für " + name + ": \"" + positionals[0] + "\"";
        return {};
    case CliCommand::Scan:
        return ApplyScanRange(parsed, positionals);
    case CliCommand::Free:
        if (positionals.empty()) return "free braucht die Anzahl der gesuchten freien Adressen";
        if (positionals.size() > 1) return "Unerwartetes Argument für free: \"" + positionals[1] + "\"";
        if (!ParseFreeCount(positionals[0]))
            return "Ungültige Anzahl: \"" + positionals[0] + "\" (erwartet: eine Zahl von 1 bis 254)";
        parsed.countText = positionals[0];
        return {};
    case CliCommand::None:
        break;
    }
    return {};
}

}  // namespace

const char* CommandName(CliCommand command) {
    switch (command) {
    case CliCommand::Addresses:
        return "addresses";
    case CliCommand::Servers:
        return "servers";
    case CliCommand::Scan:
        return "scan";
    case CliCommand::Free:
        return "free";
    case CliCommand::None:
        break;
    }
    return "";
}

std::optional<int> ParseFreeCount(std::string_view text) {
    if (!IsAllDigits(text) || text.size() > 3) return std::nullopt;
    int value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    if (value < 1 || value > 254) return std::nullopt;
    return value;
}

std::optional<ListFilter> ParseShowList(std::string_view text) {
    ListFilter filter;
    if (text.empty()) return std::nullopt;
    std::size_t begin = 0;
    while (true) {
        const std::size_t comma = text.find(',', begin);
        const std::string_view word =
            text.substr(begin, comma == std::string_view::npos ? std::string_view::npos : comma - begin);
        if (word == "reachable")
            filter.reachable = true;
        else if (word == "free")
            filter.free = true;
        else if (word == "devices")
            filter.devicesOnly = true;
        else
            return std::nullopt;
        if (comma == std::string_view::npos) break;
        begin = comma + 1;
    }
    return filter;
}

std::optional<int> ProfileSelectionForName(std::string_view name) {
    ServerSettings settings;
    settings.InitServerSettings();
    for (std::size_t i = 0; i < settings.m_serverProfiles.size(); ++i)
        if (EqualsIgnoringCase(settings.m_serverProfiles[i].name, name)) return static_cast<int>(i);
    return std::nullopt;
}

namespace {

// The options Qt itself reads from the window's command line, without the
// leading dash (Qt also takes them with two), and whether each takes a value.
struct WindowOption {
    std::string_view name;
    bool takesValue;
};
constexpr WindowOption kWindowOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true},    {"style", true},
    {"stylesheet", true},      {"session", true},
    {"display", true},         {"geometry", true},
    {"title", true},           {"name", true},
    {"visual", true},          {"reverse", false},
    {"widgetcount", false},    {"nograb", false},
    {"dograb", false},         {"sync", false},
    {"testability", false},
};

// True when args from index on are options Qt reads for the window.
bool AreWindowOptions(int argc, char** argv, int index) {
    while (index < argc) {
        std::string_view arg = argv[index] ? argv[index] : "";
        if (arg.size() < 2 || arg[0] != '-') return false;
        arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        const auto* option = std::find_if(std::begin(kWindowOptions), std::end(kWindowOptions),
                                          [name](const WindowOption& o) { return o.name == name; });
        if (option == std::end(kWindowOptions)) return false;
        index += (option->takesValue && equals == std::string_view::npos) ? 2 : 1;
        if (index > argc) return false;
    }
    return true;
}

}  // namespace

bool CommandSendsProbes(const std::vector<std::string>& args) {
    const ParseResult parsed = ParseCommandLine(args);
    return parsed.command && parsed.command->action == CliAction::Run &&
           parsed.command->command != CliCommand::Addresses;
}

bool CommandNeedsProbeHelper(const std::vector<std::string>& args) {
    const ParseResult parsed = ParseCommandLine(args);
    return CommandSendsProbes(args) || (parsed.command && parsed.command->action == CliAction::Version);
}

bool IsCommandLineInvocation(int argc, char** argv) {
    if (argc < 2 || argv[1] == nullptr) return false;
    // Everything that is not an option of the window goes to the command
    // line, which names what it does not know (exit status 2) instead of
    // leaving it to Qt, which would need a display just to say nothing.
    return !AreWindowOptions(argc, argv, 1);
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    if (args.empty()) return Fail("Kein Befehl angegeben");
    const std::string& word = args[0];
    if (IsHelpOption(word)) return Succeed(Request(CliAction::Help));
    if (IsVersionOption(word)) return Succeed(Request(CliAction::Version));
    const auto command = CommandForWord(word);
    if (!command) {
        if (!word.empty() && word[0] == '-') return Fail("Unbekannte Option: \"" + word + "\"");
        return Fail("Unbekannter Befehl: \"" + word + "\"");
    }

    ParsedCommand parsed;
    parsed.command = *command;
    // --help anywhere after the command (up to "--") wins over everything else.
    for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i)
        if (IsHelpOption(args[i])) return Succeed(Request(CliAction::Help, *command));

    std::vector<std::string> positionals;
    if (std::string error = ReadOptions(parsed, args, positionals); !error.empty())
        return Fail(std::move(error), *command);
    if (std::string error = ApplyPositionals(parsed, positionals); !error.empty())
        return Fail(std::move(error), *command);
    return Succeed(std::move(parsed));
}

void ApplyOutputDefaults(ParsedCommand& command, bool standardOutputIsTerminal) {
    if (!command.formatChosen && !command.outputPath && standardOutputIsTerminal)
        command.format = OutputFormat::Table;
    if (command.format == OutputFormat::Table && command.command == CliCommand::Scan && !command.showChosen)
        command.filter = ListFilter{true, false, false};
}

}  // namespace qamo
