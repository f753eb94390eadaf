/*
 * Turns the watch's hosts and events into what a window prints. WatchHostRecord makes the record a
 * row is built from; WatchRowMark and WatchRowNote draw their texts from the same host, and
 * MarkWatchRow lays both over the finished row. The status texts for the start, each event and the
 * end stand apart from the rows.
 */
#include "present/WatchRows.h"

#include "scan/OutsideText.h"
#include "scan/ResultRows.h"
#include "scan/WatchText.h"

namespace qamo {

HostRecord WatchHostRecord(const WatchHost& host) {
    HostRecord record;
    record.ip = host.ip;
    record.mac = host.mac;
    record.name = host.name;
    // Set without a look at host.gone: a silent host stays reachable in its record, and only the
    // mark and the note of its row tell it apart.
    record.state = HOST_REACHABLE;
    if (!host.mac.empty()) record.state |= HOST_MAC_KNOWN;
    if (!host.name.empty()) record.state |= HOST_NAME_KNOWN;
    if (host.device) record.state |= HOST_QAMO_DEVICE;
    // Only the value 1 sets the flag; any other value of service leaves it off.
    if (host.service == 1) record.state |= HOST_SERVICE_OPEN;
    if (!host.conflictWith.empty()) record.conflictMac = host.conflictWith;
    return record;
}

std::string WatchRowMark(const WatchHost& host, std::optional<WatchTime> baseline) {
    // Asked before the baseline, so a host that came during the watch and then fell silent is
    // marked as gone, not as new.
    if (host.gone) return "weg seit " + WatchClockText(host.lastSeen);
    // Strictly later: a host first seen exactly at baseline still belongs to the first sweep.
    if (baseline && host.firstSeen > *baseline) return "neu " + WatchClockText(host.firstSeen);
    return {};
}

std::string WatchRowNote(const WatchHost& host) {
    std::string note = "Zuerst gesehen " + WatchClockText(host.firstSeen) + ", zuletzt " +
                       WatchClockText(host.lastSeen) + " (" + WatchSourceWord(host.source) + ")";
    if (host.gone) note += "; seitdem keine Antwort";
    if (!host.vendorClass.empty()) note += "; DHCP-Herstellerkennung: " + DisplayText(host.vendorClass);
    if (!host.conflictWith.empty())
        note += "; möglicher Adresskonflikt mit " + DisplayText(host.conflictWith);
    if (host.outside) note += "; außerhalb der Netze dieses PCs";
    return note;
}

void MarkWatchRow(ResultRow& row, const std::string& mark, const std::string& note) {
    if (!mark.empty()) {
        // The mark "neu 09:04:31" and the name "drucker" become "neu 09:04:31 · drucker"; without
        // a name the mark stands alone, with no separator.
        std::string& name = row.cells[kColumnName];
        name = name.empty() ? mark : mark + " · " + name;
    }
    for (std::string& tip : row.toolTips)
        if (tip.empty()) tip = note;
}

std::string WatchEventStatusText(const WatchEvent& event) {
    std::string text = WatchClockText(event.time) + " " + WatchEventWord(event.kind) + ": ";
    text += event.host.ip.empty() ? std::string("ohne Adresse") : event.host.ip;
    if (!event.host.mac.empty()) text += " " + event.host.mac;
    text += std::string(" (") + WatchSourceWord(event.host.source) + ")";
    const std::string note = WatchEventNote(event);
    if (!note.empty()) text += "; " + note;
    // Applied once to the joined line, so the parts above go in as they come; WatchRowNote wraps
    // single fields instead.
    return DisplayText(text);
}

std::string WatchStartText(const std::string& first, const std::string& last, int intervalSeconds,
                           const WatchListener* listener) {
    std::string text =
        "Beobachte " + first + " bis " + last + " alle " + std::to_string(intervalSeconds) + " s";
    if (listener)
        text +=
            listener->HearsAnnouncements() ? " und höre mit (ARP, DHCP)" : ", dazwischen die Nachbartabelle";
    return text + "; Ende mit „Anhalten“";
}

std::string WatchEndText(const std::vector<WatchHost>& hosts) {
    std::size_t gone = 0;
    // Hosts that are gone stay in hosts.size() as well, so the second figure is a part of the
    // first.
    for (const WatchHost& host : hosts) gone += host.gone ? 1 : 0;
    std::string text = "Beobachtung beendet: " + std::to_string(hosts.size()) +
                       (hosts.size() == 1 ? " Gerät gesehen" : " Geräte gesehen");
    if (gone != 0) text += ", " + std::to_string(gone) + " davon weg";
    return text;
}

}  // namespace qamo
