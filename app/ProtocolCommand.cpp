// The protocol of the main window (button 1059): writes the current results
// into a temporary file, shows it in a text editor and deletes it when the
// editor has been closed.
#include "app/CQAMO_IPDlg.h"
#include "app/DialogBuilder.h"
#include "layout/ControlIds.h"
#include "platform/ProtocolFile.h"
#include "platform/TextEditor.h"

#include <QComboBox>
#include <QTemporaryDir>

#include <filesystem>

using qamo::FindControl;
using namespace qamo::ids;

void CQAMO_IPDlg::OnWriteProtocol() {
    if (m_commandRunning) return;
    CommandScope command(*this);
    qamo::ProtocolRequest request;
    request.profileSelection = FindControl<QComboBox>(this, kIdProfileCombo)->currentIndex();
    request.filter = {IsChecked(kIdShowReachableCheck), IsChecked(kIdShowFreeCheck),
                      IsChecked(kIdDevicesOnlyCheck)};
    request.pcAddress = ControlText(kIdAddressCombo).toStdString();
    request.time = m_clock ? m_clock() : qamo::LocalProtocolTime();

    std::error_code error;
    const std::filesystem::path directory = std::filesystem::temp_directory_path(error);
    if (error) {
        SetStatusText(QStringLiteral("Protokoll: kein Verzeichnis für temporäre Dateien (%1)")
                          .arg(QString::fromLocal8Bit(error.message().c_str())));
        return;
    }
    // A private directory of its own (mode 0700, made fresh, removed with
    // the file): nobody else can block the file's fixed name or read it, and
    // the editor still shows the name QAMO_xxx.TXT.
    QTemporaryDir privateDirectory(QString::fromStdString((directory / "qamo-ip-XXXXXX").string()));
    if (!privateDirectory.isValid()) {
        SetStatusText(QStringLiteral("Protokoll: temporäres Verzeichnis nicht anlegbar (%1)")
                          .arg(privateDirectory.errorString()));
        return;
    }
    // The file is deleted when `file` goes out of scope: after the editor has
    // ended, or at once when no editor could be started; the directory after it.
    qamo::TemporaryProtocolFile file = qamo::TemporaryProtocolFile::Create(
        privateDirectory.path().toStdString(), qamo::ProtocolFileName(request.filter),
        qamo::ProtocolFileBytes(m_state, request), error);
    if (!file.IsOpen()) {
        SetStatusText(QStringLiteral("Protokoll konnte nicht geschrieben werden (%1)")
                          .arg(QString::fromLocal8Bit(error.message().c_str())));
        return;
    }

    const qamo::EditorOutcome shown =
        qamo::OpenInTextEditor(QString::fromStdString(file.Path().string()), this);
    if (shown.kind != qamo::EditorOutcome::Shown) SetStatusText(qamo::EditorFailureText(shown));
}
