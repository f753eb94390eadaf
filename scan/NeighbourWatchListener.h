// The watch's listener where nothing can listen on the wire (Windows without
// a capture driver): between the re-sweeps it reads this PC's neighbour table
// about once a second and hands each reachable entry that is new since the
// last read over as a sighting (WatchSource::Neighbour). It hears no ARP
// probe and no DHCP request: a device shows up only once this PC itself has
// exchanged frames with it (a sweep, a connection, a device that asked this
// PC by ARP), so the watch cannot listen only (--passive).
//
// An entry read again unchanged is no new sighting: Windows keeps an entry
// reachable for 15 to 45 s after one answer, so repeating it every second
// would bring a host back ("neu") right after the sweep found it silent.
// The host's presence is the sweeps' to judge; the table adds what happens
// between them: a host that appears, a MAC that changes for an address, and
// an entry that answers again after it had gone stale (a fresh confirmation,
// which keeps the host's last-seen time current).
#pragma once

#include "scan/WatchRun.h"

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qamo {

// One reachable entry of the table: the address and the MAC that answered
// for it ("00:1A:2B:3C:4D:5E").
struct NeighbourRow {
    std::string ip;
    std::string mac;

    auto operator<=>(const NeighbourRow&) const = default;
};

// Reads the reachable entries; nothing when the table could not be read
// (the last read then stands).
using NeighbourTableRead = std::function<std::optional<std::vector<NeighbourRow>>()>;

inline constexpr std::chrono::milliseconds kNeighbourReadPeriod{1000};

class NeighbourWatchListener final : public WatchListener {
public:
    // read is called from the listening thread, wait between two reads.
    NeighbourWatchListener(NeighbourTableRead read, WatchWait wait,
                           std::chrono::milliseconds period = kNeighbourReadPeriod)
        : m_read(std::move(read)), m_wait(std::move(wait)), m_period(period) {}

    bool HearsAnnouncements() const override { return false; }
    bool Listen(const std::function<void(const WatchSighting&)>& onHeard, std::stop_token stop,
                std::string& problem) override;

private:
    NeighbourTableRead m_read;
    WatchWait m_wait;
    std::chrono::milliseconds m_period;
    std::set<NeighbourRow> m_lastRead;
};

}  // namespace qamo
