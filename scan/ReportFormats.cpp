/*
 * Turns a finished run into CSV or JSON text and reads a scan's JSON back as a ScanFile. ReportCsv
 * picks a row writer by the kind of the run, while ReportJson puts one document together from the
 * small helpers. ReadScanJson first measures the nesting, then parses with a callback that makes a
 * record of each host and drops its JSON, and only afterwards checks tool, version, command and
 * parameters. The writing and the reading half share the member names and the words of the show
 * list, so a name changed in one must change in the other.
 */
#include "scan/ReportFormats.h"

#include "scan/CsvText.h"
#include "scan/OutsideText.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace qamo {

namespace {

using Json = nlohmann::ordered_json;

const char* Bit(bool value) { return value ? "1" : "0"; }

// Zero padding keeps the width fixed for years up to 9999: month 3 and hour 7 come out as 03 and
// 07, so such times also sort as text. The form carries neither seconds nor a time zone.
std::string IsoTime(const ProtocolTime& t) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04i-%02i-%02iT%02i:%02i", t.year, t.month, t.day, t.hour,
                  t.minute);
    return buffer;
}

// The vendor of a record's MAC, only when the flag says the MAC was learnt.
std::string HostVendor(const HostRecord& host, const MacVendors& vendors) {
    return host.Has(HOST_MAC_KNOWN) ? vendors.Lookup(host.mac) : std::string();
}

// These words end up in the parameter "show", and ReadScanJson turns the same three back into a
// ListFilter. With no box set the list is empty, which still gives the JSON array the reader
// insists on.
std::vector<std::string> ShowWords(const ListFilter& filter) {
    std::vector<std::string> words;
    if (filter.reachable) words.emplace_back("reachable");
    if (filter.free) words.emplace_back("free");
    if (filter.devicesOnly) words.emplace_back("devices");
    return words;
}

// Pairs an outcome with its endpoint by position alone: 0 is varno, 1 is ostrum and anything
// higher is download. The services of a ServerTestOutcome must therefore stay in that order. The
// result refers into profile and lives no longer than it.
const ServiceEndpoint& EndpointOf(const ServerProfile& profile, std::size_t index) {
    return index == 0 ? profile.varno : index == 1 ? profile.ostrum : profile.download;
}

// ------------------------------------------------------------------ CSV

// A flag where its test ran, "" where it did not, so that "not tested" is
// told apart from 0.
const char* TestedBit(bool tested, bool value) { return tested ? Bit(value) : ""; }

std::string HostsCsv(const RunReport& report, const MacVendors& vendors) {
    // The header and the record in the loop are matched by position only, so a new column has to
    // go into both at the same place.
    std::string csv = CsvRecord({"ip", "reachable", "mac_known", "name_known", "service_open", "qamo_device",
                                 "mac", "vendor", "name", "arp_only"});
    for (const HostRecord& host : report.hosts) {
        // Only an answering host gets the MAC lookup, the name lookup and
        // the service test. The scan tells devices by their MAC and looks up
        // no name for one; the free search tells no devices.
        const bool scan = report.kind == ReportKind::Scan;
        const bool reachable = host.Has(HOST_REACHABLE);
        const bool macKnown = host.Has(HOST_MAC_KNOWN);
        const bool device = host.Has(HOST_QAMO_DEVICE);
        // Example: for an answering device with name lookup switched on, a scan leaves name_known
        // empty because no lookup took place, while a free search writes 0 or 1.
        const bool nameTested = reachable && report.options.lookUpNames && !(scan && device);
        // A record with no flag set gets 0 for reachable and empty fields for the four tests after
        // it. The mac and name texts are written whatever the flags say; only the vendor depends
        // on HOST_MAC_KNOWN.
        csv += CsvRecord({host.ip, Bit(reachable), TestedBit(reachable, macKnown),
                          TestedBit(nameTested, host.Has(HOST_NAME_KNOWN)),
                          TestedBit(reachable && report.options.testService, host.Has(HOST_SERVICE_OPEN)),
                          TestedBit(scan && macKnown, device), host.mac, HostVendor(host, vendors), host.name,
                          Bit(host.arpOnly)});
    }
    return csv;
}

