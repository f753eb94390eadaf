/*
 * Takes the program from start-up to the end of its main window. The two start-up hooks run in
 * order, and the first that returns false leads to a warning box and the end of the start; the
 * window is created only after both succeed.
 */
#include "app/CQAMO_IPApp.h"

#include "app/CQAMO_IPDlg.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

CQAMO_IPApp::CQAMO_IPApp(StartupSteps steps, ProbesFactory makeProbes, qamo::WatchSupport watch)
    : m_steps(std::move(steps)), m_makeProbes(std::move(makeProbes)), m_watch(std::move(watch)) {}

bool CQAMO_IPApp::InitInstance() {
    if (!m_steps.startSocketLibrary()) {
        ShowStartupFailure("Fehler beim Initialisieren der Windows-Sockets.");
        return false;
    }
    if (!m_steps.startComponentLibraries()) {
        ShowStartupFailure(
            "OLE-Initialisierungsfehler. Stellen Sie sicher, dass die OLE-Bibliotheken in der "
            "richtigen Version vorliegen.");
        return false;
    }
    // The probes pass into the dialog's ownership and end with it. Watch support has to be set
    // before exec(), which returns only when the window has closed.
    CQAMO_IPDlg dialog(m_makeProbes());
    dialog.SetWatchSupport(m_watch);
    dialog.exec();
    return false;
}

void CQAMO_IPApp::ShowStartupFailure(const char* message) {
    // Only the last suffix is dropped: "tool.v2.bin" gives the caption "tool.v2".
    const QString caption = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    QMessageBox box(QMessageBox::Warning, caption, QString::fromUtf8(message), QMessageBox::Ok);
    box.exec();
}
