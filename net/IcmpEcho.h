// Windows only: what the one-at-a-time echo (NetTools::Ping) and the sweep
// engine (EchoSweep_windows.cpp) share about IP Helper's ICMP requests, so
// that both read a request's outcome the same way.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qamo {

// An ICMP handle of IcmpCreateFile, closed exactly once.
class IcmpHandle {
public:
    IcmpHandle();
    ~IcmpHandle();
    IcmpHandle(const IcmpHandle&) = delete;
    IcmpHandle& operator=(const IcmpHandle&) = delete;

    bool IsValid() const;
    void* Get() const { return m_handle; }  // the HANDLE

private:
    void* m_handle;
};

// Room for one reply record (40 bytes in a 64-bit program), the request's
// data (none), the 8 bytes of an ICMP error message and, for a request that
// completes later, the system's I/O status block.
std::size_t EchoReplyBufferSize();

// The Probes::Ping code of a finished request's IP status: 1 for IP_SUCCESS,
// 0 for IP_REQ_TIMED_OUT, -1 for every other status.
int EchoOutcome(std::uint32_t status);

// The Ping code of a request whose reply buffer the system has filled (an
// IcmpSendEcho2 that completed later): through IcmpParseReplies, which sets
// the status as the last error when it found no reply.
int ReadEchoOutcome(void* replyBuffer, std::size_t size);

}  // namespace qamo
