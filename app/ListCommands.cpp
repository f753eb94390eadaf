// The result lists of the main window (button 1030 and the end of every
// search): both lists are rebuilt from m_hosts by the three filter check
// boxes. Which records pass, their cell texts and their colour are decided in
// scan/ResultRows; app/ResultLists puts them into the two list controls.
#include "app/CQAMO_IPDlg.h"
#include "app/DialogBuilder.h"
#include "app/ResultLists.h"
#include "layout/ControlIds.h"
#include "platform/WaitCursor.h"
#include "scan/ResultRows.h"

#include <QCheckBox>

using qamo::FindControl;
using namespace qamo::ids;

void CQAMO_IPDlg::OnRefillLists() {
    if (m_commandRunning) return;
    CommandScope command(*this);
    RefillLists();
}

void CQAMO_IPDlg::RefillLists() {
    SetSearchButtonsEnabled(false);
    qamo::WaitCursor waitCursor;
    const qamo::ListFilter filter{IsChecked(kIdShowReachableCheck), IsChecked(kIdShowFreeCheck),
                                  IsChecked(kIdDevicesOnlyCheck)};
    try {
        qamo::FillResultLists(*m_plainList, *m_colourList, m_state.m_hosts, filter, m_palette);
    } catch (const std::exception& error) {
        // A row the list could not take (memory): the rows so far stay.
        SetStatusText(QStringLiteral("Liste unvollständig: %1").arg(QString::fromLocal8Bit(error.what())));
    }

    SetSearchButtonsEnabled(true);
    waitCursor.Restore();
    FindControl<QCheckBox>(this, kIdShowReachableCheck)->setFocus();
}
