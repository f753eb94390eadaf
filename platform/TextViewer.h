// The built-in read-only viewer for the protocol, used when no desktop text
// editor is installed (for example on a bare machine or over SSH with X
// forwarding). It decodes the Windows-1252 file the protocol writes, and
// "Speichern unter…" keeps a copy of the file's bytes before the file is
// deleted with the viewer's end.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace qamo {

class TextViewer : public QDialog {
    Q_OBJECT
public:
    TextViewer(const QString& path, QWidget* parent);

    // Writes the shown file's bytes to target (platform/OutputFile.h) and
    // says in the viewer's status line whether it worked.
    bool SaveTo(const QString& target);

private:
    void OnSaveAs();

    QString m_path;
    QByteArray m_bytes;
    QPlainTextEdit* m_text;
    QLabel* m_status;
};

}  // namespace qamo
