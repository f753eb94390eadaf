// The scopes of a command in the main window's presenter: what holds while a
// command runs, and what comes back at its end. Shared by the presenter's
// files (searches, row actions, the watch).
#pragma once

#include "present/MainPresenter.h"

#include <vector>

namespace qamo {

// The text of a search's own button while the search (or the watch) runs.
inline constexpr char kStopButtonText[] = "Anhalten";

// A command for its lifetime: the command buttons disabled (but for
// liveControls, a search's stop, the watch's box) and user input held off; at
// its end both come back, probes cancelled by a stop work again, and a close
// asked for meanwhile closes the window.
class MainPresenter::CommandScope {
public:
    explicit CommandScope(MainPresenter& presenter, const std::vector<int>& liveControls = {})
        : m_presenter(presenter) {
        m_presenter.SetCommandButtonsEnabled(false);
        for (const int id : liveControls) m_presenter.m_view.Enable(id, true);
        m_presenter.m_view.HoldUserInput(true, liveControls);
    }
    ~CommandScope() {
        m_presenter.m_view.HoldUserInput(false, {});
        const bool close = m_presenter.m_command.End();
        m_presenter.m_probes.Resume();
        m_presenter.SetCommandButtonsEnabled(true);
        if (close) m_presenter.m_view.CloseWindow();
    }
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

private:
    MainPresenter& m_presenter;
};

class MainPresenter::WaitCursorScope {
public:
    explicit WaitCursorScope(MainView& view) : m_view(view) { m_view.ShowWaitCursor(true); }
    ~WaitCursorScope() { m_view.ShowWaitCursor(false); }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;

private:
    MainView& m_view;
};

}  // namespace qamo
