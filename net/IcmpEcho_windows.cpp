/*
 * Wraps the ICMP handle and turns request statuses into ping codes, with ReadEchoOutcome passing
 * either the parsed reply's status or the last error through EchoOutcome.
 */
#include "net/IcmpEcho.h"

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>
#include <winternl.h>

namespace qamo {

IcmpHandle::IcmpHandle() : m_handle(::IcmpCreateFile()) {}

IcmpHandle::~IcmpHandle() {
    if (IsValid()) ::IcmpCloseHandle(m_handle);
}

// IcmpCreateFile reports failure with INVALID_HANDLE_VALUE, not null, so a null test would miss
// it.
bool IcmpHandle::IsValid() const { return m_handle != INVALID_HANDLE_VALUE; }

std::size_t EchoReplyBufferSize() { return sizeof(ICMP_ECHO_REPLY) + 8 + sizeof(IO_STATUS_BLOCK); }

int EchoOutcome(std::uint32_t status) {
    if (status == IP_SUCCESS) return 1;
    if (status == IP_REQ_TIMED_OUT) return 0;
    return -1;
}

int ReadEchoOutcome(void* replyBuffer, std::size_t size) {
    if (::IcmpParseReplies(replyBuffer, static_cast<DWORD>(size)) == 0) return EchoOutcome(::GetLastError());
    return EchoOutcome(static_cast<const ICMP_ECHO_REPLY*>(replyBuffer)->Status);
}

}  // namespace qamo
