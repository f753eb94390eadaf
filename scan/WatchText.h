// The watch mode's texts: one line per event for the terminal, one JSON
// object per event for scripts, the note that says what a change means, and
// the status line for a device outside this PC's networks. The command line
// prints them; both windows show the note and the status text.
#pragma once

#include "scan/WatchTable.h"

#include <string>
#include <vector>

namespace qamo {

// "09:04:31" in local time.
std::string WatchClockText(WatchTime time);
// "2012-03-05T09:04:31" in local time.
std::string WatchTimestampText(WatchTime time);

// What the event means beyond its word, in plain German, e.g.
// "neue Adresse (vorher 10.0.0.7)", "möglicher Adresskonflikt: 10.0.0.7 wird
// auch von 02:10:00:00:00:07 benutzt", "außerhalb der Netze dieses PCs".
// Empty when the word says all.
std::string WatchEventNote(const WatchEvent& event);

// For a device whose address lies outside this PC's networks:
// "02:3A:7D:00:00:09 meldet sich mit 192.168.77.9, außerhalb der Netze
// dieses PCs (10.0.0.1/24). Um es zu erreichen, braucht der PC eine Adresse
// im Netz 192.168.77.0/24." Empty for a host that is not outside.
std::string OutsideNetworkStatusText(const WatchHost& host, const std::vector<LocalNetwork>& networks);

// time, word, IP, MAC, vendor, maker device, name, how seen, note; tab
// separated, "-" for an empty field, every outside text escaped for a
// terminal (scan/OutsideText.h). vendor: as MacVendorText gives it.
std::string WatchEventLine(const WatchEvent& event, const std::string& vendor);

// The same as one JSON object on one line (no line end): time, event, ip,
// mac, vendor, device, name, vendorClass, seen, outside, change, previous,
// note, firstSeen, lastSeen.
std::string WatchEventJson(const WatchEvent& event, const std::string& vendor);

}  // namespace qamo
