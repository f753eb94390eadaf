/*
 * Keeps the stop flag in an unnamed Win32 event that the constructor creates and the destructor
 * closes.
 */
#include "net/CancelEvent.h"

#include <windows.h>

#include <system_error>

namespace qamo {

// TRUE makes it manual-reset, FALSE starts it unsignalled.
CancelEvent::CancelEvent() : m_handle(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    if (m_handle == nullptr) {
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), "CreateEvent");
    }
}

CancelEvent::~CancelEvent() { ::CloseHandle(m_handle); }

void CancelEvent::Raise() const { ::SetEvent(m_handle); }

void CancelEvent::Reset() const { ::ResetEvent(m_handle); }

}  // namespace qamo
