#include "net/ProcessPrivileges.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/securebits.h>
#include <pwd.h>
#include <sys/capability.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qamo {
namespace {

// Owner of a libcap capability state.
class CapState {
public:
    explicit CapState(cap_t caps) : m_caps(caps) {}
    ~CapState() {
        if (m_caps) cap_free(m_caps);
    }
    CapState(const CapState&) = delete;
    CapState& operator=(const CapState&) = delete;
    cap_t Get() const { return m_caps; }

private:
    cap_t m_caps;
};

bool Fail(std::string& error, const char* what) {
    error = std::string(what) + ": " + std::strerror(errno);
    return false;
}

bool HasInSet(cap_t caps, cap_value_t capability, cap_flag_t set) {
    cap_flag_value_t value = CAP_CLEAR;
    return cap_get_flag(caps, capability, set, &value) == 0 && value == CAP_SET;
}

// Narrows the process to `keep` (or to nothing when keep is negative) in
// the permitted, effective, inheritable, ambient and, where allowed,
// bounding sets.
bool NarrowCapabilities(cap_value_t keep, std::string& error) {
    const CapState current(cap_get_proc());
    if (!current.Get()) return Fail(error, "cap_get_proc");
    const bool keepRaw = keep >= 0 && HasInSet(current.Get(), keep, CAP_PERMITTED);

    // The bounding set limits what any later exec can give back (root gets
    // every capability again on exec). Changing it needs CAP_SETPCAP, which
    // only a process started as root has; a process with file capabilities
    // gains nothing on exec anyway.
    if (HasInSet(current.Get(), CAP_SETPCAP, CAP_EFFECTIVE)) {
        for (cap_value_t capability = 0; capability <= CAP_LAST_CAP; ++capability) {
            if (capability == keep || !CAP_IS_SUPPORTED(capability)) continue;
            if (cap_drop_bound(capability) != 0) return Fail(error, "cap_drop_bound");
        }
        // Root, too, gets nothing back on exec, for good.
        if (keep < 0 && cap_set_secbits(SECBIT_NOROOT | SECBIT_NOROOT_LOCKED | SECBIT_NO_SETUID_FIXUP |
                                        SECBIT_NO_SETUID_FIXUP_LOCKED | SECBIT_NO_CAP_AMBIENT_RAISE |
                                        SECBIT_NO_CAP_AMBIENT_RAISE_LOCKED) != 0) {
            return Fail(error, "cap_set_secbits");
        }
    }
    if (CAP_AMBIENT_SUPPORTED() && cap_reset_ambient() != 0) return Fail(error, "cap_reset_ambient");

    const CapState wanted(cap_init());
    if (!wanted.Get()) return Fail(error, "cap_init");
    if (keepRaw) {
        const cap_value_t list[] = {keep};
        if (cap_set_flag(wanted.Get(), CAP_PERMITTED, 1, list, CAP_SET) != 0 ||
            cap_set_flag(wanted.Get(), CAP_EFFECTIVE, 1, list, CAP_SET) != 0) {
            return Fail(error, "cap_set_flag");
        }
    }
    if (cap_set_proc(wanted.Get()) != 0) return Fail(error, "cap_set_proc");

    // Trust only what the kernel reports now.
    const CapState after(cap_get_proc());
    if (!after.Get()) return Fail(error, "cap_get_proc");
    if (cap_compare(after.Get(), wanted.Get()) != 0) {
        error = "capabilities still held after dropping them";
        return false;
    }
    return true;
}

}  // namespace

bool ReserveStandardDescriptors() {
    bool outputClosed = false;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        if (fd == 1) outputClosed = true;
        // open() takes the lowest free descriptor: this one.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd && opened >= 0) ::close(opened);
    }
    return outputClosed;
}

bool HoldsAnyCapability() {
    const CapState current(cap_get_proc());
    if (!current.Get()) return true;  // cannot tell: assume so
    for (cap_value_t capability = 0; capability <= CAP_LAST_CAP; ++capability) {
        if (CAP_IS_SUPPORTED(capability) && HasInSet(current.Get(), capability, CAP_PERMITTED)) return true;
    }
    return false;
}

bool BecomeSudoInvoker(std::string& error) {
    uid_t ruid = 0, euid = 0, suid = 0;
    if (::getresuid(&ruid, &euid, &suid) != 0) return Fail(error, "getresuid");
    const char* uidText = std::getenv("SUDO_UID");
    const char* gidText = std::getenv("SUDO_GID");
    if (ruid != 0 || euid != 0 || !uidText || !gidText) return true;
    char* end = nullptr;
    errno = 0;
    const unsigned long uidValue = std::strtoul(uidText, &end, 10);
    const bool uidRead = errno == 0 && end != uidText && *end == '\0';
    const unsigned long gidValue = std::strtoul(gidText, &end, 10);
    const bool gidRead = errno == 0 && end != gidText && *end == '\0';
    if (!uidRead || !gidRead || uidValue > 0xFFFFFFFEUL || gidValue > 0xFFFFFFFEUL) {
        error = "SUDO_UID or SUDO_GID is no user or group number";
        return false;
    }
    const auto uid = static_cast<uid_t>(uidValue);
    const auto gid = static_cast<gid_t>(gidValue);
    if (uid == 0) return true;  // root called sudo: root it stays

    // The user's supplementary groups from the group database, as a login
    // would set them; a user without a passwd entry gets only SUDO_GID.
    if (const passwd* user = ::getpwuid(uid)) {
        if (::initgroups(user->pw_name, gid) != 0) return Fail(error, "initgroups");
        // Qt keeps its settings and caches under the home folder.
        ::setenv("HOME", user->pw_dir, 1);
        ::setenv("USER", user->pw_name, 1);
        ::setenv("LOGNAME", user->pw_name, 1);
    } else if (::setgroups(1, &gid) != 0) {
        return Fail(error, "setgroups");
    }
    if (::setresgid(gid, gid, gid) != 0) return Fail(error, "setresgid");
    if (::setresuid(uid, uid, uid) != 0) return Fail(error, "setresuid");

    gid_t rgid = 0, egid = 0, sgid = 0;
    if (::getresuid(&ruid, &euid, &suid) != 0 || ::getresgid(&rgid, &egid, &sgid) != 0 || ruid != uid ||
        euid != uid || suid != uid || rgid != gid || egid != gid || sgid != gid) {
        error = "user or group not changed";
        return false;
    }
    if (::setuid(0) == 0 || ::seteuid(0) == 0) {
        error = "root could be had back";
        return false;
    }
    return true;
}

bool KeepOnlyRawSocketCapability(std::string& error) { return NarrowCapabilities(CAP_NET_RAW, error); }

bool DropAllCapabilities(std::string& error) { return NarrowCapabilities(-1, error); }

}  // namespace qamo
