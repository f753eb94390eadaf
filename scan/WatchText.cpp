/*
 * Words the watch's events for people and for programs. WatchEventLine builds a tab-separated line
 * and WatchEventJson a JSON object from the same event; both take the note from WatchEventNote and
 * the maker's name from the caller, as the host record does not hold it. OutsideNetworkStatusText
 * is separate: it explains why a host cannot be reached and which network the PC would need an
 * address in. Times are shown in the PC's local time.
 */
#include "scan/WatchText.h"

#include "scan/OutsideText.h"

#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

namespace qamo {

namespace {

std::tm LocalTime(WatchTime time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
#ifdef _WIN32
    // The two platforms take the arguments in opposite order. Both fill our own tm, where
    // std::localtime would share one buffer between threads.
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    return local;
}

// A dash keeps an empty column visible, so the fields after it can still be told apart.
std::string OrDash(const std::string& text) { return text.empty() ? "-" : TerminalText(text); }

const char* ChangeWord(WatchChange change) {
    switch (change) {
    case WatchChange::None:
        return "";
    case WatchChange::Address:
        return "Adresse";
    case WatchChange::Mac:
        return "MAC";
    case WatchChange::Conflict:
        return "Konflikt";
    case WatchChange::Name:
        return "Name";
    case WatchChange::Service:
        return "Service";
    }
    return "";
}

}  // namespace

std::string WatchClockText(WatchTime time) {
    const std::tm local = LocalTime(time);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return buffer;
}

std::string WatchTimestampText(WatchTime time) {
    const std::tm local = LocalTime(time);
    char buffer[48];
    // tm counts years from 1900 and months from 0: 100 and 0 print as 2000-01. The text has no
    // zone offset, so a reader must know it is local time.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return buffer;
}

std::string WatchEventNote(const WatchEvent& event) {
    std::string note;
    switch (event.change) {
    case WatchChange::None:
        break;
    case WatchChange::Address:
        note = event.previous.empty() ? "Adresse bekannt" : "neue Adresse (vorher " + event.previous + ")";
        break;
    case WatchChange::Mac:
        note = "andere MAC an dieser Adresse (vorher " + event.previous + ")";
        break;
    case WatchChange::Conflict:
        note = "möglicher Adresskonflikt: " + event.host.ip + " wird auch von " + event.previous + " benutzt";
        break;
    case WatchChange::Name:
        note = event.previous.empty() ? "Name bekannt" : "neuer Name (vorher " + event.previous + ")";
        break;
    // Empty here because the result is added below, in the same words for New events.
    case WatchChange::Service:
        break;
    }
    // The result is told only when the host is new or was just tested; a later change of name or
    // address does not repeat it. A new host with a closed service and no other change gets just
    // "Service zu".
    if (event.host.service >= 0 && event.kind != WatchEventKind::Gone &&
        (event.kind == WatchEventKind::New || event.change == WatchChange::Service))
        note += std::string(note.empty() ? "" : "; ") +
                (event.host.service == 1 ? "Service offen" : "Service zu");
    // Replaces whatever was gathered above, so a Gone note holds the time alone.
    if (event.kind == WatchEventKind::Gone) note = "zuletzt gesehen " + WatchClockText(event.host.lastSeen);
    if (event.host.outside && event.kind != WatchEventKind::Gone)
        note += std::string(note.empty() ? "" : "; ") + "außerhalb der Netze dieses PCs";
    return note;
}

std::string OutsideNetworkStatusText(const WatchHost& host, const std::vector<LocalNetwork>& networks) {
    if (!host.outside) return {};
    const auto own = ParseLocalNetwork(host.ip);
    std::string ownNetworks;
    for (const LocalNetwork& network : networks) {
        if (!ownNetworks.empty()) ownNetworks += ", ";
        ownNetworks += LocalNetworkText(network);
    }
    const std::string who = host.mac.empty() ? std::string("Ein Gerät") : TerminalText(host.mac);
    return who + " meldet sich mit " + host.ip + ", außerhalb der Netze dieses PCs (" + ownNetworks +
           "). Um es zu erreichen, braucht der PC eine Adresse im Netz " +
           (own ? LocalNetworkText(*own) : host.ip) + ".";
}

std::string WatchEventLine(const WatchEvent& event, const std::string& vendor) {
    std::string line = WatchClockText(event.time);
    line += '\t';
    line += WatchEventWord(event.kind);
    // The order is fixed, since readers of the line go by position: time, event, address, MAC,
    // vendor, device, name, source. The note is a ninth column, present only when there is one.
    for (const std::string* field : {&event.host.ip, &event.host.mac, &vendor}) {
        line += '\t';
        line += OrDash(*field);
    }
    line += event.host.device ? "\tGerät" : "\t-";
    line += '\t';
    line += OrDash(event.host.name);
    line += '\t';
    line += WatchSourceWord(event.host.source);
    const std::string note = WatchEventNote(event);
    if (!note.empty()) line += '\t' + TerminalText(note);
    return line;
}

std::string WatchEventJson(const WatchEvent& event, const std::string& vendor) {
    // ordered_json writes the keys in the order they are set here; the plain json type would sort
    // them by name.
    nlohmann::ordered_json object;
    object["time"] = WatchTimestampText(event.time);
    object["event"] = WatchEventWord(event.kind);
    object["ip"] = event.host.ip;
    // dump() throws on a string that is not valid UTF-8, hence ValidUtf8 around this text.
    object["mac"] = ValidUtf8(event.host.mac);
    object["vendor"] = ValidUtf8(vendor);
    object["device"] = event.host.device;
    object["name"] = ValidUtf8(event.host.name);
    object["vendorClass"] = ValidUtf8(event.host.vendorClass);
    object["seen"] = WatchSourceWord(event.host.source);
    object["outside"] = event.host.outside;
    object["change"] = ChangeWord(event.change);
    object["previous"] = ValidUtf8(event.previous);
    object["note"] = WatchEventNote(event);
    // Left out while untested, so a missing key differs from false: -1 writes nothing, 0 false, 1
    // true.
    if (event.host.service >= 0) object["service"] = event.host.service == 1;
    object["firstSeen"] = WatchTimestampText(event.host.firstSeen);
    object["lastSeen"] = WatchTimestampText(event.host.lastSeen);
    // Without an indent dump() writes no line breaks and escapes those inside strings, so an event
    // stays on one line.
    return object.dump();
}

}  // namespace qamo
