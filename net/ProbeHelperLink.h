// qamo-ip's end of one probe helper process (qamo-ip-probe, probe/): starts
// it, holds the channel to it and exchanges requests and replies
// (net/ProbeProtocol.h). The window and the command line hold no raw or
// packet socket themselves; every echo and ARP request that needs one goes
// through a link. One request at a time per link.
#pragma once

#include "net/ProbeProtocol.h"
#include "net/UniqueFd.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qamo {

// The helper beside this program's own executable (/proc/self/exe): in the
// same folder (the build tree), else in ../lib/qamo-ip/ (the installed
// layout). Never looked up through PATH or an environment variable. Only a
// regular, executable file that belongs to root or to this process's user and
// that neither its group nor others may write counts. Empty when none does.
std::string FindProbeHelper();

class ProbeHelperLink {
public:
    // Starts the helper at path (fork and exec, an empty environment, the
    // channel as descriptor 3, nothing else open) without waiting for it:
    // it gets ready while the caller goes on. nullptr and error set when it
    // could not be started.
    static std::unique_ptr<ProbeHelperLink> Launch(const std::string& path, std::string& error);
    // Launch, then AwaitHello.
    static std::unique_ptr<ProbeHelperLink> Start(const std::string& path, std::string& error);

    // Waits for the helper's Hello once (later calls return at once). False
    // and error set, and the link broken, when it said none in time.
    bool AwaitHello(std::string& error);

    // Closes the channel, which ends the helper, and reaps it.
    ~ProbeHelperLink();
    ProbeHelperLink(const ProbeHelperLink&) = delete;
    ProbeHelperLink& operator=(const ProbeHelperLink&) = delete;

    // From the Hello (call AwaitHello first): what the helper kept (probe::kHello* flags).
    std::uint32_t Flags() const { return m_flags; }
    // From the Hello: how the helper sends echo requests.
    probe::EchoMode EchoMode() const { return m_echoMode; }
    bool CanSendEcho() const { return (m_flags & probe::kHelloEchoAllowed) != 0; }
    bool CanRequestArp() const { return (m_flags & probe::kHelloArpSocket) != 0; }
    // True once the helper ended, stopped, broke the protocol, did not
    // answer in time or did not end a cancelled request in time: the link is
    // then of no further use.
    bool Broken() const { return !m_channel; }
    // Why the link broke, as a sentence for the user ("Der Hilfsprozess ...").
    std::string BrokenText() const;

    // One Ping or ArpLookup request and its reply. nullopt when cancelFd
    // (may be -1) became readable first (the request is then cancelled in
    // the helper) or the link broke. A helper that has not answered by the
    // request's own time-out plus kReplyGrace counts as lost.
    std::optional<probe::Reply> Exchange(probe::Request request, int cancelFd);

    enum class SweepEnd { Completed, Cancelled, Refused, Failed };
    // The pace asked of the helper (0: its own).
    struct SweepRate {
        std::uint32_t gapMicros = 0;
        std::uint32_t arpPerSecond = 0;
    };
    // Sends targets as one sweep and hands every outcome to
    // onOutcome (index into targets). Cancelled when one of the cancel
    // descriptors (-1: none) became readable: the helper stops at once and
    // no further outcome is reported.
    SweepEnd Sweep(const std::vector<Ipv4Address>& targets, std::uint32_t timeoutMs, SweepRate rate,
                   const std::function<void(const probe::SweepOutcome&)>& onOutcome, int cancelFd,
                   int stopFd);

    // Added to a single request's own time-out before its helper counts as
    // lost: room for a loaded machine and the helper's own pacing.
    static constexpr std::uint32_t kReplyGraceMs = 5000;

private:
    ProbeHelperLink(UniqueFd channel, pid_t pid) : m_channel(std::move(channel)), m_pid(pid) {}

    enum class Wait { Message, Cancelled, Broken };
    enum class Loss { None, Ended, Stopped, Silent, Protocol };
    // Waits for the next reply, or until a cancel descriptor is readable.
    // Looks at the helper process now and then: one that ended or stopped
    // (SIGSTOP) breaks the link, as does silence past deadlineMs (0: none).
    Wait Next(probe::Reply& reply, int cancelFd, int stopFd, std::uint32_t deadlineMs = 0);
    // False, and the link broken, when the helper process ended or stopped.
    bool HelperRuns();
    void BreakFor(Loss loss);
    // Ends the helper, whose channel is closed: SIGKILL, or where that is
    // refused SIGCONT, after which it reads the end of its channel. False
    // when neither could be sent.
    bool EndHelper() const;
    // Asks the helper to end request id and reads until its final reply.
    void CancelRequest(std::uint32_t id);
    bool Send(const probe::Request& request);
    void Break();

    UniqueFd m_channel;
    pid_t m_pid;
    std::uint32_t m_flags = 0;
    probe::EchoMode m_echoMode = probe::EchoMode::None;
    bool m_helloRead = false;
    std::string m_path;
    std::uint32_t m_lastId = 0;
    Loss m_loss = Loss::None;
    // waitpid has collected the helper: its pid may belong to another process.
    bool m_reaped = false;
};

}  // namespace qamo
