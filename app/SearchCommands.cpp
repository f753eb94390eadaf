// The two searches of the main window: the range scan (button 1025) and the
// free-address search (button 1022). The walk, the probes and the flags are
// in scan/; these handlers read the controls, run the search while the
// window waits, and show the outcome.
#include "app/CQAMO_IPDlg.h"
#include "app/DialogBuilder.h"
#include "app/StatusLineObserver.h"
#include "layout/ControlIds.h"
#include "platform/RunWhileWaiting.h"
#include "platform/WaitCursor.h"
#include "scan/FreeSearch.h"
#include "scan/LinkCheck.h"
#include "scan/MacVendors.h"
#include "scan/RangeScan.h"

#include <QLabel>
#include <QPushButton>

using qamo::FindControl;
using namespace qamo::ids;

qamo::ScanOptions CQAMO_IPDlg::ReadScanOptions() const {
    return {.lookUpNames = IsChecked(kIdLookUpNamesCheck),
            .testService = IsChecked(kIdTestServiceCheck),
            .parallel = IsChecked(kIdParallelCheck)};
}

bool CQAMO_IPDlg::EchoRequestsAllowed() {
    if (m_netTools->CanSendEchoRequests()) return true;
    // Without echo requests every address would look free: say so instead.
    SetStatusText(QString::fromUtf8("Echo-Anfragen nicht erlaubt: root oder CAP_NET_RAW nötig"));
    return false;
}

void CQAMO_IPDlg::RunSearch(const std::function<void(qamo::ScanObserver&)>& search) {
    qamo::WaitCursor waitCursor;
    const qamo::LinkState linkBefore = m_netTools->GetLinkState(ControlText(kIdAddressCombo).toStdString());
    QString failure;
    try {
        qamo::StatusLineObserver observer(FindControl<QLabel>(this, kIdStatusLine));
        qamo::RunWhileWaiting(
            [&] {
                search(observer);
                // Loads the MAC vendor table here, off the user-interface thread,
                // before the refill shows vendors as tooltips (once per run).
                (void)qamo::SystemMacVendors();
            },
            [this] { RequestStopAndClose(); });
    } catch (const std::exception& error) {
        failure = QStringLiteral("Fehler bei der Suche: %1").arg(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        failure = QStringLiteral("Fehler bei der Suche");
    }
    if (failure.isEmpty()) {
        const qamo::LinkState linkAfter =
            m_netTools->GetLinkState(ControlText(kIdAddressCombo).toStdString());
        if (qamo::LinkLostDuring(linkBefore, linkAfter))
            failure = QString::fromStdString(qamo::LinkLostText(linkBefore));
    }
    waitCursor.Restore();
    RefillLists();
    if (!failure.isEmpty()) SetStatusText(failure);
}

void CQAMO_IPDlg::OnScanRange() {
    if (m_commandRunning || !EchoRequestsAllowed()) return;
    CommandScope command(*this);
    const qamo::ScanOptions options = ReadScanOptions();
    m_state.m_hosts.clear();
    RefillLists();
    repaint();

    const std::string start = ControlText(kIdRangeStart).toStdString();
    const std::string end = ControlText(kIdRangeEnd).toStdString();
    RunSearch([&](qamo::ScanObserver& observer) {
        qamo::ScanRange(m_state, start, end, options, {*m_netTools, observer, m_commandStop.get_token()});
    });
}

void CQAMO_IPDlg::OnSearchFree() {
    if (m_commandRunning || !EchoRequestsAllowed()) return;
    CommandScope command(*this);
    const qamo::ScanOptions options = ReadScanOptions();
    const std::string count = ControlText(kIdFreeCountEdit).toStdString();
    const std::string base = ControlText(kIdAddressCombo).toStdString();
    RunSearch([&](qamo::ScanObserver& observer) {
        qamo::RunFreeSearch(m_state, base, count, options,
                            {*m_netTools, observer, m_commandStop.get_token()});
    });
}
