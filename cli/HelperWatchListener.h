// The Linux watch's listener: a probe helper of its own listens on the
// interface of the watched range (net/ProbeHelperLink.h, Listen) and hands
// over checked announcements, which become the watch's sightings
// (scan/WatchRun.h). This process holds no packet socket for it. Also this
// PC's networks with their real prefix lengths.
#pragma once

#include "net/HelperProbes.h"
#include "net/ProbeProtocol.h"
#include "scan/WatchRun.h"

#include <memory>
#include <string>
#include <vector>

namespace qamo {

// This PC's IPv4 networks (loopback left out), from its interfaces.
std::vector<LocalNetwork> LocalNetworksOfThisPc();

// The interface whose network holds address, else the first one up that is
// not loopback; 0 when there is none.
unsigned WatchInterfaceIndex(const std::string& address);

// A Heard reply as a sighting: the address it uses (or, for a probe or a
// DHCP message without one, asks for), its MAC as text, name and vendor
// class; only a used address claims. Nothing for another reply.
std::optional<WatchSighting> SightingOfHeard(const probe::Reply& heard);

class HelperWatchListener final : public WatchListener {
public:
    // probes (borrowed) give the helper; nearAddress picks the interface.
    HelperWatchListener(HelperProbes& probes, std::string nearAddress)
        : m_probes(probes), m_nearAddress(std::move(nearAddress)) {}

    bool Listen(const std::function<void(const WatchSighting&)>& onHeard, std::stop_token stop,
                std::string& problem) override;

private:
    HelperProbes& m_probes;
    std::string m_nearAddress;
};

}  // namespace qamo
