// Process-wide named manual-reset events. Every caller that opens the same
// name gets the same event, as with a named kernel event on Windows; the list
// controls use one to switch their own drawing off while rows are deleted.
#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace qamo {

class NamedEvent {
public:
    // Opens the event of that name, creating it with initialState when no
    // other holder has it open. The event lives while anyone holds it.
    static std::shared_ptr<NamedEvent> Open(const std::string& name, bool initialState);

    void Set() { m_set.store(true); }
    void Reset() { m_set.store(false); }
    // Polls the state; never waits.
    bool IsSet() const { return m_set.load(); }

    explicit NamedEvent(bool initialState) : m_set(initialState) {}

private:
    std::atomic<bool> m_set;
};

}  // namespace qamo
