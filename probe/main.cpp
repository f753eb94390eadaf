// qamo-ip-probe: the only part of QAMO-IP that holds a privilege. qamo-ip
// starts it with one end of a SOCK_SEQPACKET socket pair as descriptor 3.
// Installed with cap_net_raw+ep, it narrows its capabilities to CAP_NET_RAW,
// opens the raw ICMP socket and the ARP packet socket, then drops CAP_NET_RAW
// too (the sockets stay, as with iputils ping) and only then reads requests.
// Started by root (qamo-ip under sudo), it opens the sockets and becomes a
// user of its own at once (probe/IsolatedUser.h), which clears every
// capability; no other process can then signal it. qamo-ip, which cannot
// either once it has become the calling user, closes the channel and may
// still resume a stopped helper (SIGCONT within the session): it then ends.
//
// It reads no environment variable (the environment is cleared first) and no
// file a user controls, and ends when qamo-ip closes its end.
#include "net/ProcessPrivileges.h"
#include "net/RawSockets.h"
#include "probe/HelperSlot.h"
#include "probe/IsolatedUser.h"
#include "probe/ProbeServer.h"
#include "probe/SystemProbeEngine.h"

#include <grp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

constexpr int kChannelFd = 3;
bool IsSeqpacketChannel(int fd) {
    int type = 0;
    int domain = 0;
    socklen_t length = sizeof type;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0) return false;
    length = sizeof domain;
    if (::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &length) != 0) return false;
    return type == SOCK_SEQPACKET && domain == AF_UNIX;
}

// Root keeps nothing: the sockets are open, every id becomes the helper's
// own, and the kernel clears every capability with the last id of 0.
bool LeaveRoot(std::string& error) {
    const std::optional<uid_t> id = qamo::probe::PickIsolatedId(::getpid(), qamo::probe::IdTakenHere);
    if (!id) {
        error = "no free user id";
        return false;
    }
    if (::setgroups(0, nullptr) != 0 || ::setresgid(*id, *id, *id) != 0 || ::setresuid(*id, *id, *id) != 0) {
        error = "could not leave root";
        return false;
    }
    uid_t ruid = 0, euid = 0, suid = 0;
    if (::getresuid(&ruid, &euid, &suid) != 0 || ruid != *id || euid != *id || suid != *id ||
        ::setuid(0) == 0) {
        error = "still root";
        return false;
    }
    return true;
}

int Refuse(const char* what, const std::string& error = {}) {
    std::fprintf(stderr, "qamo-ip-probe: %s%s%s\n", what, error.empty() ? "" : ": ", error.c_str());
    return 2;
}

}  // namespace

int main() {
    ::clearenv();
    // Ctrl-C reaches the whole process group: qamo-ip decides when this
    // helper stops (by closing its end). A gone peer is a failed send.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGQUIT, SIG_IGN);
    // Nor may the terminal's job control stop it (Ctrl-Z): under sudo qamo-ip
    // could not end a stopped helper with SIGKILL.
    std::signal(SIGTSTP, SIG_IGN);
    std::signal(SIGTTIN, SIG_IGN);
    std::signal(SIGTTOU, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);

    if (!IsSeqpacketChannel(kChannelFd)) return Refuse("wird von qamo-ip gestartet, nicht von Hand");
    qamo::ReserveStandardDescriptors();
    // Nothing else that the starter left open stays.
    ::close_range(kChannelFd + 1, ~0U, 0);
    (void)::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);

    // One of the user's slots, held until this process ends (by the real id,
    // before root is left: under sudo every helper becomes a user of its own).
    std::string error;
    const std::optional<qamo::probe::HelperSlot> slot = qamo::probe::HelperSlot::Claim(
        qamo::probe::kHelperSlotPrefix, ::getuid(), qamo::probe::kHelperSlots, error);
    if (!slot && !error.empty()) return Refuse("Platz unter den Hilfsprozessen", error);
    if (!slot)
        return Refuse(("es laufen schon " + std::to_string(qamo::probe::kHelperSlots) +
                       " Hilfsprozesse dieses Benutzers; ein weiterer startet erst, wenn einer endet")
                          .c_str());

    const bool root = ::getuid() == 0 || ::geteuid() == 0;
    if (!root && !qamo::KeepOnlyRawSocketCapability(error)) return Refuse("Berechtigungen", error);
    qamo::KeepRawSockets();
    if (root && !LeaveRoot(error)) return Refuse("Berechtigungen", error);
    if (!qamo::DropAllCapabilities(error)) return Refuse("Berechtigungen", error);

    qamo::probe::SystemProbeEngine engine(kChannelFd);
    qamo::probe::ProbeServer server(kChannelFd, engine);
    return server.Serve();
}
