// The built-in read-only viewer for the protocol, used when no desktop text
// editor is installed (for example on a bare machine or over SSH with X
// forwarding). It decodes the Windows-1252 file the protocol writes.
#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace qamo {

class TextViewer : public QDialog {
    Q_OBJECT
public:
    TextViewer(const QString& path, QWidget* parent);

private:
    QPlainTextEdit* m_text;
};

}  // namespace qamo
