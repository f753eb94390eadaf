#include "cli/CommandLine.h"

#include "scan/RangeScan.h"
#include "scan/ServerSettings.h"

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
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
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

// Which options each command takes; "value" options need an argument.
struct OptionSpec {
    std::string_view name;
    bool takesValue;
};

std::vector<OptionSpec> OptionsOf(CliCommand command) {
    switch (command) {
    case CliCommand::Servers:
        return {{"--profile", true}, {"--format", true}};
    case CliCommand::Scan:
        return {{"--names", false}, {"--service", false}, {"--show", true}, {"--output", true},
                {"--format", true}, {"--compare", true}};
    case CliCommand::Free:
        return {{"--base", true},   {"--names", false}, {"--service", false},
                {"--show", true},   {"--output", true}, {"--format", true}};
    case CliCommand::Addresses:
        return {{"--format", true}};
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
    } else if (name == "--show") {
        const auto filter = ParseShowList(value);
        if (!filter)
            return "Ungültige Auswahl für --show: \"" + value +
                   "\" (erlaubt: reachable, free, devices, durch Komma getrennt)";
        parsed.filter = *filter;
    } else if (name == "--output") {
        if (value.empty()) return "--output braucht einen Dateinamen";
        parsed.outputPath = value;
    } else if (name == "--base") {
        if (!ParseStrictIPv4(value))
            return "Ungültige Basisadresse: \"" + value + "\" (erwartet: vier Zahlen 0..255, z. B. 192.168.1.10)";
        parsed.base = value;
    } else if (name == "--profile") {
        const auto selection = ProfileSelectionForName(value);
        if (!selection) return "Unbekanntes Profil: \"" + value + "\" (erlaubt: Public, Priv192, Prot194)";
        parsed.profileSelection = *selection;
    } else if (name == "--format") {
        const auto format = ParseOutputFormat(value);
        if (!format) return "Unbekanntes Format: \"" + value + "\" (erlaubt: protocol, csv, json)";
        parsed.format = *format;
    } else if (name == "--compare") {
        if (value.empty()) return "--compare braucht eine JSON-Datei eines früheren Scans";
        parsed.comparePath = value;
    }
    return {};
}

std::string InvalidAddressText(const std::string& what, const std::string& text) {
    return "Ungültige " + what + ": \"" + text + "\" (erwartet: vier Zahlen 0..255, z. B. 192.168.1.10)";
}

// Checks the positional arguments of a command and stores them.
std::string ApplyPositionals(ParsedCommand& parsed, const std::vector<std::string>& positionals) {
    const std::string name = CommandName(parsed.command);
    switch (parsed.command) {
    case CliCommand::Addresses:
    case CliCommand::Servers:
        if (!positionals.empty()) return "Unerwartetes Argument für " + name + ": \"" + positionals[0] + "\"";
        return {};
    case CliCommand::Scan: {
        if (positionals.size() < 2) return "scan braucht eine Start- und eine Endadresse";
        if (positionals.size() > 2) return "Unerwartetes Argument für scan: \"" + positionals[2] + "\"";
        const auto first = ParseStrictIPv4(positionals[0]);
        if (!first) return InvalidAddressText("Startadresse", positionals[0]);
        const auto last = ParseStrictIPv4(positionals[1]);
        if (!last) return InvalidAddressText("Endadresse", positionals[1]);
        const std::uint32_t start = CombineOctets((*first)[0], (*first)[1], (*first)[2], (*first)[3]);
        const std::uint32_t end = CombineOctets((*last)[0], (*last)[1], (*last)[2], (*last)[3]);
        if (start > end)
            return "Startadresse " + positionals[0] + " liegt über der Endadresse " + positionals[1];
        const std::uint64_t usable = CountUsableAddresses(start, end);
        if (usable > kMaxRangeAddresses) return RangeTooLargeText(usable);
        parsed.first = positionals[0];
        parsed.last = positionals[1];
        parsed.rangeSize = usable;
        return {};
    }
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
    case CliCommand::Addresses: return "addresses";
    case CliCommand::Servers: return "servers";
    case CliCommand::Scan: return "scan";
    case CliCommand::Free: return "free";
    case CliCommand::None: break;
    }
    return "";
}

std::optional<Octets> ParseStrictIPv4(std::string_view text) {
    Octets octets{};
    std::size_t index = 0;
    std::size_t begin = 0;
    while (true) {
        const std::size_t dot = text.find('.', begin);
        const std::string_view segment =
            text.substr(begin, dot == std::string_view::npos ? std::string_view::npos : dot - begin);
        if (index >= 4 || !IsAllDigits(segment) || segment.size() > 3) return std::nullopt;
        if (segment.size() > 1 && segment[0] == '0') return std::nullopt;
        int value = 0;
        for (char c : segment) value = value * 10 + (c - '0');
        if (value > 255) return std::nullopt;
        octets[index++] = value;
        if (dot == std::string_view::npos) break;
        begin = dot + 1;
    }
    if (index != 4) return std::nullopt;
    return octets;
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
        if (word == "reachable") filter.reachable = true;
        else if (word == "free") filter.free = true;
        else if (word == "devices") filter.devicesOnly = true;
        else return std::nullopt;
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

bool IsCommandLineInvocation(int argc, char** argv) {
    if (argc < 2 || argv[1] == nullptr) return false;
    const std::string_view first = argv[1];
    if (IsHelpOption(first) || IsVersionOption(first)) return true;
    return !first.empty() && first[0] != '-';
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
    // --help anywhere after the command wins over everything else.
    for (std::size_t i = 1; i < args.size(); ++i)
        if (IsHelpOption(args[i])) return Succeed(Request(CliAction::Help, *command));

    const std::vector<OptionSpec> options = OptionsOf(*command);
    std::vector<std::string> positionals;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg[0] != '-') {
            positionals.push_back(arg);
            continue;
        }
        // "--name=value" or "--name value"
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const auto known = std::find_if(options.begin(), options.end(),
                                        [&](const OptionSpec& option) { return option.name == name; });
        if (known == options.end())
            return Fail("Unbekannte Option für " + std::string(CommandName(*command)) + ": \"" + name + "\"",
                        *command);
        std::string value;
        if (known->takesValue) {
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return Fail("Option " + name + " braucht einen Wert", *command);
            }
        } else if (equals != std::string::npos) {
            return Fail("Option " + name + " nimmt keinen Wert", *command);
        }
        if (std::string error = ApplyOption(parsed, name, value); !error.empty())
            return Fail(std::move(error), *command);
    }
    if (std::string error = ApplyPositionals(parsed, positionals); !error.empty())
        return Fail(std::move(error), *command);
    return Succeed(std::move(parsed));
}

}  // namespace qamo
