/*
 * Starts the probe helper as a child process, speaks with it over a socket pair and makes sure it
 * is ended and reaped. Launch forks, AwaitHello must succeed before requests are sent, and
 * Exchange, Sweep and Listen each take a new id, send it and loop on Next, which drops replies
 * with other ids. The open channel is the sign of a usable link: BreakFor closes it and records
 * the first cause, after which further requests fail. waitpid is called in HelperRuns and in the
 * destructor, and m_reaped keeps the pid from being used once the first has collected it.
 */
#include "net/ProbeHelperLink.h"

#include "net/ProbeChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>

namespace qamo {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kHelperName = "qamo-ip-probe";
// Placed by the child between fork and exec; the helper file's own descriptor has to lie above it.
constexpr int kChannelFd = 3;
// A loaded machine may take a while to start a process; a helper that has
// not said Hello by then is of no use.
constexpr auto kHelloWait = std::chrono::seconds(10);
// The helper ends a cancelled request at once; one that does not is ended.
constexpr auto kCancelWait = std::chrono::seconds(3);
// How long the destructor waits for the helper to leave by itself once its channel is closed. With
// kKillWait after it, destruction takes about four seconds at worst.
constexpr auto kExitWait = std::chrono::seconds(2);
// After SIGKILL a helper ends at once; one in an uninterruptible wait is left
// to the kernel rather than blocking this program.
constexpr auto kKillWait = std::chrono::seconds(2);
// How often a wait for the helper looks whether it still runs.
constexpr int kLookPeriodMs = 200;

// A file we may execute with a privilege: regular, executable, written only
// by root or by our own user.
bool IsTrustedHelper(const struct stat& status) {
    // Root's file with mode 0755 passes; with 0775 it fails, since its group may write it.
    return S_ISREG(status.st_mode) && (status.st_mode & S_IXUSR) != 0 &&
           (status.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
           (status.st_uid == 0 || status.st_uid == ::geteuid());
}

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Never negative, because poll would take that as "wait for ever". Less than a millisecond
    // left rounds down to 0, so poll then only looks and returns.
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, INT_MAX));
}

bool IsFinalReply(probe::ReplyType type) {
    // Every type not named here ends a request. A new reply type that comes in the middle of one
    // must be added, or Exchange and CancelRequest would take it for the end.
    return type != probe::ReplyType::SweepOutcomes && type != probe::ReplyType::SweepConflict &&
           type != probe::ReplyType::SweepLoss;
}

}  // namespace

std::string FindProbeHelper() {
    char self[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return {};
    // readlink writes no terminating zero, so the length it returned decides.
    std::string folder(self, static_cast<std::size_t>(length));
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos) return {};
    folder.resize(slash);
    // For /opt/x/bin/qamo-ip the candidates are /opt/x/bin/qamo-ip-probe and
    // /opt/x/bin/../lib/qamo-ip/qamo-ip-probe. This check only chooses between them; Launch
    // repeats it on the file it has opened.
    for (const std::string& candidate :
         {folder + "/" + kHelperName, folder + "/../lib/qamo-ip/" + kHelperName}) {
        struct stat status {};
        if (::stat(candidate.c_str(), &status) == 0 && IsTrustedHelper(status)) return candidate;
    }
    return {};
}

