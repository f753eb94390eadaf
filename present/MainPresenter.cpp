#include "present/MainPresenter.h"

#include "layout/ControlIds.h"
#include "platform/OutputFile.h"
#include "present/EchoPrivilege.h"
#include "present/MainPresenterScopes.h"
#include "present/SavedResult.h"
#include "present/WatchRows.h"
#include "scan/AddressText.h"
#include "scan/EchoTally.h"
#include "scan/LinkCheck.h"
#include "scan/LocalAddressTable.h"
#include "scan/MacVendors.h"
#include "scan/OutsideText.h"
#include "scan/StatusTexts.h"
#include "scan/StoppableProbes.h"

#include <atomic>

namespace qamo {

using namespace ids;

namespace {

// The buttons that start a command; a running command disables them all
// but the stop of a search.
constexpr int kCommandButtons[] = {kIdTestServersButton, kIdSearchFreeButton, kIdScanRangeButton,
                                   kIdRefillButton,      kIdProtocolButton,   kIdSaveAsButton};

// A search ended, and the filter shows no row at all.
constexpr char kNoOutputChosenText[] = "Keine Ausgabe gewählt: Haken unter „Einstellung der Ausgaben“ setzen";
// The buttons a refill disables while it fills the lists.
constexpr int kSearchButtons[] = {kIdSearchFreeButton, kIdScanRangeButton, kIdRefillButton};

// The choices of the profile combo box; their order is that of
// ServerSettings::ProfileForSelection.
const std::vector<std::string> kProfileChoices(kProfileNames.begin(), kProfileNames.end());

constexpr std::pair<ServerField, int> kServerFields[] = {{ServerField::Varno, kIdVarnoEdit},
                                                         {ServerField::Ostrum, kIdOstrumEdit},
                                                         {ServerField::Download, kIdDownloadEdit}};

int FieldId(ServerField field) { return kServerFields[static_cast<std::size_t>(field)].second; }

// The server test's display changes, from its worker to the three fields;
// each call returns once the window has made it, so a field shows its new
// state before the next probe starts.
class ServerFieldsObserver final : public ServerTestObserver {
public:
    ServerFieldsObserver(MainView& view, const Palette& palette) : m_view(view), m_palette(palette) {}
    void SetFieldColour(ServerField field, FieldColour colour) override {
        const Colorref value = ColourFor(colour, m_palette);
        m_view.RunOnWindowThread([&] { m_view.SetFieldColour(FieldId(field), value); });
    }
    void SetFieldText(ServerField field, const std::string& text) override {
        m_view.RunOnWindowThread([&] { m_view.SetText(FieldId(field), text); });
    }
    void RepaintField(ServerField field) override {
        m_view.RunOnWindowThread([&] { m_view.Repaint(FieldId(field)); });
    }
    void RepaintWindow() override {
        m_view.RunOnWindowThread([&] { m_view.Repaint(0); });
    }

private:
    MainView& m_view;
    const Palette& m_palette;
};

}  // namespace

// What a search reports, from its worker to the window: the status line
// (one-at-a-time range scan: with the address's number) and the rows of the
// records finished so far, in table order. Each call returns once the window
// shows it.
class MainPresenter::SearchObserver final : public ScanObserver {
public:
    SearchObserver(MainView& view, const ListFilter& filter, const Palette& palette)
        : m_view(view), m_filter(filter), m_palette(palette) {}

