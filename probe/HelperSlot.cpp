/*
 * Takes a numbered place by binding a socket, with the bind itself as the test whether the place
 * is free. Claim walks the slots from 0 upward and moves the first socket that binds into the
 * HelperSlot it returns, which holds the place from then on.
 */
#include "probe/HelperSlot.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>

namespace qamo::probe {

std::string HelperSlotName(const std::string& prefix, uid_t user, unsigned slot) {
    return prefix + "/" + std::to_string(user) + "/" + std::to_string(slot);
}

std::optional<HelperSlot> HelperSlot::Claim(const std::string& prefix, uid_t user, unsigned slots,
                                            std::string& error) {
    // Empty error with nullopt tells the caller that every slot was held, so no text of an earlier
    // call may remain.
    error.clear();
    for (unsigned slot = 0; slot < slots; ++slot) {
        const std::string name = HelperSlotName(prefix, user, slot);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path[0] stays 0: an abstract name, no file.
        if (name.size() + 1 > sizeof address.sun_path) {
            error = "Name zu lang";
            return std::nullopt;
        }
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        // Each byte within the length belongs to an abstract name, so it ends with the last
        // character; the whole struct's size would bind a name padded with zeros.
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        UniqueFd socket(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
        if (!socket) {
            error = std::string("socket: ") + std::strerror(errno);
            return std::nullopt;
        }
        if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), length) == 0)
            return HelperSlot(std::move(socket), slot);
        // Only a name in use leads to the next slot.
        if (errno != EADDRINUSE) {
            error = std::string("bind: ") + std::strerror(errno);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace qamo::probe
