#include "net/CancelEvent.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace qamo {

CancelEvent::CancelEvent() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!m_fd) {
        throw std::system_error(errno, std::generic_category(), "eventfd");
    }
}

CancelEvent::~CancelEvent() = default;

void CancelEvent::Raise() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_fd.Get(), &one, sizeof one);
}

}  // namespace qamo