std::unique_ptr<ProbeHelperLink> ProbeHelperLink::Launch(const std::string& path, std::string& error) {
    // The file is checked through the descriptor that is executed, so it
    // cannot be swapped between the check and the exec.
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (!file || ::fstat(file.Get(), &status) != 0 || !IsTrustedHelper(status)) {
        error = path + ": kein vertrauenswürdiges Programm";
        return nullptr;
    }
    int ends[2];
    // Close-on-exec on both ends matters: the child inherits our end through fork, and a helper
    // still holding it after exec would never read the end of its channel.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        error = std::string("socketpair: ") + std::strerror(errno);
        return nullptr;
    }
    UniqueFd ours(ends[0]);
    UniqueFd theirs(ends[1]);

    // Everything the child needs is made before fork: after it, only
    // async-signal-safe calls.
    char name[] = "qamo-ip-probe";
    char* const argv[] = {name, nullptr};
    char* const envp[] = {nullptr};
    const pid_t pid = ::fork();
    if (pid < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        return nullptr;
    }
    if (pid == 0) {
        // The signal mask survives exec, so a signal blocked in the calling thread would otherwise
        // stay blocked in the helper.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // The file's descriptor moves above the channel's first, so that
        // placing the channel cannot close it.
        int helperFile = file.Get();
        if (helperFile <= kChannelFd) helperFile = ::fcntl(helperFile, F_DUPFD_CLOEXEC, kChannelFd + 1);
        // A failure in the child cannot set error, since Launch has returned or is returning in
        // the parent. It shows in AwaitHello as a channel closed before the Hello.
        if (helperFile < 0) ::_exit(127);
        // dup2 gives a copy without close-on-exec, but onto the same number it does nothing and
        // would leave the flag set. So a descriptor that is already 3 has the flag cleared
        // instead.
        if (theirs.Get() == kChannelFd)
            ::fcntl(kChannelFd, F_SETFD, 0);
        else if (::dup2(theirs.Get(), kChannelFd) != kChannelFd)
            ::_exit(127);
        ::execveat(helperFile, "", argv, envp, AT_EMPTY_PATH);
        ::_exit(127);
    }
    // While this process held the helper's end too, it would not see the channel close when the
    // helper ends.
    theirs.Reset();

    std::unique_ptr<ProbeHelperLink> link(new ProbeHelperLink(std::move(ours), pid));
    link->m_path = path;
    return link;
}

std::unique_ptr<ProbeHelperLink> ProbeHelperLink::Start(const std::string& path, std::string& error) {
    std::unique_ptr<ProbeHelperLink> link = Launch(path, error);
    // Dropping the link runs the destructor, which also reaps a helper that never said Hello.
    if (link && !link->AwaitHello(error)) link.reset();
    return link;
}

bool ProbeHelperLink::AwaitHello(std::string& error) {
    if (m_helloRead) return true;
    if (Broken()) {
        error = m_path + " ist beendet";
        return false;
    }
    const Clock::time_point deadline = Clock::now() + kHelloWait;
    pollfd entry{m_channel.Get(), POLLIN, 0};
    probe::Message message;
    // A signal restarts the wait with only the time that is left. On time-out revents stays 0,
    // which the next step reads as Failed.
    while (::poll(&entry, 1, MillisecondsLeft(deadline)) < 0 && errno == EINTR) {}
    // POLLHUP counts as readable, so that an early exit is received as Closed and gets its own
    // message rather than that of a silent helper.
    const probe::ReceiveStatus status = (entry.revents & (POLLIN | POLLHUP)) == 0
                                            ? probe::ReceiveStatus::Failed
                                            : probe::ReceiveMessage(m_channel.Get(), message);
    if (status != probe::ReceiveStatus::Received) {
        // One that ended at once said why on standard error (no free helper
        // slot, no privilege to give up).
        error = m_path + (status == probe::ReceiveStatus::Closed ? " hat sich beendet, bevor es bereit war"
                                                                 : " hat sich nicht gemeldet");
        Break();
        return false;
    }
    const std::optional<probe::Reply> hello = probe::ReadReply(message.data(), message.size());
    if (!hello || hello->type != probe::ReplyType::Hello) {
        error = m_path + " spricht ein anderes Protokoll";
        Break();
        return false;
    }
    // Set only from a valid Hello; until then the flags are 0, and CanSendEcho and CanRequestArp
    // answer false.
    m_flags = hello->flags;
    m_echoMode = hello->echoMode;
    m_helloRead = true;
    return true;
}

