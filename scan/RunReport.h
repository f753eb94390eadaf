// One run of the command line as the machine-readable formats see it: what
// was asked (the parameters), when, from which PC address, and what came out
// (host records, the server test, this PC's addresses). The CSV and JSON
// writers (ReportFormats.h) turn it into text; the JSON reader gives a scan's
// range and records back for the comparison with a later scan.
#pragma once

#include "net/EchoSweep.h"
#include "scan/HostRecord.h"
#include "scan/Protocol.h"
#include "scan/ResultRows.h"
#include "scan/ScanComparison.h"
#include "scan/ScanOptions.h"
#include "scan/ServerReachability.h"
#include "scan/ServerSettings.h"

#include <optional>
#include <string>

namespace qamo {

enum class ReportKind { Scan, Free, Servers, Addresses };

// The server test of a run: the profile tested and the three outcomes.
struct ReportServerTest {
    ServerProfile profile;
    ServerTestOutcome outcome;
};

struct RunReport {
    ReportKind kind = ReportKind::Scan;
    ProtocolTime time;
    std::string pcAddress;  // this PC's address the run started from

    // Scan and free search.
    std::string first, last;          // scan: the range as given
    std::string count;                // free: the wanted number
    std::optional<std::string> base;  // free: the base address when given
    ScanOptions options;
    ListFilter filter;
    std::string workMode;  // m_workModeText
    HostTable hosts;       // the records that pass filter, in table order
    // What the parallel search's sweeps measured of the link; none after a
    // one-at-a-time search.
    std::optional<SweepLoss> loss;

    // Scan with --compare: the earlier result and what changed since.
    struct Comparison {
        std::string file;
        std::string earlierTime;
        std::vector<HostChange> changes;
    };
    std::optional<Comparison> comparison;

    // The server test, when the run made one (only "servers" does).
    std::optional<ReportServerTest> serverTest;

    // Addresses: this PC's host name and addresses.
    std::string hostName;
    LocalAddressTable localAddresses;
};

const char* ReportKindName(ReportKind kind);

}  // namespace qamo