    void SetStatusText(const std::string& text) override {
        const bool testing = text.rfind(TestingStatusText(""), 0) == 0;
        const std::string shown = testing ? CountedStatusText(text, m_done + 1, m_total) : text;
        m_view.RunOnWindowThread([&] {
            m_view.SetText(kIdStatusLine, shown);
            m_view.Repaint(kIdStatusLine);
        });
    }
    void SetProgress(std::size_t done, std::size_t total) override {
        m_done = done;
        m_total = total;
    }
    void RecordsFinished(std::span<const HostRecord> records) override {
        // The rows are made here, on the worker: the vendor table may still
        // have to be read.
        const std::vector<ResultRow> rows = ResultRowsFor(records, m_filter, m_palette, &MacVendorText);
        if (rows.empty()) return;
        m_view.RunOnWindowThread([&] {
            try {
                m_view.AppendRows(rows);
            } catch (const std::exception&) {
                // A full list: the refill at the end says so.
            }
        });
    }

private:
    MainView& m_view;
    const ListFilter m_filter;
    const Palette& m_palette;
    std::atomic<std::size_t> m_done{0};
    std::atomic<std::size_t> m_total{0};
};

MainPresenter::MainPresenter(MainView& view, Probes& probes) : m_view(view), m_probes(probes) {}

void MainPresenter::OnShowWindow(const Palette& palette) {
    m_palette = palette;
    m_state.m_workModeText.clear();
    m_view.SetChoices(kIdAddressCombo, {});
    m_view.SetText(kIdMacEdit, "00:00:00:00:00:00");
    const std::pair<int, const char*> serverFields[] = {{kIdVarnoEdit, "Test Varno offen"},
                                                        {kIdOstrumEdit, "Test Ostrum offen"},
                                                        {kIdDownloadEdit, "Test Download offen"}};
    for (const auto& [id, text] : serverFields) {
        m_view.SetText(id, text);
        m_view.SetFieldColour(id, m_palette.ColourNeutral);
        m_view.Repaint(id);
    }
    m_view.SetText(kIdFreeCountEdit, "5");
    m_view.SetText(kIdRangeStart, "192.168.192.0");
    m_view.SetText(kIdRangeEnd, "192.168.192.0");
    m_view.SetText(kIdStatusLine, "Programminfo");
    m_view.SetChoices(kIdProfileCombo, kProfileChoices);

    m_state.m_settings.InitServerSettings();
    BuildLocalAddressTable(m_probes, m_state.m_localAddresses);
    // An address whose adapter has no link is marked: a search on it would
    // find nothing.
    std::vector<std::string> addresses;
    for (const LocalAddressRecord& record : m_state.m_localAddresses)
        addresses.push_back(HasNoLink(m_probes.GetLinkState(record.ip)) ? record.ip + kNoLinkMark
                                                                        : record.ip);
    m_view.SetChoices(kIdAddressCombo, addresses);
    if (!m_state.m_localAddresses.empty()) m_view.SetText(kIdMacEdit, m_state.m_localAddresses.front().mac);
    SetRangeFields(ChosenAddress());
    m_view.Focus(kIdTestServersButton);
}

void MainPresenter::OnAddressSelected() {
    const int index = m_view.Selection(kIdAddressCombo);
    if (index < 0 || static_cast<std::size_t>(index) >= m_state.m_localAddresses.size()) return;
    const LocalAddressRecord& record = m_state.m_localAddresses[static_cast<std::size_t>(index)];
    m_view.SetText(kIdMacEdit, record.mac);
    SetRangeFields(record.ip);
}

std::string MainPresenter::ChosenAddress() const {
    std::string text = m_view.Text(kIdAddressCombo);
    const std::string_view mark = kNoLinkMark;
    if (text.size() > mark.size() && text.ends_with(mark)) text.resize(text.size() - mark.size());
    return text;
}

bool MainPresenter::LinkMissing(const std::string& address) {
    const LinkState link = m_probes.GetLinkState(address);
    if (!HasNoLink(link)) return false;
    SetStatusText(NoLinkText(link));
    return true;
}

void MainPresenter::SetRangeFields(const std::string& address) {
    std::string first, last;
    if (!DeriveScanRange(address, first, last)) return;
    m_view.SetText(kIdRangeStart, first);
    m_view.SetText(kIdRangeEnd, last);
}

bool MainPresenter::OnClose() {
    if (m_command.RequestClose()) return true;
    // Probes under way (follow-up steps of a parallel search, a connection
    // test) end at once instead of running to their time-outs; the window
    // closes after the command, so no later probe is needed.
    m_probes.Cancel();
    return false;
}

bool MainPresenter::EchoRequestsAllowed() {
    if (m_probes.CanSendEchoRequests()) return true;
    // Without echo requests every address would look free: say so instead.
    SetStatusText(NoEchoPrivilegeStatusText());
    return false;
}

ScanOptions MainPresenter::ReadScanOptions() const {
    return {.lookUpNames = m_view.IsChecked(kIdLookUpNamesCheck),
            .testService = m_view.IsChecked(kIdTestServiceCheck),
            .parallel = m_view.IsChecked(kIdParallelCheck)};
}

ListFilter MainPresenter::ReadListFilter() const {
    return {m_view.IsChecked(kIdShowReachableCheck), m_view.IsChecked(kIdShowFreeCheck),
            m_view.IsChecked(kIdDevicesOnlyCheck)};
}

void MainPresenter::OnScanRange() {
    SearchRequest request;
    request.kind = SearchRequest::Kind::Range;
    StartSearch(std::move(request), kIdScanRangeButton);
}

void MainPresenter::OnSearchFree() {
    SearchRequest request;
    request.kind = SearchRequest::Kind::Free;
    StartSearch(std::move(request), kIdSearchFreeButton);
}

void MainPresenter::StartSearch(SearchRequest request, int button) {
    if (m_command.Running()) {
        // The search's own button reads "Anhalten": stop, keep the rows. The
        // stop is asked for first, so that a probe the cancel cuts short is
        // known to be cut short.
        if (button == m_searchButton) {
            m_command.RequestStop();
            m_probes.Cancel();
        }
        return;
    }
    if (!EchoRequestsAllowed() || !m_command.Begin()) return;
    CommandScope command(*this, {button});
    request.options = ReadScanOptions();
    if (request.kind == SearchRequest::Kind::Range) {
        request.first = m_view.Text(kIdRangeStart);
        request.last = m_view.Text(kIdRangeEnd);
    } else {
        request.count = m_view.Text(kIdFreeCountEdit);
        request.base = ChosenAddress();
    }
    SetStatusText("");
    m_state.m_hosts.clear();
    m_rowMarks.clear();
    m_rowNotes.clear();
    m_shownHosts.clear();
    m_view.ClearRows();
    m_view.Repaint(0);
    RunSearchCommand(request, button);
}

void MainPresenter::RunSearchCommand(const SearchRequest& request, int button) {
    SearchVerdict verdict;
    SearchSummary summary;
    m_lastSearch = request;
    {
        WaitCursorScope waitCursor(m_view);
        const std::string label = m_view.Text(button);
        m_view.SetText(button, kStopButtonText);
        m_searchButton = button;
        // The rows come in table order meanwhile; the sort comes back at the end.
        m_view.ShowSortColumn(RowOrder{});
        const std::stop_token stop = m_command.StopToken();
        // The search goes out on the interface of the chosen address.
        verdict = RunWithLinkCheck(m_probes, ChosenAddress(), stop, [&] {
            SearchObserver observer(m_view, ReadListFilter(), m_palette);
            m_view.RunWhileLive([&] { summary = RunSearch(m_state, m_probes, request, observer, stop); });
        });
        m_searchButton = 0;
        m_view.SetText(button, label);
    }
    // A range scan cut short holds the start of its range only; a saved
    // report says so, or a later comparison would call the rest new.
    if (request.kind == SearchRequest::Kind::Range && (summary.stopped || !verdict.failure.empty()) &&
        !m_state.m_hosts.empty())
        m_lastSearch->last = m_state.m_hosts.back().ip;
    // The records probed to the end are shown, also after a failure or a
    // stop, in the order the list is sorted by.
    m_view.ShowSortColumn(m_order);
    RefillLists();
    ShowSearchVerdict(verdict, summary);
}

void MainPresenter::ShowSearchVerdict(const SearchVerdict& verdict, const SearchSummary& summary) {
    if (!verdict.failure.empty())
        SetStatusText(verdict.failure);
    else if (summary.nothingSent)
        SetStatusText(NoEchoSentText());
    else if (summary.stopped && !m_command.CloseRequested())
        SetStatusText(StoppedText(summary));
    else if (!verdict.linkLost.empty())
        SetStatusText(verdict.linkLost);
    else if (ReadListFilter() == ListFilter{} && !m_state.m_hosts.empty())
        SetStatusText(kNoOutputChosenText);
}

void MainPresenter::ProbeAgain(std::size_t host) {
    if (!EchoRequestsAllowed()) return;
    SetStatusText("");
    if (!m_command.Begin()) return;
    CommandScope command(*this);
    const std::string ip = m_state.m_hosts[host].ip;
    // The address alone, as the range scan probes it, with the options as
    // they are ticked now; the list and the other records stay.
    SearchRequest request;
    request.kind = SearchRequest::Kind::Range;
    request.first = request.last = ip;
    request.options = ReadScanOptions();
    ToolState probed;
    probed.m_settings = m_state.m_settings;
    SearchSummary summary;
    SearchVerdict verdict;
    {
        WaitCursorScope waitCursor(m_view);
        const std::stop_token stop = m_command.StopToken();
        verdict = RunWithLinkCheck(m_probes, ChosenAddress(), stop, [&] {
            // No filter: the observer hands no rows over, only the status.
            SearchObserver observer(m_view, ListFilter{}, m_palette);
            m_view.RunWhileLive([&] { summary = RunSearch(probed, m_probes, request, observer, stop); });
        });
    }
    if (!verdict.failure.empty()) {
        SetStatusText(verdict.failure);
        return;
    }
    if (summary.nothingSent) {
        SetStatusText(NoEchoSentText());
        return;
    }
    if (summary.stopped || probed.m_hosts.size() != 1) {
        if (!m_command.CloseRequested()) SetStatusText("Angehalten: " + ip + " nicht geprüft");
        return;
    }
    m_state.m_hosts[host] = probed.m_hosts.front();
    RefillLists();
    for (std::size_t place = 0; place < m_shownHosts.size(); ++place)
        if (m_shownHosts[place] == host) m_view.SelectRow(place);
    const bool reachable = m_state.m_hosts[host].Has(HOST_REACHABLE);
    SetStatusText(!verdict.linkLost.empty()
                      ? verdict.linkLost
                      : "Erneut geprüft: " + ip + (reachable ? " erreichbar" : " frei"));
}

void MainPresenter::OnRefillLists() {
    if (!m_command.Begin()) return;
    CommandScope command(*this);
    RefillLists();
}

void MainPresenter::OnFilterChanged() {
    // During a command the boxes take no input; the list is refilled at its end.
    if (m_command.Running()) return;
    RefillLists();
    // The hint on the empty filter goes once a box is ticked, and comes back
    // when all are unticked again.
    const bool noBox = ReadListFilter() == ListFilter{};
    if (m_noOutputHintShown && !noBox)
        SetStatusText("");
    else if (noBox && !m_noOutputHintShown && !m_state.m_hosts.empty())
        SetStatusText(kNoOutputChosenText);
}

void MainPresenter::OnSortColumn(int column) {
    if (m_command.Running()) return;
    m_order = NextRowOrder(m_order, column);
    m_view.ShowSortColumn(m_order);
    RefillLists();
}

void MainPresenter::RefillLists() {
    SetSearchButtonsEnabled(false);
    {
        WaitCursorScope waitCursor(m_view);
        try {
            m_view.ClearRows();
            m_shownHosts.clear();
            const ListFilter filter = ReadListFilter();
            const std::vector<std::size_t> hosts = RowsPassingFilter(m_state.m_hosts, filter);
            const std::vector<ResultRow> rows =
                ResultRowsFor(m_state.m_hosts, filter, m_palette, &MacVendorText);
            std::vector<ResultRow> sorted;
            sorted.reserve(rows.size());
            for (std::size_t place : SortedRowPlaces(rows, m_order)) {
                sorted.push_back(rows[place]);
                const std::size_t host = hosts[place];
                if (host < m_rowMarks.size()) MarkWatchRow(sorted.back(), m_rowMarks[host], m_rowNotes[host]);
                m_shownHosts.push_back(host);
            }
            m_view.AppendRows(sorted);
        } catch (const std::exception& error) {
            // A row the list could not take (memory): the rows so far stay.
            SetStatusText(std::string("Liste unvollständig: ") + error.what());
        }
    }
    SetSearchButtonsEnabled(true);
    m_view.Focus(kIdShowReachableCheck);
}

void MainPresenter::OnTestServers() {
    // Without echo requests every server would show " ERROR": say why instead.
    if (m_command.Running() || !EchoRequestsAllowed()) return;
    SetStatusText("");
    if (LinkMissing(ChosenAddress()) || !m_command.Begin()) return;
    CommandScope command(*this);
    WaitCursorScope waitCursor(m_view);
    const int selection = m_view.Selection(kIdProfileCombo);
    // A stop (closing the window) ends the test at once: the probes still to
    // come answer nothing, and the pause ends early.
    const std::stop_token stop = m_command.StopToken();
    StoppableProbes probes(m_probes, stop);
    const SleepFunction sleep = m_sleep ? m_sleep : StoppableSleep(stop);
    ServerFieldsObserver observer(m_view, m_palette);
    try {
        ServerTestOutcome outcome;
        m_view.RunWhileLive(
            [&] { outcome = RunServerTest(m_state.m_settings, probes, selection, observer, sleep); });
        m_lastServerTest = ReportServerTest{m_state.m_settings.ProfileForSelection(selection), outcome};
    } catch (const ProbesLost& lost) {
        // The helper that sent the echo requests is gone: the servers still
        // to come are not shown as unreachable.
        SetStatusText(std::string("Servertest abgebrochen: ") + lost.what());
    } catch (...) {
        // The test has no failure path of its own; should the worker fail all
        // the same (memory), the fields keep what they showed.
    }
}

ProtocolRequest MainPresenter::ReadProtocolRequest() const {
    ProtocolRequest request;
    request.profileSelection = m_view.Selection(kIdProfileCombo);
    request.filter = ReadListFilter();
    request.pcAddress = ChosenAddress();
    request.time = m_clock ? m_clock() : LocalProtocolTime();
    return request;
}

void MainPresenter::OnWriteProtocol() {
    if (!m_command.Begin()) return;
    CommandScope command(*this);
    SetStatusText("");
    const ProtocolRequest request = ReadProtocolRequest();
    const ProtocolShown shown =
        m_view.ShowProtocol(ProtocolFileName(request.filter), ProtocolFileBytes(m_state, request));
    if (shown.kind != ProtocolShown::Shown) SetStatusText(ProtocolFailureText(shown));
}

void MainPresenter::OnSaveAs() {
    if (!m_command.Begin()) return;
    CommandScope command(*this);
    SetStatusText("");
    const ProtocolRequest request = ReadProtocolRequest();
    const std::optional<MainView::SaveTarget> target =
        m_view.AskSaveTarget(SuggestedSaveName(request.time), SaveFormats());
    if (!target) return;
    const std::filesystem::path path = WithFormatExtension(target->path, target->format);
    std::string error;
    // The dialog asked before replacing the name it was given, not the one
    // with the extension added here.
    std::error_code ignored;
    if (path != target->path && std::filesystem::exists(path, ignored))
        error = "gibt es schon (mit Endung gewählt, wird sie ersetzt)";
    std::string document;
    if (error.empty()) {
        try {
            // The rows in the list's order: the records shown, as sorted,
            // then the rest (which the filter leaves out anyway).
            ToolState listed = m_state;
            listed.m_hosts.clear();
            std::vector<bool> taken(m_state.m_hosts.size());
            for (std::size_t index : m_shownHosts) {
                if (index >= taken.size() || taken[index]) continue;
                taken[index] = true;
                listed.m_hosts.push_back(m_state.m_hosts[index]);
            }
            for (std::size_t index = 0; index < taken.size(); ++index)
                if (!taken[index]) listed.m_hosts.push_back(m_state.m_hosts[index]);
            document =
                SavedDocument(SavedFormatAt(target->format), listed, m_lastSearch, request, m_lastServerTest);
        } catch (const std::exception& failure) {
            error = failure.what();
        }
    }
    const std::u8string name = path.filename().u8string();
    const std::string shownName = DisplayText(std::string(name.begin(), name.end()));
    if (error.empty() && WriteOutputFile(path, document, error))
        SetStatusText("Gespeichert: " + shownName);
    else
        SetStatusText("Nicht gespeichert: " + shownName + ": " + error);
}

void MainPresenter::OnHelpInfo() {
    if (!m_command.Begin()) return;
    CommandScope command(*this);
    m_view.ShowHelp();
}

void MainPresenter::SetStatusText(const std::string& text) {
    m_noOutputHintShown = text == kNoOutputChosenText;
    m_view.SetText(kIdStatusLine, text);
    m_view.Repaint(kIdStatusLine);
}

void MainPresenter::SetCommandButtonsEnabled(bool enabled) {
    for (int id : kCommandButtons) m_view.Enable(id, enabled);
}

void MainPresenter::SetSearchButtonsEnabled(bool enabled) {
    // A running command keeps them disabled until it has ended, but for the
    // stop of its own search (the watch refills the list while it runs).
    for (int id : kSearchButtons)
        m_view.Enable(id, (enabled && !m_command.Running()) || (m_command.Running() && id == m_searchButton));
}

}  // namespace qamo
