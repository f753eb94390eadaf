/*
 * Completes the record of a host that has already answered, taking its MAC first, then its name,
 * then its service port. Each step that succeeds sets its flag in state, so later steps and
 * readers test flags and not texts. The two methods share no state beyond the members fixed at
 * construction; they write to the record they are given, and the range scan's version also to the
 * observer.
 */
#include "scan/HostSteps.h"

#include "scan/StatusTexts.h"

#include <cctype>
#include <cstddef>
#include <exception>

namespace qamo {

// The size test keeps every index within mac. Separators are compared too, so prefix "02:3a:7d"
// matches "02:3A:7D:00:00:01" but not "02-3A-7D-00-00-01". The casts matter because std::toupper
// is undefined for negative char values.
bool IsDeviceMac(std::string_view mac, std::string_view prefix) {
    if (prefix.empty() || mac.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const auto a = static_cast<unsigned char>(mac[i]);
        const auto b = static_cast<unsigned char>(prefix[i]);
        if (std::toupper(a) != std::toupper(b)) return false;
    }
    return true;
}

void HostSteps::ProbeAnsweringHost(HostRecord& record, ScanObserver& observer) const {
    try {
        // Looked up into a local text so that a failure midway leaves mac
        // empty. A parallel sweep may have brought it with its ARP reply.
        std::string mac = record.mac;
        if (!mac.empty() || m_probes.LookupMacAddress(record.ip, mac)) {
            record.mac = mac;
            record.state |= HOST_MAC_KNOWN;
            if (IsDeviceMac(record.mac, m_deviceMacPrefix)) record.state |= HOST_QAMO_DEVICE;
        }
    } catch (const ProbesLost&) {
        // Passed on ahead of the general handler, which would otherwise turn it into a MAC error
        // of this one host.
        throw;
    } catch (const std::exception&) {
        // The exception may come after the MAC and its flag were stored, so both are taken back
        // together.
        record.mac.clear();
        record.state = HOST_REACHABLE;
        observer.SetStatusText(MacErrorStatusText(record.ip));
        return;
    }

    if (m_options.lookUpNames && !record.Has(HOST_QAMO_DEVICE)) {
        std::string name;
        if (m_probes.ResolveHostName(record.ip, name)) {
            record.name = name;
            record.state |= HOST_NAME_KNOWN;
        }
    }

    if (m_options.testService && m_probes.TestTcpPort(record.ip, m_deviceServicePort))
        record.state |= HOST_SERVICE_OPEN;
}

void HostSteps::ProbeTakenAddress(HostRecord& host) const {
    // A parallel sweep may have brought it with its ARP reply.
    std::string mac = host.mac;
    if (!mac.empty() || m_probes.LookupMacAddress(host.ip, mac)) {
        host.mac = mac;
        host.state |= HOST_MAC_KNOWN;
    }
    if (m_options.lookUpNames) {
        std::string name;
        if (m_probes.ResolveHostName(host.ip, name)) {
            host.name = name;
            host.state |= HOST_NAME_KNOWN;
        }
    }
    if (m_options.testService && m_probes.TestTcpPort(host.ip, m_deviceServicePort))
        host.state |= HOST_SERVICE_OPEN;
}

}  // namespace qamo