ProbeHelperLink::~ProbeHelperLink() {
    // The helper ends when its end of the channel reads end of file.
    m_channel.Reset();
    const auto reaped = [this](Clock::duration wait) {
        const Clock::time_point deadline = Clock::now() + wait;
        for (;;) {
            const pid_t ended = ::waitpid(m_pid, nullptr, WNOHANG);
            // An error other than EINTR means there is no such child left to wait for, so it
            // counts as reaped. A result of 0 means it still runs, and the loop looks again after
            // 2 ms.
            if (ended == m_pid || (ended < 0 && errno != EINTR)) return true;
            if (Clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    if (m_reaped || reaped(kExitWait)) return;
    // Never wait without a bound: a stopped helper must not hang qamo-ip.
    if (EndHelper()) (void)reaped(kKillWait);
}

bool ProbeHelperLink::EndHelper() const {
    // A collected pid may already name another process, which must not get the signal.
    if (m_reaped) return false;
    if (::kill(m_pid, SIGKILL) == 0) return true;
    // Under sudo the helper runs as a user of its own and kill is refused
    // (EPERM). SIGCONT is not: it shares this process's session. Resumed,
    // it finds its channel closed and ends by itself.
    return ::kill(m_pid, SIGCONT) == 0;
}

std::string ProbeHelperLink::BrokenText() const {
    switch (m_loss) {
    case Loss::Stopped:
        return "Der Hilfsprozess qamo-ip-probe wurde angehalten.";
    case Loss::Silent:
        return "Der Hilfsprozess qamo-ip-probe antwortet nicht mehr.";
    case Loss::Protocol:
        return "Der Hilfsprozess qamo-ip-probe hat das Protokoll verletzt.";
    // None shares this sentence, so the text reads as an exit when no cause was recorded.
    case Loss::Ended:
    case Loss::None:
        break;
    }
    return "Der Hilfsprozess qamo-ip-probe hat sich unerwartet beendet.";
}

void ProbeHelperLink::Break() { BreakFor(Loss::Protocol); }

void ProbeHelperLink::BreakFor(Loss loss) {
    // The first cause stays: a failed send after a stop still reports the stop.
    if (m_loss == Loss::None) m_loss = loss;
    // Closed before EndHelper runs, because a helper resumed by SIGCONT ends only if it finds the
    // channel closed.
    m_channel.Reset();
    // A helper that stopped or fell silent is of no use: ended at once (the
    // destructor reaps it).
    if (loss == Loss::Stopped || loss == Loss::Silent) (void)EndHelper();
}

bool ProbeHelperLink::HelperRuns() {
    if (m_reaped) return false;
    int status = 0;
    // WUNTRACED makes waitpid report a stop as well as an exit. No change, and also an error,
    // counts as running.
    const pid_t changed = ::waitpid(m_pid, &status, WNOHANG | WUNTRACED);
    if (changed != m_pid) return true;
    // A stopped child has not been collected: m_reaped stays false and the destructor still has to
    // wait for it.
    if (WIFSTOPPED(status)) {
        BreakFor(Loss::Stopped);
        return false;
    }
    // waitpid has just collected the child here, so this must be set before anything could signal
    // or wait for the pid again.
    m_reaped = true;
    BreakFor(Loss::Ended);
    return false;
}

bool ProbeHelperLink::Send(const probe::Request& request) {
    if (Broken()) return false;
    if (!probe::SendMessage(m_channel.Get(), probe::WriteRequest(request))) {
        BreakFor(Loss::Ended);
        return false;
    }
    return true;
}

ProbeHelperLink::Wait ProbeHelperLink::Next(probe::Reply& reply, int cancelFd, int stopFd,
                                            std::uint32_t deadlineMs) {
    // The time runs from this call, not from the request: a caller that loops on Next starts it
    // anew with each reply it gets.
    const Clock::time_point deadline =
        deadlineMs == 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(deadlineMs);
    for (;;) {
        if (Broken()) return Wait::Broken;
        // poll ignores entries with a negative descriptor and leaves their revents 0, so -1 needs
        // no special case.
        pollfd entries[3] = {{m_channel.Get(), POLLIN, 0}, {cancelFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int ready = ::poll(entries, 3, kLookPeriodMs);
        if (ready < 0) {
            if (errno == EINTR) continue;
            Break();
            return Wait::Broken;
        }
        // Cancelling goes before a reply that is ready at the same moment; that reply stays queued
        // for CancelRequest to read.
        if (entries[1].revents != 0 || entries[2].revents != 0) return Wait::Cancelled;
        if (entries[0].revents == 0) {
            // Nothing came: a helper that ended, stopped or fell silent is lost.
            if (!HelperRuns()) return Wait::Broken;
            // Tested only after a quiet look, so a reply already waiting is read even past the
            // deadline. Silence is noticed up to about 200 ms late.
            if (Clock::now() >= deadline) {
                BreakFor(Loss::Silent);
                return Wait::Broken;
            }
            continue;
        }
        probe::Message message;
        const probe::ReceiveStatus status = probe::ReceiveMessage(m_channel.Get(), message);
        const std::optional<probe::Reply> read = status == probe::ReceiveStatus::Received
                                                     ? probe::ReadReply(message.data(), message.size())
                                                     : std::nullopt;
        if (!read) {
            BreakFor(status == probe::ReceiveStatus::Closed ? Loss::Ended : Loss::Protocol);
            return Wait::Broken;
        }
        // Replies to a request given up on earlier carry an older id.
        if (read->id != m_lastId) continue;
        reply = *read;
        return Wait::Message;
    }
}

void ProbeHelperLink::CancelRequest(std::uint32_t id) {
    probe::Request cancel;
    cancel.type = probe::RequestType::Cancel;
    cancel.id = id;
    if (!Send(cancel)) return;
    // One deadline for the whole wait: outcomes still arriving are read and dropped but do not
    // extend it.
    const Clock::time_point deadline = Clock::now() + kCancelWait;
    probe::Message message;
    for (;;) {
        pollfd entry{m_channel.Get(), POLLIN, 0};
        const int ready = ::poll(&entry, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || probe::ReceiveMessage(m_channel.Get(), message) != probe::ReceiveStatus::Received) {
            // Time running out counts as Silent, which also makes BreakFor end the helper; a
            // failed poll or receive counts as Ended.
            BreakFor(ready == 0 ? Loss::Silent : Loss::Ended);
            return;
        }
        const std::optional<probe::Reply> reply = probe::ReadReply(message.data(), message.size());
        if (!reply) {
            Break();
            return;
        }
        // A regular final reply that crossed the cancel on its way counts as well. Reading up to
        // it leaves the link ready for the next request.
        if (reply->id == id && IsFinalReply(reply->type)) return;
    }
}

std::optional<probe::Reply> ProbeHelperLink::Exchange(probe::Request request, int cancelFd) {
    // Overwrites whatever id the caller set. Ids start at 1, and the newest is the one Next lets
    // through.
    request.id = ++m_lastId;
    if (!Send(request)) return std::nullopt;
    // A request with a time-out of 1000 ms gives the helper 6000 ms.
    const std::uint32_t deadlineMs = request.timeoutMs + kReplyGraceMs;
    for (;;) {
        probe::Reply reply;
        switch (Next(reply, cancelFd, -1, deadlineMs)) {
        case Wait::Broken:
            return std::nullopt;
        case Wait::Cancelled:
            CancelRequest(request.id);
            return std::nullopt;
        case Wait::Message:
            if (IsFinalReply(reply.type)) return reply;
            break;
        }
    }
}

ProbeHelperLink::SweepEnd ProbeHelperLink::Sweep(
    const std::vector<Ipv4Address>& targets, std::uint32_t timeoutMs, SweepRate rate,
    const std::function<void(const probe::SweepOutcome&)>& onOutcome,
    const std::function<void(const probe::Reply&)>& onNote, int cancelFd, int stopFd) {
    if (targets.empty()) return SweepEnd::Completed;
    // Refused here without sending anything, so the link stays usable.
    if (targets.size() > probe::kMaxSweepTargets) return SweepEnd::Refused;
    const std::uint32_t id = ++m_lastId;
    // All parts carry the same id and keep the order of targets, so an outcome's index counts
    // through the whole list. With a limit of 100, 250 targets would go as 100, 100 and 50.
    for (std::size_t first = 0; first < targets.size(); first += probe::kMaxTargetsPerMessage) {
        probe::Request part;
        part.type = probe::RequestType::SweepTargets;
        part.id = id;
        const std::size_t last = std::min(targets.size(), first + probe::kMaxTargetsPerMessage);
        part.targets.assign(targets.begin() + static_cast<std::ptrdiff_t>(first),
                            targets.begin() + static_cast<std::ptrdiff_t>(last));
        if (!Send(part)) return SweepEnd::Failed;
    }
    probe::Request run;
    run.type = probe::RequestType::SweepRun;
    run.id = id;
    run.count = static_cast<std::uint32_t>(targets.size());
    run.timeoutMs = timeoutMs;
    // The gap is capped here, while arpPerSecond is passed on as given.
    run.gapMicros = std::min(rate.gapMicros, probe::kMaxSweepGapMicros);
    run.arpPerSecond = rate.arpPerSecond;
    if (!Send(run)) return SweepEnd::Failed;

    for (;;) {
        probe::Reply reply;
        // No deadline, as a sweep may be quiet for long: the wait ends with a reply, a cancel or a
        // helper that ended or stopped. Callbacks run inside this loop, so a slow onOutcome delays
        // the reaction to a cancel.
        switch (Next(reply, cancelFd, stopFd)) {
        case Wait::Broken:
            return SweepEnd::Failed;
        case Wait::Cancelled:
            CancelRequest(id);
            // Also returned when the helper did not end the sweep in time and the link broke; ask
            // Broken() before using it again.
            return SweepEnd::Cancelled;
        case Wait::Message:
            break;
        }
        switch (reply.type) {
        case probe::ReplyType::SweepOutcomes:
            for (const probe::SweepOutcome& outcome : reply.outcomes) {
                // The index comes from another process and the caller will use it on targets, so
                // it is checked first. Outcomes ahead of it in the same reply have been reported
                // by then.
                if (outcome.index >= targets.size()) {
                    Break();
                    return SweepEnd::Failed;
                }
                onOutcome(outcome);
            }
            break;
        case probe::ReplyType::SweepConflict:
            if (reply.index >= targets.size()) {
                Break();
                return SweepEnd::Failed;
            }
            onNote(reply);
            break;
        case probe::ReplyType::SweepLoss:
            onNote(reply);
            break;
        case probe::ReplyType::SweepDone:
            // A sweep the helper itself reports as not completed is Cancelled, even if no cancel
            // descriptor fired here.
            return reply.completed ? SweepEnd::Completed : SweepEnd::Cancelled;
        case probe::ReplyType::Refused:
            return SweepEnd::Refused;
        default:
            // A reply that does not belong to a sweep breaks the protocol, and with it the link.
            Break();
            return SweepEnd::Failed;
        }
    }
}

ProbeHelperLink::ListenEnd ProbeHelperLink::Listen(std::uint32_t interfaceIndex,
                                                   const std::function<void(const probe::Reply&)>& onHeard,
                                                   int cancelFd) {
    probe::Request listen;
    listen.type = probe::RequestType::Listen;
    listen.id = ++m_lastId;
    listen.interfaceIndex = interfaceIndex;
    if (!Send(listen)) return ListenEnd::Failed;
    for (;;) {
        probe::Reply reply;
        // Waits without a deadline, since a quiet network is normal while listening. The loop has
        // no successful end: it stops on cancel, refusal or a broken link.
        switch (Next(reply, cancelFd, -1)) {
        case Wait::Broken:
            return ListenEnd::Failed;
        case Wait::Cancelled:
            // The helper listens until its channel closes: this link ends.
            Break();
            // The link is broken from here on although nothing failed; a further request needs a
            // new one.
            return ListenEnd::Cancelled;
        case Wait::Message:
            break;
        }
        if (reply.id != listen.id) continue;
        if (reply.type == probe::ReplyType::Refused) return ListenEnd::Refused;
        if (reply.type != probe::ReplyType::Heard) {
            Break();
            return ListenEnd::Failed;
        }
        onHeard(reply);
    }
}

}  // namespace qamo
