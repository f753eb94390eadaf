// The window's watch ("Beobachten"): the same WatchSession as the command
// line's `watch`, its hosts shown as the list's rows while it runs.
#include "layout/ControlIds.h"
#include "present/MainPresenter.h"
#include "present/MainPresenterScopes.h"
#include "present/WatchRows.h"
#include "scan/OutsideText.h"
#include "scan/RangeScan.h"
#include "scan/WatchText.h"

#include <algorithm>

namespace qamo {

using namespace ids;

namespace {

constexpr char kNoWatchRangeText[] = "Kein gültiger Bereich zum Beobachten: Start und Ende prüfen";

}  // namespace

// From the watch's threads (the sweeping worker, the listener) to the window:
// after each batch of events, every host as it stands and the status line
// of the batch. Called with the watch's lock held; each call returns once
// the window shows it, so the list never runs behind the events.
class MainPresenter::WatchWindowObserver final : public WatchObserver {
public:
    WatchWindowObserver(MainPresenter& presenter, std::vector<LocalNetwork> networks,
                        std::function<WatchTime()> clock, int intervalSeconds)
        : m_presenter(presenter),
          m_networks(std::move(networks)),
          m_clock(std::move(clock)),
          m_intervalSeconds(intervalSeconds) {}

    void OnWatchEvent(const WatchEvent& event) override { m_pending.push_back(event); }

    void OnWatchStatus(const std::string& text) override {
        m_presenter.m_view.RunOnWindowThread([&] { m_presenter.SetStatusText(text); });
    }

    void OnEventsReported(const WatchTable& table, bool sweepEnded) override {
        const std::string status = StatusOfBatch(table, sweepEnded);
        // The first sweep sets what is known; what comes after it is new.
        if (sweepEnded && !m_baseline) m_baseline = m_clock();
        m_pending.clear();
        // The watch's lock is held until the window has taken the hosts.
        m_presenter.m_view.RunOnWindowThread([&] {
            m_presenter.ShowWatchHosts(table.Hosts(), m_baseline);
            if (!status.empty()) m_presenter.SetStatusText(status);
        });
    }

private:
    std::string StatusOfBatch(const WatchTable& table, bool sweepEnded) {
        if (sweepEnded && !m_baseline) {
            const std::size_t count = table.Hosts().size();
            return "Erster Durchlauf: " + std::to_string(count) + (count == 1 ? " Gerät" : " Geräte") +
                   "; beobachte weiter alle " + std::to_string(m_intervalSeconds) + " s, Ende mit „Anhalten“";
        }
        // A device the PC cannot reach yet: the plain sentence, which stays
        // while that device goes on telling more (its name after its ARP).
        for (std::size_t i = m_pending.size(); i-- > 0;) {
            const WatchEvent& event = m_pending[i];
            if (event.host.outside && event.kind != WatchEventKind::Gone)
                return DisplayText(OutsideNetworkStatusText(event.host, m_networks));
        }
        // Else the latest of what matters most to whoever just plugged a
        // device in: something new, then a change, then a host gone.
        for (const WatchEventKind kind : {WatchEventKind::New, WatchEventKind::Changed, WatchEventKind::Gone})
            for (std::size_t i = m_pending.size(); i-- > 0;)
                if (m_pending[i].kind == kind) return WatchEventStatusText(m_pending[i]);
        return {};
    }

