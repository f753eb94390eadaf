// Whether a command of the main window runs, and what a request to close the
// window does meanwhile: "Beenden", Esc and the close box during a command
// stop it, and the window closes once the command has ended. Both windows
// keep this state in their MainPresenter.
#pragma once

#include <stop_token>

namespace qamo {

class CommandState {
public:
    bool Running() const { return m_running; }

    // Starts a command with a fresh stop; false (and nothing changes) while
    // another one runs.
    bool Begin();
    // Ends the command; true when a close was asked for meanwhile, so the
    // window closes now.
    bool End();
    // A request to close the window: true when it may close at once; during
    // a command the command is asked to stop and End() answers true later.
    bool RequestClose();
    bool CloseRequested() const { return m_closeRequested; }
    // Asks the running command to stop; the window stays.
    void RequestStop() { m_stop.request_stop(); }

    std::stop_token StopToken() const { return m_stop.get_token(); }
    // Thread-safe.
    bool StopRequested() const { return m_stop.stop_requested(); }

private:
    bool m_running = false;
    bool m_closeRequested = false;
    std::stop_source m_stop;
};

}  // namespace qamo
