// qamo-ip-probe started by root (qamo-ip under sudo): the user it becomes
// once its sockets are open. A user id that no account, no group, no
// subordinate range and no running process has, so that no other process may
// signal the helper (as any process of `nobody` could kill or stop a helper
// that runs as the overflow user) or be let into it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace qamo::probe {

// The ids tried: above what distributions hand out to accounts, subordinate
// ranges and containers (0x70000000 up to the foreign range at 0x7FFE0000).
inline constexpr std::uint32_t kIsolatedIdFirst = 0x70000000;
inline constexpr std::uint32_t kIsolatedIdSpan = 0x0FFE0000;
inline constexpr int kIsolatedIdTries = 64;

// The first id from pid's own sequence (kIsolatedIdFirst + pid, then further
// steps of 2^22, the largest pid count) that taken() does not claim;
// nullopt when all kIsolatedIdTries are claimed.
std::optional<uid_t> PickIsolatedId(pid_t pid, const std::function<bool(uid_t)>& taken);

// True when id lies in a range of a subordinate id file's text
// ("name:first:count" lines, as /etc/subuid and /etc/subgid).
bool InSubordinateRange(std::string_view fileText, uid_t id);

// This machine's claim on id: an account or group with it, a subordinate
// range (a user could map it in a user namespace of their own) or a process
// that runs with it. Reads only files of root (/etc, /proc).
bool IdTakenHere(uid_t id);

}  // namespace qamo::probe
