/*
 * Tracks one command at a time and holds a close request back until End.
 */
#include "present/CommandState.h"

namespace qamo {

bool CommandState::Begin() {
    if (m_running) return false;
    m_running = true;
    m_closeRequested = false;
    // A requested stop can't be withdrawn, so each command needs a new source.
    m_stop = std::stop_source();
    return true;
}

bool CommandState::End() {
    m_running = false;
    const bool close = m_closeRequested;
    m_closeRequested = false;
    return close;
}

bool CommandState::RequestClose() {
    if (!m_running) return true;
    m_closeRequested = true;
    m_stop.request_stop();
    return false;
}

}  // namespace qamo