    MainPresenter& m_presenter;
    const std::vector<LocalNetwork> m_networks;
    const std::function<WatchTime()> m_clock;
    const int m_intervalSeconds;
    std::vector<WatchEvent> m_pending;
    std::optional<WatchTime> m_baseline;
};

void MainPresenter::OnWatchToggled() {
    const bool ticked = m_view.IsChecked(kIdWatchCheck);
    if (m_command.Running()) {
        if (m_watching && !ticked) {
            m_command.RequestStop();
            m_probes.Cancel();
        } else if (!m_watching && ticked) {
            // Another command runs: the box follows it, not the click.
            m_view.SetChecked(kIdWatchCheck, false);
        }
        return;
    }
    if (!ticked) return;
    RunWatch();
    m_view.SetChecked(kIdWatchCheck, false);
}

std::vector<LocalNetwork> MainPresenter::WatchNetworks() const {
    if (m_watchSupport.localNetworks) return m_watchSupport.localNetworks();
    return NetworksAround(m_state.m_localAddresses);
}

void MainPresenter::RunWatch() {
    if (!EchoRequestsAllowed()) return;
    const std::string first = m_view.Text(kIdRangeStart);
    const std::string last = m_view.Text(kIdRangeEnd);
    {
        ToolState checked;
        const RangeTableResult table = BuildRangeTable(checked, first, last);
        if (table.tooLarge) {
            SetStatusText(RangeTooLargeText(table.usableCount));
            return;
        }
        if (table.records == 0) {
            SetStatusText(kNoWatchRangeText);
            return;
        }
    }
    SetStatusText("");
    const std::string address = ChosenAddress();
    if (LinkMissing(address) || !m_command.Begin()) return;
    CommandScope command(*this, {kIdScanRangeButton, kIdWatchCheck});

    m_state.m_hosts.clear();
    m_rowMarks.clear();
    m_rowNotes.clear();
    m_watchBaseline.reset();
    m_shownHosts.clear();
    m_view.ClearRows();
    m_state.m_workModeText = "Beobachten von: " + first + " bis: " + last;
    SearchRequest search;
    search.first = first;
    search.last = last;
    m_lastSearch = search;

    const std::vector<LocalNetwork> networks = WatchNetworks();
    WatchTable table(networks, m_state.m_settings.m_deviceMacPrefix);
    std::unique_ptr<WatchListener> listener =
        m_watchSupport.makeListener ? m_watchSupport.makeListener(m_probes, address) : nullptr;
    WatchRequest request;
    request.first = first;
    request.last = last;
    const int interval =
        std::clamp(m_watchSupport.intervalSeconds, kMinWatchIntervalSeconds, kMaxWatchIntervalSeconds);
    request.interval = std::chrono::seconds(interval);
    request.servicePort = m_state.m_settings.m_deviceServicePort;
    const auto clock =
        m_watchSupport.clock ? m_watchSupport.clock : [] { return std::chrono::system_clock::now(); };
    const WatchWait wait = m_watchSupport.wait ? m_watchSupport.wait : WatchWait(SleepUnlessStopped);

    const std::string label = m_view.Text(kIdScanRangeButton);
    m_view.SetText(kIdScanRangeButton, kStopButtonText);
    m_searchButton = kIdScanRangeButton;
    m_watching = true;
    SetStatusText(WatchStartText(first, last, interval, listener.get()));
    m_view.ShowSortColumn(RowOrder{});

    std::string failure;
    {
        WatchWindowObserver observer(*this, networks, clock, interval);
        WatchSession session(table, observer, clock);
        const std::stop_token stop = m_command.StopToken();
        try {
            m_view.RunWhileLive([&] { session.Run(request, m_probes, listener.get(), wait, stop); });
        } catch (const ProbesLost& lost) {
            failure = std::string("Beobachtung abgebrochen: ") + lost.what();
        } catch (const std::exception& error) {
            failure = std::string("Fehler bei der Beobachtung: ") + error.what();
        }
    }
    m_watching = false;
    m_searchButton = 0;
    m_view.SetText(kIdScanRangeButton, label);
    m_view.ShowSortColumn(m_order);
    // The rows stay as the watch left them (marks too), sorted as the list is.
    ShowWatchHosts(table.Hosts(), m_watchBaseline);
    if (!failure.empty())
        SetStatusText(failure);
    else if (!m_command.CloseRequested())
        SetStatusText(WatchEndText(table.Hosts()));
}

void MainPresenter::ShowWatchHosts(const std::vector<WatchHost>& hosts, std::optional<WatchTime> baseline) {
    m_watchBaseline = baseline;
    m_state.m_hosts.clear();
    m_rowMarks.clear();
    m_rowNotes.clear();
    for (const WatchHost& host : hosts) {
        m_state.m_hosts.push_back(WatchHostRecord(host));
        m_rowMarks.push_back(WatchRowMark(host, baseline));
        m_rowNotes.push_back(WatchRowNote(host));
    }
    RefillLists();
}

}  // namespace qamo
