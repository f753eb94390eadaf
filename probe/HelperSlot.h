// The place one qamo-ip-probe holds among the helpers of its user: at most
// kHelperSlots of them run at once in a network namespace, however many a
// client starts, so that the helper's own limits (probe/ProbeRateLimit.h)
// add up to a bound for a user (net/ProbeProtocol.h).
//
// A slot is a UNIX socket bound to an abstract name made of the user's real
// id and the slot's number. Binding is atomic, and the kernel releases the
// name when the helper ends, however it ends: no file, no daemon, nothing
// stale, and nothing a client can free while a helper holds it. Abstract
// names belong to a network namespace, as the link and the neighbour table
// the helpers reach do. What it cannot stop: any process of the namespace
// may bind such a name, so another user who holds a user's names keeps that
// user's helpers from starting (a denial, never a helper more); who holds
// them shows in /proc/net/unix and ss -xap.
#pragma once

#include "net/UniqueFd.h"

#include <sys/types.h>

#include <optional>
#include <string>

namespace qamo::probe {

// The most helpers of one user that run at once in a network namespace: room
// for a window (two), two command lines that watch (three each); a lost
// helper ends before the one that replaces it starts.
inline constexpr unsigned kHelperSlots = 8;
// The prefix of the helpers' own names.
inline constexpr const char* kHelperSlotPrefix = "qamo-ip-probe";

// "<prefix>/<user>/<slot>" (without the abstract name's leading 0 byte).
std::string HelperSlotName(const std::string& prefix, uid_t user, unsigned slot);

class HelperSlot {
public:
    // The first free slot of user among slots (prefix: the name's first
    // part, kHelperSlotPrefix but in tests); nullopt when every one is held,
    // or no socket could be made (error then says why).
    static std::optional<HelperSlot> Claim(const std::string& prefix, uid_t user, unsigned slots,
                                           std::string& error);

    unsigned Index() const { return m_index; }

private:
    HelperSlot(UniqueFd socket, unsigned index) : m_socket(std::move(socket)), m_index(index) {}

    UniqueFd m_socket;
    unsigned m_index;
};

}  // namespace qamo::probe
