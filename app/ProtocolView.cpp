// The protocol primitive of the Qt main window: writes the bytes into a
// private temporary folder, shows the file in a text editor (platform/
// TextEditor.h) and deletes file and folder when the editor has been closed.
// What to write and the status texts of a failure are in present/.
#include "app/CQAMO_IPDlg.h"
#include "platform/ProtocolFile.h"
#include "platform/TextEditor.h"

#include <QTemporaryDir>

#include <filesystem>

qamo::ProtocolShown CQAMO_IPDlg::ShowProtocol(const std::string& fileName, const std::string& bytes) {
    using qamo::ProtocolShown;
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::temp_directory_path(error);
    if (error) return qamo::FileFailure(ProtocolShown::NoTemporaryDirectory, error.message());
    // A private directory of its own (mode 0700, made fresh, removed with
    // the file): nobody else can block the file's fixed name or read it, and
    // the editor still shows the name QAMO_xxx.TXT.
    QTemporaryDir privateDirectory(QString::fromStdString((directory / "qamo-ip-XXXXXX").string()));
    if (!privateDirectory.isValid())
        return qamo::FileFailure(ProtocolShown::NoPrivateDirectory,
                                 privateDirectory.errorString().toStdString());
    // The file is deleted when `file` goes out of scope: after the editor has
    // ended, or at once when no editor could be started; the directory after it.
    qamo::TemporaryProtocolFile file =
        qamo::TemporaryProtocolFile::Create(privateDirectory.path().toStdString(), fileName, bytes, error);
    if (!file.IsOpen()) return qamo::FileFailure(ProtocolShown::NotWritten, error.message());

    const qamo::EditorOutcome shown =
        qamo::OpenInTextEditor(QString::fromStdString(file.Path().string()), this);
    switch (shown.kind) {
    case qamo::EditorOutcome::Shown:
        break;
    case qamo::EditorOutcome::NotStarted:
        return qamo::EditorNotStarted(shown.program.toStdString(), "QAMO_IP_EDITOR prüfen");
    case qamo::EditorOutcome::Failed:
        return qamo::EditorFailed(shown.program.toStdString(), shown.exitCode);
    }
    return {};
}
