// The steps both searches run, in either mode, for an address that answered
// its echo request: its MAC, its name and its device-service port. The
// one-at-a-time searches call them in turn, the parallel ones from their
// follow-up workers (several hosts at once, one thread per host), so a record
// gets the same flags either way.
#pragma once

#include "net/Probes.h"
#include "scan/HostRecord.h"
#include "scan/ScanObserver.h"
#include "scan/ScanOptions.h"
#include "scan/ServerSettings.h"

#include <stop_token>
#include <string>
#include <string_view>

namespace qamo {

// True when mac begins with prefix, letters compared without case. An empty
// prefix matches nothing.
bool IsDeviceMac(std::string_view mac, std::string_view prefix);

class HostSteps {
public:
    // Takes copies of the options and of the device settings: a search keeps
    // what held when it started. stop is checked before each step: after a
    // stop no MAC, name or service step begins (the record's steps then
    // stay unfinished, and the searches drop it).
    HostSteps(Probes& probes, const ScanOptions& options, const ServerSettings& settings,
              std::stop_token stop = {})
        : m_probes(probes),
          m_options(options),
          m_deviceServicePort(settings.m_deviceServicePort),
          m_deviceMacPrefix(settings.m_deviceMacPrefix),
          m_stop(std::move(stop)) {}

    // The range scan's steps (record.state is HOST_REACHABLE): the MAC step
    // with the device test (an exception there is reported as
    // "MAC Error IP: <ip>" and ends the record), the name step (wanted and no
    // device) and the service step (wanted). Other exceptions propagate.
    void ProbeAnsweringHost(HostRecord& record, ScanObserver& observer) const;

    // The free search's steps (host.state is HOST_REACHABLE): its MAC (no
    // device test), its name when wanted (devices too) and its service port
    // when wanted. Exceptions propagate.
    void ProbeTakenAddress(HostRecord& host) const;

private:
    // The name step: the reverse lookup, and for a host without a reverse
    // name the name it gives itself. Adds HOST_NAME_KNOWN on success.
    void LookUpName(HostRecord& host) const;

    Probes& m_probes;
    const ScanOptions m_options;
    const std::string m_deviceServicePort;
    const std::string m_deviceMacPrefix;
    const std::stop_token m_stop;
};

}  // namespace qamo
