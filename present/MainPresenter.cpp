#include "present/MainPresenter.h"

#include "layout/ControlIds.h"
#include "scan/AddressText.h"
#include "scan/EchoTally.h"
#include "scan/LocalAddressTable.h"
#include "scan/MacVendors.h"
#include "scan/StoppableProbes.h"

namespace qamo {

using namespace ids;

namespace {

// The buttons that start a command; a running command disables them all.
constexpr int kCommandButtons[] = {kIdTestServersButton, kIdSearchFreeButton, kIdScanRangeButton,
                                   kIdRefillButton, kIdProtocolButton};
// The buttons a refill disables while it fills the lists.
constexpr int kSearchButtons[] = {kIdSearchFreeButton, kIdScanRangeButton, kIdRefillButton};

// The choices of the profile combo box; their order is that of
// ServerSettings::ProfileForSelection.
const std::vector<std::string> kProfileChoices(kProfileNames.begin(), kProfileNames.end());

constexpr std::pair<ServerField, int> kServerFields[] = {{ServerField::Varno, kIdVarnoEdit},
                                                         {ServerField::Ostrum, kIdOstrumEdit},
                                                         {ServerField::Download, kIdDownloadEdit}};

int FieldId(ServerField field) { return kServerFields[static_cast<std::size_t>(field)].second; }

// The status texts of a search, from its worker to the status line; each
// call returns once the window shows the text.
class StatusLineObserver final : public ScanObserver {
public:
    explicit StatusLineObserver(MainView& view) : m_view(view) {}
    void SetStatusText(const std::string& text) override {
        m_view.RunOnWindowThread([&] {
            m_view.SetText(kIdStatusLine, text);
            m_view.Repaint(kIdStatusLine);
        });
    }

private:
    MainView& m_view;
};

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

// A command for its lifetime: the command buttons disabled and user input
// held off; at its end both come back, and a close asked for meanwhile
// closes the window.
class MainPresenter::CommandScope {
public:
    explicit CommandScope(MainPresenter& presenter) : m_presenter(presenter) {
        m_presenter.SetCommandButtonsEnabled(false);
        m_presenter.m_view.HoldUserInput(true);
    }
    ~CommandScope() {
        m_presenter.m_view.HoldUserInput(false);
        const bool close = m_presenter.m_command.End();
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
    std::vector<std::string> addresses;
    for (const LocalAddressRecord& record : m_state.m_localAddresses) addresses.push_back(record.ip);
    m_view.SetChoices(kIdAddressCombo, addresses);
    if (!m_state.m_localAddresses.empty()) m_view.SetText(kIdMacEdit, m_state.m_localAddresses.front().mac);
    SetRangeFields(m_view.Text(kIdAddressCombo));
    m_view.Focus(kIdTestServersButton);
}

void MainPresenter::OnAddressSelected() {
    const int index = m_view.Selection(kIdAddressCombo);
    if (index < 0 || static_cast<std::size_t>(index) >= m_state.m_localAddresses.size()) return;
    const LocalAddressRecord& record = m_state.m_localAddresses[static_cast<std::size_t>(index)];
    m_view.SetText(kIdMacEdit, record.mac);
    SetRangeFields(record.ip);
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
    SetStatusText("Echo-Anfragen nicht erlaubt: root oder CAP_NET_RAW nötig");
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
    if (m_command.Running() || !EchoRequestsAllowed() || !m_command.Begin()) return;
    CommandScope command(*this);
    SearchRequest request;
    request.kind = SearchRequest::Kind::Range;
    request.options = ReadScanOptions();
    m_state.m_hosts.clear();
    RefillLists();
    m_view.Repaint(0);
    request.first = m_view.Text(kIdRangeStart);
    request.last = m_view.Text(kIdRangeEnd);
    RunSearchCommand(request);
}

void MainPresenter::OnSearchFree() {
    if (m_command.Running() || !EchoRequestsAllowed() || !m_command.Begin()) return;
    CommandScope command(*this);
    SearchRequest request;
    request.kind = SearchRequest::Kind::Free;
    request.options = ReadScanOptions();
    request.count = m_view.Text(kIdFreeCountEdit);
    request.base = m_view.Text(kIdAddressCombo);
    RunSearchCommand(request);
}

void MainPresenter::RunSearchCommand(const SearchRequest& request) {
    SearchVerdict verdict;
    bool nothingSent = false;
    {
        WaitCursorScope waitCursor(m_view);
        const std::stop_token stop = m_command.StopToken();
        // The search goes out on the interface of the chosen address.
        verdict = RunWithLinkCheck(m_probes, m_view.Text(kIdAddressCombo), stop, [&] {
            StatusLineObserver observer(m_view);
            m_view.RunWhileLive([&] {
                nothingSent = RunSearch(m_state, m_probes, request, observer, stop);
                // Loads the MAC vendor table here, off the window's thread,
                // before the refill shows the vendors (once per run).
                (void)SystemMacVendors();
            });
        });
    }
    // The records probed to the end are shown, also after a failure.
    RefillLists();
    if (!verdict.failure.empty())
        SetStatusText(verdict.failure);
    else if (nothingSent)
        SetStatusText(NoEchoSentText());
    else if (!verdict.linkLost.empty())
        SetStatusText(verdict.linkLost);
}

void MainPresenter::OnRefillLists() {
    if (!m_command.Begin()) return;
    CommandScope command(*this);
    RefillLists();
}

void MainPresenter::RefillLists() {
    SetSearchButtonsEnabled(false);
    {
        WaitCursorScope waitCursor(m_view);
        try {
            m_view.ClearRows();
            m_view.AppendRows(ResultRowsFor(m_state.m_hosts, ReadListFilter(), m_palette, &MacVendorName));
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
    if (m_command.Running() || !EchoRequestsAllowed() || !m_command.Begin()) return;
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
        m_view.RunWhileLive([&] { RunServerTest(m_state.m_settings, probes, selection, observer, sleep); });
    } catch (...) {
        // The test has no failure path of its own; should the worker fail all
        // the same (memory), the fields keep what they showed.
    }
}

void MainPresenter::OnWriteProtocol() {
    if (!m_command.Begin()) return;
    CommandScope command(*this);
    ProtocolRequest request;
    request.profileSelection = m_view.Selection(kIdProfileCombo);
    request.filter = ReadListFilter();
    request.pcAddress = m_view.Text(kIdAddressCombo);
    request.time = m_clock ? m_clock() : LocalProtocolTime();
    const ProtocolShown shown =
        m_view.ShowProtocol(ProtocolFileName(request.filter), ProtocolFileBytes(m_state, request));
    if (shown.kind != ProtocolShown::Shown) SetStatusText(ProtocolFailureText(shown));
}

void MainPresenter::OnHelpInfo() {
    if (!m_command.Begin()) return;
    CommandScope command(*this);
    m_view.ShowHelp();
}

void MainPresenter::SetStatusText(const std::string& text) {
    m_view.SetText(kIdStatusLine, text);
    m_view.Repaint(kIdStatusLine);
}

void MainPresenter::SetCommandButtonsEnabled(bool enabled) {
    for (int id : kCommandButtons) m_view.Enable(id, enabled);
}

void MainPresenter::SetSearchButtonsEnabled(bool enabled) {
    // A running command keeps them disabled until it has ended.
    for (int id : kSearchButtons) m_view.Enable(id, enabled && !m_command.Running());
}

}  // namespace qamo
