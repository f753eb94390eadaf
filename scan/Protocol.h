// The protocol report behind button 1059 "Protokoll erzeugen": its file name
// and its text. The text is made here as UTF-8 lines (the command line prints
// it) and as the file's bytes (Windows-1252, CR LF). Writing the file safely
// is platform/ProtocolFile.h; starting the editor is the window's business.
#pragma once

#include "scan/ResultRows.h"
#include "scan/ServerSettings.h"
#include "scan/ToolState.h"

#include <string>
#include <vector>

namespace qamo {

// The local time printed in the first line; the caller reads the clock.
struct ProtocolTime {
    int day = 1;
    int month = 1;
    int year = 1970;
    int hour = 0;
    int minute = 0;
};

// The local time now, as the first line prints it.
ProtocolTime LocalProtocolTime();

// What the protocol takes from the window at writing time.
struct ProtocolRequest {
    std::string pcAddress;      // text of the address combo box 1014
    int profileSelection = -1;  // selection of combo box 1031 now, -1 for none
    ListFilter filter;          // check boxes 1032, 1033, 1034 now
    ProtocolTime time;
};

// "QAMO_" + E/_ + F/_ + Q/_ + ".TXT"
std::string ProtocolFileName(const ListFilter& filter);

// "Varno ERROR", "Varno IO & Port 9553 ERROR", "Varno IO & Port 9553 IO".
std::string ProtocolStatusText(const std::string& label, bool reachable, bool portOpen,
                               const std::string& port);

// One host as a line of the protocol (no line end): "1\t0\t<ip>\t<mac>\t<name>",
// MAC and name as stored with control characters shown as \xNN.
std::string ProtocolRowLine(const HostRecord& host);

// The lines of the protocol without line ends: the header block of eight
// lines, then one line per host that passes the filter.
std::vector<std::string> ProtocolLines(const ToolState& state, const ProtocolRequest& request);

// The lines joined, each ended by "\n" (UTF-8).
std::string ProtocolText(const ToolState& state, const ProtocolRequest& request);

// The file's bytes: the lines in Windows-1252, each ended by CR LF.
std::string ProtocolFileBytes(const ToolState& state, const ProtocolRequest& request);

}  // namespace qamo
