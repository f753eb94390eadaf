// The two searches of the main window: the range scan (button 1025) and the
// free-address search (button 1022). The walk, the probes, the flags and the
// size guard of the range are in scan/; these handlers read the controls, run
// the search on a worker while the window stays live, and show the outcome.
// With 1038 "Parallel suchen (schnell)" ticked, scan/ probes all addresses at
// once (scan/ParallelSearch.h) and the status line shows its progress and
// summary instead of one "Teste IP: <ip>" per address.
#include "app/windows/CQAMO_IPDlg.h"
#include "app/windows/LiveWait.h"
#include "app/windows/WaitCursor.h"
#include "layout/ControlIds.h"
#include "scan/FreeSearch.h"
#include "scan/RangeScan.h"
#include "scan/ScanObserver.h"

using namespace qamo::ids;

namespace {

// Hands the status texts of the worker to the status line; each call returns
// once the window shows the text, so none is lost or shown out of order.
class StatusLineObserver final : public qamo::ScanObserver {
public:
    StatusLineObserver(HWND window, std::function<void(const std::string&)> show)
        : m_window(window), m_show(std::move(show)) {}
    void SetStatusText(const std::string& text) override {
        qamo::RunOnWindowThread(m_window, [&] { m_show(text); });
    }

private:
    HWND m_window;
    std::function<void(const std::string&)> m_show;
};

}  // namespace

qamo::ScanOptions CQAMO_IPDlg::ReadScanOptions() const {
    return {.lookUpNames = IsChecked(kIdLookUpNamesCheck),
            .testService = IsChecked(kIdTestServiceCheck),
            .parallel = IsChecked(kIdParallelCheck)};
}

void CQAMO_IPDlg::RunSearch(const std::function<void(qamo::ScanObserver&, std::stop_token)>& search) {
    SetSearchButtonsEnabled(false);
    std::string failure;
    {
        qamo::WaitCursor waitCursor;
        try {
            StatusLineObserver observer(m_hWnd, [this](const std::string& text) { SetStatusText(text); });
            RunOnWorker([&](std::stop_token stop) { search(observer, stop); });
        } catch (const std::exception& error) {
            failure = std::string("Fehler bei der Suche: ") + error.what();
        } catch (...) {
            failure = "Fehler bei der Suche";
        }
    }
    SetSearchButtonsEnabled(true);
    RefillLists();
    if (!failure.empty()) SetStatusText(failure);
}

void CQAMO_IPDlg::OnScanRange() {
    if (m_commandRunning) return;
    CommandScope command(*this);
    const qamo::ScanOptions options = ReadScanOptions();
    m_state.m_hosts.clear();
    RefillLists();
    ::UpdateWindow(m_hWnd);

    const std::string start = ControlText(kIdRangeStart);
    const std::string end = ControlText(kIdRangeEnd);
    RunSearch([&](qamo::ScanObserver& observer, std::stop_token stop) {
        qamo::ScanRange(m_state, start, end, options, {*m_netTools, observer, stop});
    });
}

void CQAMO_IPDlg::OnSearchFree() {
    if (m_commandRunning) return;
    CommandScope command(*this);
    const qamo::ScanOptions options = ReadScanOptions();
    const std::string count = ControlText(kIdFreeCountEdit);
    const std::string base = ControlText(kIdAddressCombo);
    RunSearch([&](qamo::ScanObserver& observer, std::stop_token stop) {
        qamo::RunFreeSearch(m_state, base, count, options, {*m_netTools, observer, stop});
    });
}
