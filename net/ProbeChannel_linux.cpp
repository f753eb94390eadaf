#include "net/ProbeChannel.h"

#include <sys/socket.h>

#include <cerrno>

namespace qamo::probe {

bool SendMessage(int fd, const Message& message) {
    for (;;) {
        const ssize_t sent = ::send(fd, message.data(), message.size(), MSG_NOSIGNAL);
        if (sent >= 0) return static_cast<std::size_t>(sent) == message.size();
        if (errno != EINTR) return false;
    }
}

ReceiveStatus ReceiveMessage(int fd, Message& message) {
    // One byte more than allowed, so that MSG_TRUNC tells a record that is too
    // long from one that fits exactly.
    message.resize(kMaxMessageBytes + 1);
    for (;;) {
        const ssize_t received = ::recv(fd, message.data(), message.size(), MSG_TRUNC);
        if (received < 0) {
            if (errno == EINTR) continue;
            message.clear();
            return ReceiveStatus::Failed;
        }
        if (received == 0) {
            // A record of length 0 cannot be a message either; on
            // SOCK_SEQPACKET 0 is the peer's close.
            message.clear();
            return ReceiveStatus::Closed;
        }
        if (static_cast<std::size_t>(received) > kMaxMessageBytes) {
            message.clear();
            return ReceiveStatus::TooLarge;
        }
        message.resize(static_cast<std::size_t>(received));
        return ReceiveStatus::Received;
    }
}

}  // namespace qamo::probe