std::string ServersCsv(const RunReport& report) {
    std::string csv = CsvRecord({"service", "address", "port", "reachable", "port_open", "text"});
    // Without a server test the document is the header row alone, so a reader still finds the
    // columns.
    if (!report.serverTest) return csv;
    const auto& services = report.serverTest->outcome.services;
    for (std::size_t i = 0; i < services.size(); ++i) {
        const ServiceEndpoint& endpoint = EndpointOf(report.serverTest->profile, i);
        csv += CsvRecord({services[i].label, endpoint.address, endpoint.port, Bit(services[i].reachable),
                          Bit(services[i].portOpen), services[i].text});
    }
    return csv;
}

std::string AddressesCsv(const RunReport& report, const MacVendors& vendors) {
    std::string csv = CsvRecord({"ip", "mac", "vendor", "host_name"});
    // The host name is repeated in every row because CSV has no place beside the rows; the JSON
    // form takes it once from report.hostName.
    for (const LocalAddressRecord& address : report.localAddresses)
        csv += CsvRecord({address.ip, address.mac, vendors.Lookup(address.mac), address.hostName});
    return csv;
}

// ------------------------------------------------------------------ JSON

Json ParametersJson(const RunReport& report) {
    Json parameters = Json::object();
    // Scan and Free leave the switch with break to reach the members they share below it; Servers
    // and Addresses have none of those and return from inside.
    switch (report.kind) {
    case ReportKind::Scan:
        parameters["first"] = report.first;
        parameters["last"] = report.last;
        break;
    case ReportKind::Free:
        parameters["count"] = report.count;
        // A base that was not given is written as null, so the member is there in every free
        // search.
        parameters["base"] = report.base ? Json(*report.base) : Json(nullptr);
        break;
    case ReportKind::Servers:
        parameters["profile"] = report.serverTest ? Json(report.serverTest->profile.name) : Json(nullptr);
        return parameters;
    case ReportKind::Addresses:
        return parameters;
    }
    // ReadScanJson refuses a scan that lacks one of these three, so they are written even when
    // they are false or empty.
    parameters["names"] = report.options.lookUpNames;
    parameters["service"] = report.options.testService;
    parameters["show"] = ShowWords(report.filter);
    return parameters;
}

Json ServerTestJson(const RunReport& report) {
    // The caller stores this null under "serverTest", so the member exists in every document,
    // tested or not.
    if (!report.serverTest) return nullptr;
    Json services = Json::array();
    const auto& outcomes = report.serverTest->outcome.services;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const ServiceEndpoint& endpoint = EndpointOf(report.serverTest->profile, i);
        services.push_back({{"service", outcomes[i].label},
                            {"address", endpoint.address},
                            {"port", endpoint.port},
                            {"reachable", outcomes[i].reachable},
                            {"portOpen", outcomes[i].portOpen},
                            {"text", outcomes[i].text}});
    }
    return {{"profile", report.serverTest->profile.name}, {"services", services}};
}

Json HostJson(const HostRecord& host, const MacVendors& vendors) {
    // A braced list whose entries are all pairs starting with a string becomes a JSON object. The
    // flags are plain true or false here: unlike the CSV, this form does not tell "not tested"
    // from "no".
    return {{"ip", host.ip},
            {"reachable", host.Has(HOST_REACHABLE)},
            {"macKnown", host.Has(HOST_MAC_KNOWN)},
            {"nameKnown", host.Has(HOST_NAME_KNOWN)},
            {"serviceOpen", host.Has(HOST_SERVICE_OPEN)},
            {"qamoDevice", host.Has(HOST_QAMO_DEVICE)},
            {"mac", host.mac},
            {"vendor", HostVendor(host, vendors)},
            {"name", host.name},
            {"arpOnly", host.arpOnly}};
}

