// What the watch shows in a window: its hosts as the list's records (so the
// filter, the sort, the row actions, the protocol and "Speichern unter…"
// work on them as on any search), the mark of a row that came or went while
// the window watched, and the status line of an event. Written once for the
// Qt and the Win32 window; no clock and no view.
#pragma once

#include "present/ResultRow.h"
#include "scan/HostRecord.h"
#include "scan/WatchRun.h"
#include "scan/WatchTable.h"

#include <optional>
#include <string>
#include <vector>

namespace qamo {

// A watched host as a record: answering, with the MAC, name, maker device
// and open service as last seen. A host that went silent keeps them (the
// row says when it was seen last); its address alone may be empty (a DHCP
// DISCOVER that asks for none).
HostRecord WatchHostRecord(const WatchHost& host);

// The mark of a row: "neu 09:04:31" for a host first seen after the first
// sweep (baseline: its end; nothing is marked new before it),
// "weg seit 09:05:10" for one that went silent (the time it was seen last);
// empty for the others.
std::string WatchRowMark(const WatchHost& host, std::optional<WatchTime> baseline);

// The whole story of a host for its row's tooltip: first and last seen, how,
// the DHCP vendor class, an address conflict, a network outside this PC's.
std::string WatchRowNote(const WatchHost& host);

// Puts a mark before the name cell's text and the note into every cell's
// tooltip that has none of its own.
void MarkWatchRow(ResultRow& row, const std::string& mark, const std::string& note);

// The status line for an event: "09:04:31 neu: 192.168.1.77 02:3A:7D:00:00:77
// (DHCP)", then what it means ("; möglicher Adresskonflikt: ...").
std::string WatchEventStatusText(const WatchEvent& event);

// "Beobachte 192.168.1.1 bis 192.168.1.254 alle 5 s und höre mit (ARP,
// DHCP); Ende mit „Anhalten“" (listener: none, one that hears the devices,
// or one that reads this PC's neighbour table between the sweeps).
std::string WatchStartText(const std::string& first, const std::string& last, int intervalSeconds,
                           const WatchListener* listener);

// "Beobachtung beendet: 12 Geräte gesehen, 2 davon weg".
std::string WatchEndText(const std::vector<WatchHost>& hosts);

}  // namespace qamo
