#include "net/CancelEvent.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace qamo {

CancelEvent::CancelEvent() : m_handle(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (m_handle < 0) {
        throw std::system_error(errno, std::generic_category(), "eventfd");
    }
}

CancelEvent::~CancelEvent() { ::close(m_handle); }

void CancelEvent::Raise() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_handle, &one, sizeof one);
}

void CancelEvent::Reset() const {
    // Reading an eventfd returns its count and sets it to 0; EAGAIN when it
    // was 0 already.
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(m_handle, &count, sizeof count);
}

}  // namespace qamo
