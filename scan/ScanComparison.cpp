/*
 * Compares an earlier scan, read from a file, with the current one and words the differences for
 * the terminal. ComparisonRangeProblem tells whether the two ranges share a usable address;
 * CompareScans then walks the current records, finds each one's earlier record by IP text and
 * gives the changes in address order. HostChangeLine turns one change into a line of output. Both
 * range checks rest on AddressValue, which turns address text into a number.
 */
#include "scan/ScanComparison.h"

#include "scan/AddressRange.h"
#include "scan/AddressText.h"
#include "scan/OutsideText.h"

#include <algorithm>
#include <map>
#include <optional>

namespace qamo {

namespace {

// The text counts only if formatting its octets gives exactly the same text back. Each address
// thus has a single accepted spelling, which lets CompareScans look hosts up by text and order
// them by number.
std::optional<std::uint32_t> AddressValue(const std::string& text) {
    const auto octets = Ipv4Address::ParseLax(text);
    if (!octets || !OctetsInRange(*octets) ||
        FormatIPv4((*octets)[0], (*octets)[1], (*octets)[2], (*octets)[3]) != text)
        return std::nullopt;
    return CombineOctets((*octets)[0], (*octets)[1], (*octets)[2], (*octets)[3]);
}

std::string OrDash(const std::string& text) { return text.empty() ? "–" : text; }

const char* ServiceWord(const HostRecord& host) { return host.Has(HOST_SERVICE_OPEN) ? "offen" : "zu"; }

// The MAC and name of a host, as far as known, for "neu" and "weg".
std::vector<std::string> Identity(const HostRecord& host) {
    // Either part may be missing, and with both empty HostChangeLine prints just the address and
    // the word.
    std::vector<std::string> parts;
    if (!host.mac.empty()) parts.push_back(host.mac);
    if (!host.name.empty()) parts.push_back(host.name);
    return parts;
}

}  // namespace

const char* HostChangeWord(HostChangeKind kind) {
    switch (kind) {
    case HostChangeKind::New:
        return "neu";
    case HostChangeKind::Gone:
        return "weg";
    case HostChangeKind::Changed:
        return "geändert";
    }
    return "";
}

std::string HostChangeLine(const HostChange& change) {
    // The texts come from the earlier file and the LAN: shown escaped, so
    // that none can forge a line of its own or reach the terminal raw.
    std::string line = TerminalText(change.ip) + "\t" + HostChangeWord(change.kind);
    // A changed host lists separate differences, so commas part them; for "neu" and "weg" the
    // details are one MAC and name.
    const char* separator = change.kind == HostChangeKind::Changed ? ", " : " ";
    for (std::size_t i = 0; i < change.details.size(); ++i)
        line += (i == 0 ? ": " : separator) + TerminalText(change.details[i]);
    return line;
}

// An empty result means the scans can be compared.
std::string ComparisonRangeProblem(const ScanFile& earlier, const std::string& first,
                                   const std::string& last) {
    const auto earlierFirst = AddressValue(earlier.first);
    const auto earlierLast = AddressValue(earlier.last);
    if (!earlierFirst || !earlierLast || *earlierFirst > *earlierLast)
        return "hat keinen gültigen Bereich (\"" + TerminalText(earlier.first) + "\" bis \"" +
               TerminalText(earlier.last) + "\")";
    const auto currentFirst = AddressValue(first);
    const auto currentLast = AddressValue(last);
    if (!currentFirst || !currentLast) return "Bereich " + first + " bis " + last + " ist ungültig";
    // The overlap runs from the larger start to the smaller end: last octets 1 to 50 and 40 to 90
    // share 40 to 50, while 1 to 30 and 40 to 90 give low above high.
    const std::uint32_t low = std::max(*earlierFirst, *currentFirst);
    const std::uint32_t high = std::min(*earlierLast, *currentLast);
    if (low > high || CountUsableAddresses(low, high) == 0)
        return "hat keine Adresse mit diesem Scan gemeinsam (dort " + earlier.first + " bis " + earlier.last +
               ", hier " + first + " bis " + last + ")";
    return {};
}

std::vector<HostChange> CompareScans(const ScanFile& earlier, const HostTable& current,
                                     const ScanOptions& currentOptions) {
    const auto earlierFirst = AddressValue(earlier.first);
    const auto earlierLast = AddressValue(earlier.last);
    if (!earlierFirst || !earlierLast) return {};
    std::map<std::string, const HostRecord*> earlierHosts;
    // The map points into earlier.hosts, and emplace keeps the first record when an address occurs
    // twice.
    for (const HostRecord& host : earlier.hosts) earlierHosts.emplace(host.ip, &host);
    // A filter that lists every answering host leaves out only silent ones.
    const bool absentMeansSilent = earlier.filter.reachable && !earlier.filter.devicesOnly;
    // Names count only if both scans looked them up; otherwise every name would seem to have come
    // or gone. The service is treated alike.
    const bool compareNames = earlier.options.lookUpNames && currentOptions.lookUpNames;
    const bool compareService = earlier.options.testService && currentOptions.testService;

    std::vector<std::pair<std::uint32_t, HostChange>> changes;
    // Stands in for a host the earlier file left out as silent, so the code below needs no special
    // case.
    const HostRecord silent;
    // Only records in current are visited, so a host can turn up as "weg" only if its silent
    // record is in that table.
    for (const HostRecord& now : current) {
        const auto address = AddressValue(now.ip);
        if (!address || *address < *earlierFirst || *address > *earlierLast) continue;
        const auto found = earlierHosts.find(now.ip);
        // The earlier filter may have hidden this host, so its absence proves nothing.
        if (found == earlierHosts.end() && !absentMeansSilent) continue;
        const HostRecord& then = found == earlierHosts.end() ? silent : *found->second;

        HostChange change;
        change.ip = now.ip;
        const bool wasThere = then.Has(HOST_REACHABLE);
        const bool isThere = now.Has(HOST_REACHABLE);
        if (!wasThere && !isThere) continue;
        if (!wasThere) {
            change.kind = HostChangeKind::New;
            change.details = Identity(now);
        } else if (!isThere) {
            change.kind = HostChangeKind::Gone;
            change.details = Identity(then);
        } else {
            change.kind = HostChangeKind::Changed;
            if (then.mac != now.mac)
                change.details.push_back("MAC " + OrDash(then.mac) + " → " + OrDash(now.mac));
            if (compareNames && then.name != now.name)
                change.details.push_back("Name " + OrDash(then.name) + " → " + OrDash(now.name));
            if (compareService && then.Has(HOST_SERVICE_OPEN) != now.Has(HOST_SERVICE_OPEN))
                change.details.push_back(std::string("Service ") + ServiceWord(then) + " → " +
                                         ServiceWord(now));
            if (change.details.empty()) continue;
        }
        changes.emplace_back(*address, std::move(change));
    }
    // Sorted by number, since as text an address ending in 10 would come before one ending in 9.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<HostChange> ordered;
    ordered.reserve(changes.size());
    for (auto& [address, change] : changes) ordered.push_back(std::move(change));
    return ordered;
}

}  // namespace qamo
