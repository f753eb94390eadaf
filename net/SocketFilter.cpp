/*
 * Attaches a classic BPF program to a socket, then locks it there; when the attach succeeds but
 * the lock fails, the result is false although the filter stays attached.
 */
#include "net/SocketFilter.h"

#include <sys/socket.h>

#include <cerrno>

namespace qamo {
namespace {

#ifndef SO_LOCK_FILTER
constexpr int SO_LOCK_FILTER = 44;
#endif

}  // namespace

bool LockFilter(int fd, std::vector<sock_filter> program) {
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    if (::setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &filter, sizeof filter) != 0) return errno == EPERM;
    const int on = 1;
    return ::setsockopt(fd, SOL_SOCKET, SO_LOCK_FILTER, &on, sizeof on) == 0;
}

}  // namespace qamo