// Member name of object as a text, or nothing when it is missing or no text.
std::optional<std::string> TextMember(const Json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// Takes only a real JSON boolean. A 1 or the text "true" counts as missing, which makes
// HostFromJson give up the whole host.
std::optional<bool> BoolMember(const Json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_boolean()) return std::nullopt;
    return found->get<bool>();
}

// Wants all three texts and all five flags, since a gap filled with a default would later look
// like a change in the comparison. An empty mac or name is fine, as HostJson writes those for
// hosts where nothing was learnt.
std::optional<HostRecord> HostFromJson(const Json& host) {
    if (!host.is_object()) return std::nullopt;
    const auto ip = TextMember(host, "ip");
    const auto mac = TextMember(host, "mac");
    const auto name = TextMember(host, "name");
    if (!ip || !mac || !name) return std::nullopt;
    HostRecord record;
    record.ip = *ip;
    record.mac = *mac;
    record.name = *name;
    // The same member names as in HostJson, each with the bit it stands for in HostRecord::state.
    const std::pair<const char*, std::int32_t> flags[] = {{"reachable", HOST_REACHABLE},
                                                          {"macKnown", HOST_MAC_KNOWN},
                                                          {"nameKnown", HOST_NAME_KNOWN},
                                                          {"serviceOpen", HOST_SERVICE_OPEN},
                                                          {"qamoDevice", HOST_QAMO_DEVICE}};
    for (const auto& [member, flag] : flags) {
        const auto value = BoolMember(host, member);
        if (!value) return std::nullopt;
        if (*value) record.state |= flag;
    }
    return record;
}

}  // namespace

// This word becomes "command" in the JSON, and ReadScanJson accepts only "scan" there. The empty
// text after the switch is reached only by a value outside the enum.
const char* ReportKindName(ReportKind kind) {
    switch (kind) {
    case ReportKind::Scan:
        return "scan";
    case ReportKind::Free:
        return "free";
    case ReportKind::Servers:
        return "servers";
    case ReportKind::Addresses:
        return "addresses";
    }
    return "";
}

// Scan and free search share one table layout. A comparison held by the report does not appear in
// CSV; only ReportJson writes it.
std::string ReportCsv(const RunReport& report, const MacVendors& vendors) {
    switch (report.kind) {
    case ReportKind::Scan:
    case ReportKind::Free:
        return HostsCsv(report, vendors);
    case ReportKind::Servers:
        return ServersCsv(report);
    case ReportKind::Addresses:
        return AddressesCsv(report, vendors);
    }
    return {};
}

std::string ReportJson(const RunReport& report, const MacVendors& vendors) {
    // An ordered_json keeps members in the order they are assigned, so the order of these
    // statements is the order in the output.
    Json document;
    document["tool"] = "qamo-ip";
    document["formatVersion"] = kReportFormatVersion;
    document["command"] = ReportKindName(report.kind);
    document["parameters"] = ParametersJson(report);
    document["time"] = IsoTime(report.time);
    document["pcAddress"] = report.pcAddress;
    document["serverTest"] = ServerTestJson(report);
    // The other two kinds get no "hosts" member at all, rather than an empty list that would read
    // like a search without results.
    if (report.kind == ReportKind::Scan || report.kind == ReportKind::Free) {
        document["workMode"] = report.workMode;
        Json hosts = Json::array();
        for (const HostRecord& host : report.hosts) hosts.push_back(HostJson(host, vendors));
        document["hosts"] = std::move(hosts);
    }
    if (report.comparison) {
        Json changes = Json::array();
        for (const HostChange& change : report.comparison->changes)
            changes.push_back(
                {{"ip", change.ip}, {"change", HostChangeWord(change.kind)}, {"details", change.details}});
        document["comparison"] = {{"file", report.comparison->file},
                                  {"earlierTime", report.comparison->earlierTime},
                                  {"changes", std::move(changes)}};
    }
    if (report.kind == ReportKind::Addresses) {
        document["hostName"] = report.hostName;
        Json addresses = Json::array();
        for (const LocalAddressRecord& address : report.localAddresses)
            addresses.push_back(
                {{"ip", address.ip}, {"mac", address.mac}, {"vendor", vendors.Lookup(address.mac)}});
        document["addresses"] = std::move(addresses);
    }
    return JsonVisibleText(document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace)) + "\n";
}

