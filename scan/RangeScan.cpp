#include "scan/RangeScan.h"

#include "scan/AddressText.h"
#include "scan/ParallelSearch.h"
#include "scan/StatusTexts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>

namespace qamo {

namespace {

// Usable values per octet position: 1..254, 0..254, 0..254, 1..254.
constexpr std::array<int, 4> kLowest = {1, 0, 0, 1};
constexpr std::array<int, 4> kHighest = {254, 254, 254, 254};

std::array<int, 4> OctetsOf(std::uint32_t address) {
    return {static_cast<int>(address >> 24), static_cast<int>((address >> 16) & 0xFFu),
            static_cast<int>((address >> 8) & 0xFFu), static_cast<int>(address & 0xFFu)};
}

// Usable addresses below address. The usable set is a product of one value
// range per octet, so this counts it like digits of a mixed-radix number.
std::uint64_t CountUsableBelow(std::uint32_t address) {
    const auto octets = OctetsOf(address);
    std::uint64_t count = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        std::uint64_t combinationsAfter = 1;
        for (std::size_t j = i + 1; j < 4; ++j)
            combinationsAfter *= static_cast<std::uint64_t>(kHighest[j] - kLowest[j] + 1);
        const int below = std::clamp(octets[i] - kLowest[i], 0, kHighest[i] - kLowest[i] + 1);
        count += static_cast<std::uint64_t>(below) * combinationsAfter;
        if (octets[i] < kLowest[i] || octets[i] > kHighest[i]) break;
    }
    return count;
}

std::string GroupThousands(std::uint64_t value) {
    std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += '.';
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace

std::uint32_t CombineOctets(int o1, int o2, int o3, int o4) {
    std::uint32_t value = static_cast<std::uint32_t>(o1);
    value = value * 256u + static_cast<std::uint32_t>(o2);
    value = value * 256u + static_cast<std::uint32_t>(o3);
    value = value * 256u + static_cast<std::uint32_t>(o4);
    return value;
}

bool IsUsableAddress(std::uint32_t address) {
    const auto o = OctetsOf(address);
    return !(o[0] == 0 || o[0] == 255 || o[1] == 255 || o[2] == 255 || o[3] == 0 || o[3] == 255);
}

std::uint64_t CountUsableAddresses(std::uint32_t start, std::uint32_t end) {
    if (start > end) return 0;
    return CountUsableBelow(end) + (IsUsableAddress(end) ? 1 : 0) - CountUsableBelow(start);
}

RangeTableResult BuildRangeTable(ToolState& state, std::string_view startText, std::string_view endText) {
    RangeTableResult result;
    state.m_hosts.clear();

    const auto first = ParseIPv4(startText);
    const auto last = ParseIPv4(endText);
    if (!first || !last) return result;

    const std::uint32_t start = CombineOctets((*first)[0], (*first)[1], (*first)[2], (*first)[3]);
    const std::uint32_t end = CombineOctets((*last)[0], (*last)[1], (*last)[2], (*last)[3]);
    result.usableCount = CountUsableAddresses(start, end);
    if (result.usableCount == 0) return result;
    if (result.usableCount > kMaxRangeAddresses) {
        result.tooLarge = true;
        return result;
    }

    state.m_hosts.reserve(static_cast<std::size_t>(result.usableCount));
    // 64-bit counter: the walk must end after 255.255.255.255 instead of wrapping.
    for (std::uint64_t v = start; v <= end; ++v) {
        const auto address = static_cast<std::uint32_t>(v);
        if (!IsUsableAddress(address)) continue;
        const auto o = OctetsOf(address);
        state.m_scratchHost = HostRecord{};
        state.m_scratchHost.ip = FormatIPv4(o[0], o[1], o[2], o[3]);
        state.m_hosts.push_back(state.m_scratchHost);
    }
    result.records = state.m_hosts.size();
    return result;
}

std::size_t FillRangeTable(ToolState& state, std::string_view startText, std::string_view endText) {
    return BuildRangeTable(state, startText, endText).records;
}

void SetRangeWorkModeText(ToolState& state, std::string_view startText, std::string_view endText) {
    state.m_workModeText = "IP Bereichssuche von: ";
    state.m_workModeText += startText;
    state.m_workModeText += " bis: ";
    state.m_workModeText += endText;
}

std::string RangeTooLargeText(std::uint64_t usableCount) {
    // The source is UTF-8, and so are the core's texts.
    return "Bereich zu groß: " + GroupThousands(usableCount) + " Adressen (höchstens " +
           GroupThousands(kMaxRangeAddresses) + ")";
}

bool IsDeviceMac(std::string_view mac, std::string_view prefix) {
    if (prefix.empty() || mac.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const auto a = static_cast<unsigned char>(mac[i]);
        const auto b = static_cast<unsigned char>(prefix[i]);
        if (std::toupper(a) != std::toupper(b)) return false;
    }
    return true;
}

void ProbeRangeRecord(HostRecord& record, Probes& probes, const ScanOptions& options,
                      const std::string& deviceServicePort, const std::string& deviceMacPrefix,
                      ScanObserver& observer) {
    observer.SetStatusText(TestingStatusText(record.ip));

    try {
        if (probes.Ping(record.ip, kSearchEchoTimeoutMs) != 1) return;
    } catch (const std::exception&) {
        observer.SetStatusText(PingErrorStatusText(record.ip));
        return;
    }
    record.state = HOST_REACHABLE;
    ProbeAnsweringHost(record, probes, options, deviceServicePort, deviceMacPrefix, observer);
}

void ProbeAnsweringHost(HostRecord& record, Probes& probes, const ScanOptions& options,
                        const std::string& deviceServicePort, const std::string& deviceMacPrefix,
                        ScanObserver& observer) {
    try {
        // Looked up into a local text so that a failure midway leaves mac empty.
        // A parallel sweep may have brought it with its ARP reply.
        std::string mac = record.mac;
        if (!mac.empty() || probes.LookupMacAddress(record.ip, mac)) {
            record.mac = mac;
            record.state |= HOST_MAC_KNOWN;
            if (IsDeviceMac(record.mac, deviceMacPrefix)) record.state |= HOST_QAMO_DEVICE;
        }
    } catch (const std::exception&) {
        record.mac.clear();
        record.state = HOST_REACHABLE;
        observer.SetStatusText(MacErrorStatusText(record.ip));
        return;
    }

    if (options.lookUpNames && !record.Has(HOST_QAMO_DEVICE)) {
        std::string name;
        if (probes.ResolveHostName(record.ip, name)) {
            record.name = name;
            record.state |= HOST_NAME_KNOWN;
        }
    }

    if (options.testService && probes.TestTcpPort(record.ip, deviceServicePort))
        record.state |= HOST_SERVICE_OPEN;
}

bool RunRangeScan(ToolState& state, Probes& probes, const ScanOptions& options, ScanObserver& observer,
                  std::stop_token stop) {
    const ScanOptions taken = options;
    const std::string port = state.m_settings.m_deviceServicePort;
    const std::string prefix = state.m_settings.m_deviceMacPrefix;
    const std::size_t total = state.m_hosts.size();
    for (std::size_t i = 0; i < state.m_hosts.size(); ++i) {
        if (stop.stop_requested()) return false;
        try {
            ProbeRangeRecord(state.m_hosts[i], probes, taken, port, prefix, observer);
        } catch (...) {
            // The records from here on were not (fully) probed; left in the
            // table, their state 0 would show them as free addresses.
            state.m_hosts.erase(state.m_hosts.begin() + static_cast<std::ptrdiff_t>(i), state.m_hosts.end());
            throw;
        }
        observer.SetProgress(i + 1, total);
    }
    return true;
}

RangeScanOutcome ScanRange(ToolState& state, Probes& probes, const std::string& startText,
                           const std::string& endText, ScanOptions options, ScanObserver& observer,
                           std::stop_token stop, const SearchClock& clock) {
    RangeScanOutcome outcome;
    SetRangeWorkModeText(state, startText, endText);
    outcome.table = BuildRangeTable(state, startText, endText);
    if (outcome.table.tooLarge) {
        observer.SetStatusText(RangeTooLargeText(outcome.table.usableCount));
        return outcome;
    }
    outcome.cancelled = options.parallel
                            ? !RunRangeScanInParallel(state, probes, options, observer, stop, clock)
                            : !RunRangeScan(state, probes, options, observer, stop);
    return outcome;
}

}  // namespace qamo
