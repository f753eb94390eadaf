// The rules of the main window, written once for the Qt and the Win32 window:
// the start texts, the address selection, the options, both searches (echo
// privilege, link check, failure texts, rows as they come, stopping with
// "Anhalten", refill), the list filter, order and rows, the server test and
// its stop, the protocol, "Speichern unter…", the help, the watch
// ("Beobachten"), which buttons a command disables, and closing during a
// command (CommandState). The window owns a MainPresenter and implements
// MainView; its handlers (OnScanRange, ...) are one-line calls of the
// handlers here. The probing runs on the view's worker (RunWhileLive); only
// that worker touches m_state meanwhile (the watch's worker never does: its
// hosts reach m_state on the window's thread).
#pragma once

#include "net/Probes.h"
#include "present/CommandState.h"
#include "present/MainView.h"
#include "present/SearchSteps.h"
#include "present/WatchSupport.h"
#include "scan/Protocol.h"
#include "scan/RunReport.h"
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

    // The rows of the list: the menu of the selected rows (right click, the
    // menu key), a double click (the browser), Ctrl+C (the rows as the
    // protocol writes them, tab-separated), or an action directly. Turned
    // away while a command runs.
    enum class RowAction { OpenHttp, OpenHttps, CopyIp, CopyMac, CopyRows, ProbeAgain };
    void OnRowMenu();
    void OnRowDoubleClicked() { OnRowAction(RowAction::OpenHttp); }
    void OnCopyRows() { OnRowAction(RowAction::CopyRows); }
    void OnRowAction(RowAction action);

    // "Beobachten" ticked: the range is swept again and again (and, where the
    // platform can, what devices announce is heard), each host that appears,
    // changes or goes shown in the list at once, until the box is unticked
    // or "Anhalten" is pressed; the rows stay. Unticked: that stop.
    void OnWatchToggled();
    // How this platform watches (listener, networks) and the tests' hooks.
    void SetWatchSupport(WatchSupport support) { m_watchSupport = std::move(support); }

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
    class WatchWindowObserver;

    void StartSearch(SearchRequest request, int button);
    std::string ChosenAddress() const;
    bool LinkMissing(const std::string& address);
    std::vector<std::size_t> SelectedHosts() const;
    void CopyFromHosts(RowAction action, const std::vector<std::size_t>& hosts);
    void ProbeAgain(std::size_t host);
    void RunSearchCommand(const SearchRequest& request, int button);
    void RunWatch();
    std::vector<LocalNetwork> WatchNetworks() const;
    void ShowWatchHosts(const std::vector<WatchHost>& hosts, std::optional<WatchTime> baseline);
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
    std::optional<ReportServerTest> m_lastServerTest;  // for the saved JSON and CSV
    // The record (index into m_hosts) of each row of the list, in list order;
    // filled by the refill.
    std::vector<std::size_t> m_shownHosts;
    bool m_noOutputHintShown = false;
    WatchSupport m_watchSupport;
    bool m_watching = false;
    // For the records of a watch (index as m_hosts): the row's mark and its
    // tooltip (present/WatchRows.h); empty after any other search.
    std::vector<std::string> m_rowMarks, m_rowNotes;
    std::optional<WatchTime> m_watchBaseline;  // the end of the watch's first sweep
    SleepFunction m_sleep;
    std::function<ProtocolTime()> m_clock;
};

}  // namespace qamo
