// The rules of the main window, written once for the Qt and the Win32 window:
// the start texts, the address selection, the options, both searches (echo
// privilege, link check, failure texts, rows as they come, stopping with
// "Anhalten", refill), the list filter, order and rows, the server test and
// its stop, the protocol, "Speichern unter…", the help, which buttons a
// command disables, and closing during a command (CommandState). The window owns a
// MainPresenter and implements MainView; its handlers (OnScanRange, ...) are
// one-line calls of the handlers here. The probing runs on the view's worker
// (RunWhileLive); only that worker touches m_state meanwhile.
#pragma once

#include "net/Probes.h"
#include "present/CommandState.h"
#include "present/MainView.h"
#include "present/SearchSteps.h"
#include "scan/Protocol.h"
#include "scan/ServerReachability.h"
#include "scan/ToolState.h"

#include <functional>
#include <optional>

namespace qamo {

class MainPresenter {
public:
    MainPresenter(MainView& view, Probes& probes);

    ToolState& State() { return m_state; }
    const Palette& GetPalette() const { return m_palette; }

    // The window is shown by the program: start texts, this PC's addresses,
    // the range around the first one. palette: the help window's colours.
    void OnShowWindow(const Palette& palette);
    void OnAddressSelected();

    // One per button; each is turned away while another command runs. A
    // search's own button reads "Anhalten" while it runs: pressed then, it
    // stops the search, which keeps the rows found so far.
    void OnTestServers();
    void OnSearchFree();
    void OnScanRange();
    void OnRefillLists();
    void OnWriteProtocol();
    void OnSaveAs();
    void OnHelpInfo();

    // A check box of the list filter (1032-1034) changed: the list follows
    // at once.
    void OnFilterChanged();
    // A click on the header of a list column.
    void OnSortColumn(int column);

    // "Beenden", Esc or the close box: true when the window closes now.
    // During a command the command is stopped, and the window is closed
    // (MainView::CloseWindow) once it has ended.
    bool OnClose();
    bool CommandRunning() const { return m_command.Running(); }
    // Thread-safe.
    bool StopRequested() const { return m_command.StopRequested(); }

    // Test hooks: the pause of the server test (empty: a pause a stop ends),
    // the clock of the protocol (empty: the local time).
    void SetSleepFunction(SleepFunction sleep) { m_sleep = std::move(sleep); }
    void SetClock(std::function<ProtocolTime()> clock) { m_clock = std::move(clock); }

private:
    class CommandScope;
    class WaitCursorScope;
    class SearchObserver;

    void StartSearch(SearchRequest request, int button);
    void RunSearchCommand(const SearchRequest& request, int button);
    void ShowSearchVerdict(const SearchVerdict& verdict, const SearchSummary& summary);
    ProtocolRequest ReadProtocolRequest() const;
    void RefillLists();
    bool EchoRequestsAllowed();
    void SetStatusText(const std::string& text);
    void SetCommandButtonsEnabled(bool enabled);
    void SetSearchButtonsEnabled(bool enabled);
    void SetRangeFields(const std::string& address);
    ScanOptions ReadScanOptions() const;
    ListFilter ReadListFilter() const;

    MainView& m_view;
    Probes& m_probes;
    ToolState m_state;
    Palette m_palette;
    CommandState m_command;
    int m_searchButton = 0;  // the button of the search under way, else 0
    RowOrder m_order;
    std::optional<SearchRequest> m_lastSearch;
    SleepFunction m_sleep;
    std::function<ProtocolTime()> m_clock;
};

}  // namespace qamo
