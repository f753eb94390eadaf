// The request loop of qamo-ip-probe: reads one request at a time from the
// channel to qamo-ip, checks it, carries it out with the probes of net/
// (which use the sockets the helper kept before it gave up its privilege)
// and answers. Ends when the peer closes its end or sends anything the
// protocol's strict reader refuses.
#pragma once

#include "net/EchoPinger.h"
#include "net/EchoSweep.h"
#include "net/ProbeProtocol.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qamo::probe {

class ProbeServer {
public:
    // channel (borrowed): the SOCK_SEQPACKET socket to qamo-ip. It doubles as
    // the probes' cancel descriptor: a Cancel message or the peer's close
    // makes it readable and ends the probe under way at once.
    explicit ProbeServer(int channel);

    // Sends the Hello, then serves requests. Returns the exit status: 0 when
    // the peer closed its end, 2 on a malformed message or a failed send.
    int Serve();

private:
    bool Handle(const Request& request);
    bool Ping(const Request& request);
    bool ArpLookup(const Request& request);
    bool AddSweepTargets(const Request& request);
    bool RunSweep(const Request& request);
    bool Send(const Reply& reply);
    bool Refuse(std::uint32_t id, RefusalReason reason);

    int m_channel;
    EchoPinger m_pinger;
    // Lives as long as the helper, so that the neighbour entries of one
    // sweep count against the next.
    std::unique_ptr<EchoSweep> m_sweep;
    std::uint32_t m_sweepId = 0;
    std::vector<std::uint32_t> m_sweepTargets;
};

}  // namespace qamo::probe
