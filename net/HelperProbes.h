// The probes of the Linux window and command line, which hold no privilege:
// echo requests, echo sweeps and ARP requests go to the probe helper
// (qamo-ip-probe, through net/ProbeHelperLink.h); name lookups, TCP tests,
// this PC's addresses, the neighbour table and the link state stay in this
// process, since they need none. Without a helper (none installed, or it
// could not start) echo requests fall back to this process's own ICMP
// datagram socket where net.ipv4.ping_group_range allows one, as before.
#pragma once

#include "net/CancelEvent.h"
#include "net/EchoSocket.h"
#include "net/EchoSweep.h"
#include "net/NetTools.h"
#include "net/ProbeHelperLink.h"
#include "net/Probes.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qamo {

// Where the helper processes of one HelperProbes come from: helpers started
// already (before the process gave up its privilege: under sudo, only a
// helper started as root gets the sockets), then new ones from path.
class ProbeHelperSource {
public:
    ProbeHelperSource() = default;
    explicit ProbeHelperSource(std::string path, std::vector<std::unique_ptr<ProbeHelperLink>> started = {})
        : m_path(std::move(path)), m_started(std::move(started)) {}

    // The helper's path (empty: none found).
    const std::string& Path() const { return m_path; }
    // A started helper, else a newly launched one (its Hello may still be
    // due); nullptr when none can be had. Not thread-safe.
    std::unique_ptr<ProbeHelperLink> Take();
    // A helper from Take never said Hello: no further one is launched.
    void StartFailed(const std::string& error);
    // A source with the same path and the started helpers (moved out of
    // this one), for the next window's probes.
    ProbeHelperSource Share();

private:
    std::string m_path;
    std::vector<std::unique_ptr<ProbeHelperLink>> m_started;
    bool m_startFailed = false;
};

// The helper found beside this program, with `count` helpers launched at once
// when this process holds a privilege it is about to give up (root, or any
// capability; they keep it, whatever this process does next); none
// otherwise: they start when first needed.
ProbeHelperSource PrepareProbeHelpers(int count = 2);

class HelperProbes final : public Probes {
public:
    // cancel (borrowed, must outlive this object): as SystemProbes. pace:
    // asked of the helper with every sweep (it may only slow the echo
    // requests down and holds the ARP rate within its own bounds).
    explicit HelperProbes(ProbeHelperSource source, CancelHandle cancel = kNoCancel,
                          const SweepPace& pace = {});
    ~HelperProbes() override;

    int Ping(const std::string& address, std::uint32_t timeoutMs) override;
    bool ResolveHostName(const std::string& address, std::string& name) override;
    bool TestTcpPort(const std::string& address, const std::string& port) override;
    bool LookupMacAddress(const std::string& address, std::string& mac) override;
    std::string GetLocalHostName() override;
    std::string GetLocalIPv4Addresses() override;
    bool CanSendEchoRequests() override;
    LinkState GetLinkState(const std::string& address) override;
    EchoSweep& EchoSweeper() override { return *m_echoSweep; }
    void Cancel() override;
    void Resume() override;

    // How echo requests go out: the helper's socket kind when it can send
    // them, else this process's own (a datagram socket, or none).
    EchoSocketMode EchoMode();
    // True when the helper sends the echo requests (EchoMode is then its).
    bool HelperSendsEcho();

    // Launches the helper of single requests now, so that it gets ready
    // while the caller goes on (the command line, before a search).
    void Prefetch();

    // The helper's path, for messages ("setcap ... PATH"); empty when none.
    const std::string& HelperPath() const { return m_source.Path(); }

private:
    // One helper for single requests; the sweep has its own (its result
    // handlers ask for MAC addresses while it runs).
    class Slot {
    public:
        // The helper, started when needed; null when none can be had.
        ProbeHelperLink* Get(HelperProbes& owner);
        // Launches the helper without waiting for it.
        void Launch(HelperProbes& owner);
        std::mutex mutex;

    private:
        std::unique_ptr<ProbeHelperLink> m_link;
    };
    std::unique_ptr<ProbeHelperLink> TakeHelper();
    // A helper lost while no cancel was raised: every later probe of this
    // object throws ProbesLost (a helper started now, without the privilege
    // the lost one had, would give other answers).
    void LinkLost(const ProbeHelperLink& link);
    void ThrowIfLost();
    std::optional<probe::Reply> ExchangeOrThrow(ProbeHelperLink& link, const probe::Request& request);

    std::mutex m_lostMutex;
    std::string m_lostText;
    std::mutex m_sourceMutex;
    ProbeHelperSource m_source;
    // Without a cancel from the caller (the windows) the probes make their
    // own, raised by Cancel(); declared before everything that uses it.
    std::unique_ptr<CancelEvent> m_ownCancel;
    CancelHandle m_cancel;
    NetTools m_netTools;
    Slot m_single;
    std::unique_ptr<EchoSweep> m_echoSweep;
};

}  // namespace qamo
