// Sending and receiving one message of the probe helper's protocol
// (net/ProbeProtocol.h) on a SOCK_SEQPACKET socket: one record per message,
// never a signal when the peer has gone (MSG_NOSIGNAL), a record longer than
// the protocol allows reported as such instead of cut short.
#pragma once

#include "net/ProbeProtocol.h"

namespace qamo::probe {

// False when the peer has gone or the kernel refused the record.
bool SendMessage(int fd, const Message& message);

enum class ReceiveStatus {
    Received,  // message holds one record
    Closed,    // the peer closed its end
    TooLarge,  // a record above kMaxMessageBytes (discarded)
    Failed,    // any other error
};

// Waits for and reads one record (the descriptor may be blocking or not:
// EAGAIN ends in Failed, so callers poll first).
ReceiveStatus ReceiveMessage(int fd, Message& message);

}  // namespace qamo::probe
