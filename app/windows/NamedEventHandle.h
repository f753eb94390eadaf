// A named manual-reset kernel event, opened (or created) by name and closed
// with its owner. Every list control that asks for the list delete event
// (scan/ListRecordFormat.h) gets the same event; it is set while rows are
// being deleted.
#pragma once

#include <windows.h>

namespace qamo {

class NamedEventHandle {
public:
    explicit NamedEventHandle(const wchar_t* name) : m_event(::CreateEventW(nullptr, TRUE, FALSE, name)) {}
    ~NamedEventHandle() {
        if (m_event) ::CloseHandle(m_event);
    }
    NamedEventHandle(const NamedEventHandle&) = delete;
    NamedEventHandle& operator=(const NamedEventHandle&) = delete;

    HANDLE Get() const { return m_event; }
    void Set() const {
        if (m_event) ::SetEvent(m_event);
    }
    void Reset() const {
        if (m_event) ::ResetEvent(m_event);
    }
    bool IsSet() const { return m_event && ::WaitForSingleObject(m_event, 0) == WAIT_OBJECT_0; }

private:
    HANDLE m_event;
};

}  // namespace qamo
