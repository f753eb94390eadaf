// Everything the tool knows while it runs: this PC's addresses, the results
// of the last search, the work record the searches fill, the text naming the
// last search, and the built-in settings with the last server test. The main
// window (and the command line) own one ToolState; the searches and the
// protocol work on it.
#pragma once

#include "net/EchoSweep.h"
#include "scan/HostRecord.h"
#include "scan/ServerSettings.h"

#include <optional>
#include <string>
#include <vector>

namespace qamo {

struct ToolState {
    ServerSettings m_settings;
    LocalAddressTable m_localAddresses;
    HostRecord m_scratchHost;
    HostTable m_hosts;
    // Addresses of the last parallel search whose request never left this PC
    // (the machine's neighbour table or buffers were full): their result is
    // not known, whatever the rows say.
    std::vector<std::string> m_unsentAddresses;
    // What the last parallel search's sweeps measured of the link (lost
    // answers, tries); none after a one-at-a-time search.
    std::optional<SweepLoss> m_sweepLoss;
    std::string m_workModeText;
};

}  // namespace qamo
