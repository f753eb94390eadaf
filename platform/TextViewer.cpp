/*
 * A dialog that reads a file once, when it is constructed, and shows it as text that cannot be
 * edited. The bytes as read stay in m_bytes beside the decoded text. The save button leads through
 * OnSaveAs, which asks for a name, to SaveTo, which writes m_bytes, so the copy does not depend on
 * the file still being there.
 */
#include "platform/TextViewer.h"

#include "platform/Cp1252.h"
#include "platform/OutputFile.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qamo {

TextViewer::TextViewer(const QString& path, QWidget* parent)
    : QDialog(parent), m_path(path), m_text(new QPlainTextEdit(this)), m_status(new QLabel(this)) {
    setWindowTitle(QFileInfo(path).fileName());
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Tab stops lie 8 columns apart: with a blank 9 pixels wide, that is every 72 pixels.
    m_text->setTabStopDistance(m_text->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 8);

    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // Kept undecoded, so that a saved copy has the same bytes and line ends as the file.
        m_bytes = file.readAll();
        QString text = QString::fromStdString(
            DecodeCp1252(std::string_view(m_bytes.constData(), static_cast<std::size_t>(m_bytes.size()))));
        // Changes the shown text only; m_bytes keeps its CR LF pairs.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_text->setPlainText(text);
    }

    auto* buttons = new QDialogButtonBox(this);
    // A button with ActionRole makes the box emit neither accepted nor rejected, so it needs its
    // own connection below, and the dialog stays open after saving.
    QPushButton* save = buttons->addButton(QStringLiteral("Speichern unter…"), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("save"));
    // RejectRole makes the box emit rejected, which is connected to reject() below and ends
    // exec().
    QPushButton* close = buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("close"));
    connect(save, &QPushButton::clicked, this, &TextViewer::OnSaveAs);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_status->setObjectName(QStringLiteral("status"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
    resize(760, 480);
}

void TextViewer::OnSaveAs() {
    QFileDialog dialog(this, QStringLiteral("Speichern unter"), QDir::homePath(),
                       QStringLiteral("Protokoll (*.TXT *.txt)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Suggests the shown file's own name, in the home directory.
    dialog.selectFile(QFileInfo(m_path).fileName());
    // A name typed without extension gets the protocol files' ".TXT" before
    // the dialog asks whether to replace an existing file, as the main
    // window's dialog adds its formats' extensions.
    dialog.setDefaultSuffix(QStringLiteral("TXT"));
    // A cancelled dialog leaves the status line as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    SaveTo(dialog.selectedFiles().front());
}

bool TextViewer::SaveTo(const QString& target) {
    std::string error;
    const bool saved = WriteOutputFile(
        std::filesystem::path(target.toStdU16String()),
        std::string_view(m_bytes.constData(), static_cast<std::size_t>(m_bytes.size())), error);
    const QString name = QFileInfo(target).fileName();
    // The status line names the file without its directory; on failure the error text from
    // WriteOutputFile follows.
    m_status->setText(saved ? QStringLiteral("Gespeichert: ") + name
                            : QStringLiteral("Nicht gespeichert: ") + name + QStringLiteral(": ") +
                                  QString::fromStdString(error));
    return saved;
}

}  // namespace qamo