namespace {

// Thrown from the parser's callback to end a read that was stopped.
struct ReadStopped {};
// Thrown from the parser's callback to end the read of a document beyond a
// bound; what says which, for the user.
struct ReadRefused {
    std::string what;
};

// True when arrays and objects in text nest deeper than limit (strings and
// their escapes skipped). Checked before parsing: the parser's own stacks
// grow with every level, kept or not.
bool NestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the character after a backslash, so the quote in \" does not end the string
            // and a bracket after it is not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 8 the ninth open level returns true. The deepest document ReportJson
            // writes has five: document, comparison, changes, one change, its details.
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            // A stray closing bracket can take depth below zero. That does no harm, since the
            // parser stops at the same bracket and the text is reported as no JSON.
            --depth;
        }
    }
    return false;
}

}  // namespace

// On failure error holds a German phrase without a subject ("ist kein JSON"), so the caller has to
// put the name of the file in front. On success error is left as it was.
std::optional<ScanFile> ReadScanJson(std::string_view text, std::string& error, std::stop_token stop) {
    // Each host becomes a record as soon as the parser has read it and is not
    // kept as JSON, and members that are not read are skipped: the memory
    // stays near the size of the file instead of many times it.
    if (NestsDeeperThan(text, kMaxScanJsonDepth)) {
        error = "ist zu tief verschachtelt (mehr als " + std::to_string(kMaxScanJsonDepth) + " Ebenen)";
        return std::nullopt;
    }
    HostTable hosts;
    bool badHost = false;
    std::size_t hostMembers = 0;
    constexpr std::size_t kMaxDocumentMembers = 64;
    std::size_t documentMembers = 0;
    // Counts how often the document has a member named "hosts"; hostMembers above counts the
    // members inside one host.
    int hostsMembers = 0;
    std::size_t parameterValues = 0;
    std::string member;  // the document's member being read
    using Event = Json::parse_event_t;
    // Called by the parser for every event; returning false drops the value. Depth 1 is the
    // document's own keys and values, depth 2 an element of hosts or a member of parameters, depth
    // 3 a member of one host. Of the captured state, member tells the deeper events which part of
    // the document they belong to.
    const Json::parser_callback_t keep = [&](int depth, Event event, Json& parsed) {
        // The parser has no way to be cancelled from outside, so an exception ends it here. With
        // the default stop token this never happens.
        if (stop.stop_requested()) throw ReadStopped{};
        if (depth == 1 && event == Event::key) {
            // The document's own members are few; each one read is kept.
            if (++documentMembers > kMaxDocumentMembers)
                throw ReadRefused{"hat mehr als " + std::to_string(kMaxDocumentMembers) + " Einträge"};
            member = parsed.get<std::string>();
            if (member == "hosts") ++hostsMembers;
            return true;
        }
        const bool structure = event == Event::object_start || event == Event::array_start;
        // Arrays and objects such as serverTest or comparison are skipped whole; plain values at
        // this depth fall through to the last line and are kept for the checks after the parse.
        if (depth == 1 && structure) return member == "parameters" || member == "hosts";
        if (member == "hosts" && depth == 3 && event == Event::key && ++hostMembers > kMaxScanJsonHostMembers)
            throw ReadRefused{"hat einen Host mit mehr als " + std::to_string(kMaxScanJsonHostMembers) +
                              " Einträgen"};
        // A host's start and end both arrive at depth 2: the start resets the member count, and
        // the end brings the complete object.
        if (member == "hosts" && depth == 2) {
            if (event == Event::object_start) hostMembers = 0;
            // Tested before the record is added: with 65536 records in the table, the end of the
            // next host ends the read.
            if (event == Event::object_end && hosts.size() >= kMaxScanJsonHosts)
                throw ReadRefused{"hat mehr als " + std::to_string(kMaxScanJsonHosts) + " Hosts"};
            if (event == Event::object_end) {
                auto record = HostFromJson(parsed);
                if (record)
                    hosts.push_back(std::move(*record));
                else
                    badHost = true;
                // The record now holds what is needed. Dropping the object leaves the "hosts"
                // array empty, so the check for an array further down still works.
                return false;
            }
            // An element of hosts that is no object, such as a number or a list, spoils the file
            // just like an incomplete host. The parse goes on, so that a wrong tool or version is
            // reported first.
            if (event == Event::value || event == Event::array_start) {
                badHost = true;
                return false;
            }
        }
        if (member == "hosts" && depth == 3 && structure) return false;  // a host's nested values are unused
        // Keys, values and array ends all count. A scan written by ReportJson needs at most 14:
        // five keys, four plain values, and start, end and up to three words of show. What goes
        // beyond 64 is dropped without ending the read.
        if (member == "parameters" && depth >= 2 && ++parameterValues > 64) return false;
        return true;
    };
    Json document;
    try {
        // The last argument turns off the parser's own exceptions: a syntax error gives a
        // discarded document instead. What the callback throws still comes through to the handlers
        // below.
        document = Json::parse(text.begin(), text.end(), keep, false);
    } catch (const ReadStopped&) {
        error = "wurde nicht fertig gelesen (abgebrochen)";
        return std::nullopt;
    } catch (const ReadRefused& refused) {
        error = refused.what;
        return std::nullopt;
    }
    if (document.is_discarded()) {
        error = "ist kein JSON";
        return std::nullopt;
    }
    // A missing "tool" is an empty optional, which also compares unequal to the text.
    if (!document.is_object() || TextMember(document, "tool") != "qamo-ip") {
        error = "ist kein Ergebnis von qamo-ip";
        return std::nullopt;
    }
    const auto version = document.find("formatVersion");
    // The version must be an integer in the file; 1.0 is read as floating point and refused.
    if (version == document.end() || !version->is_number_integer() ||
        version->get<long long>() != kReportFormatVersion) {
        error = "hat ein unbekanntes Format (erwartet: formatVersion " +
                std::to_string(kReportFormatVersion) + ")";
        return std::nullopt;
    }
    const auto command = TextMember(document, "command");
    if (command != "scan") {
        error = "ist kein Ergebnis von \"qamo-ip scan\" (sondern von \"" +
                TerminalText(command.value_or("?")) + "\")";
        return std::nullopt;
    }
    const auto parameters = document.find("parameters");
    const auto hostList = document.find("hosts");
    // Two "hosts" members are refused because the callback has put the records of both into one
    // table.
    if (parameters == document.end() || !parameters->is_object() || hostList == document.end() ||
        !hostList->is_array() || hostsMembers != 1) {
        error = "ist unvollständig (parameters oder hosts fehlt)";
        return std::nullopt;
    }
    ScanFile file;
    const auto first = TextMember(*parameters, "first");
    const auto last = TextMember(*parameters, "last");
    const auto names = BoolMember(*parameters, "names");
    const auto service = BoolMember(*parameters, "service");
    const auto show = parameters->find("show");
    if (!first || !last || !names || !service || show == parameters->end() || !show->is_array()) {
        error = "ist unvollständig (Parameter des Scans fehlen)";
        return std::nullopt;
    }
    file.first = *first;
    file.last = *last;
    file.options = {*names, *service};
    // Words other than these three, and elements that are no text, match nothing and are passed
    // over.
    for (const Json& word : *show) {
        if (word == "reachable")
            file.filter.reachable = true;
        else if (word == "free")
            file.filter.free = true;
        else if (word == "devices")
            file.filter.devicesOnly = true;
    }
    file.time = TextMember(document, "time").value_or("");
    // Checked last, so an incomplete host is reported only for a file that is otherwise a valid
    // scan.
    if (badHost) {
        error = "enthält einen unvollständigen Host-Eintrag";
        return std::nullopt;
    }
    file.hosts = std::move(hosts);
    return file;
}

}  // namespace qamo
