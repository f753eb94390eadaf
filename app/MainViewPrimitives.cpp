// The view primitives of the Qt main window (present/MainView.h): its
// controls found by id, the result lists, and running work while the window
// stays live. The rules that use them are in present/MainPresenter.
#include "app/CQAMO_IPDlg.h"
#include "app/DialogBuilder.h"
#include "app/ResultLists.h"
#include "layout/ControlIds.h"
#include "platform/RunWhileWaiting.h"
#include "platform/UserInputGate.h"
#include "platform/WaitCursor.h"
#include "widgets/CIPAddressCtrl.h"
#include "widgets/CListCtrlEx.h"
#include "widgets/CYellowEdit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <filesystem>

using qamo::FindControl;
using namespace qamo::ids;

// The control is looked up even for the status line, so a missing id ends the program in every
// case. Of the branches below the first that fits the class sets the text; a control of another
// class, such as a list, stays as it is.
void CQAMO_IPDlg::SetText(int id, const std::string& text) {
    QWidget* control = FindControl(this, id);
    const QString value = QString::fromStdString(text);
    // The status label may show a shortened text, so the whole one is kept in m_statusText and the
    // label is filled from there.
    if (id == kIdStatusLine) {
        m_statusText = value;
        ShowStatusText();
    } else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(value);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(value);
    else if (auto* address = qobject_cast<qamo::CIPAddressCtrl*>(control))
        address->setText(value);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        combo->setEditText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(value);
}

std::string CQAMO_IPDlg::Text(int id) const {
    // The label may hold only the elided form; callers get back what SetText was given.
    if (id == kIdStatusLine) return m_statusText.toStdString();
    QWidget* control = FindControl(this, id);
    if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->currentText().toStdString();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text().toStdString();
    if (auto* address = qobject_cast<qamo::CIPAddressCtrl*>(control)) return address->text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text().toStdString();
    // Controls without a text of their own, such as the lists, read as empty.
    return {};
}

bool CQAMO_IPDlg::IsChecked(int id) const {
    return FindControl<QCheckBox>(this, id)->checkState() == Qt::Checked;
}

// The filter boxes are connected by toggled(), not clicked(), so a change of their state from here
// does reach OnFilterChanged.
void CQAMO_IPDlg::SetChecked(int id, bool checked) {
    // clicked() follows the user only: no command from here.
    FindControl<QCheckBox>(this, id)->setChecked(checked);
}

void CQAMO_IPDlg::Enable(int id, bool enabled) { FindControl(this, id)->setEnabled(enabled); }

void CQAMO_IPDlg::Focus(int id) { FindControl(this, id)->setFocus(); }

void CQAMO_IPDlg::SetChoices(int id, const std::vector<std::string>& items) {
    auto* combo = FindControl<QComboBox>(this, id);
    // No signal blocker is needed as in the help window: the address box is connected by
    // activated(), which only a user's choice emits.
    combo->clear();
    for (const std::string& item : items) combo->addItem(QString::fromStdString(item));
    if (!items.empty()) combo->setCurrentIndex(0);
}

// -1 when no entry is current, as with an empty list.
int CQAMO_IPDlg::Selection(int id) const { return FindControl<QComboBox>(this, id)->currentIndex(); }

void CQAMO_IPDlg::SetFieldColour(int id, qamo::Colorref background) {
    FindControl<qamo::CYellowEdit>(this, id)->SetBkColor(background);
}

void CQAMO_IPDlg::Repaint(int id) {
    // Id 0 stands for the whole window. repaint() paints at once instead of queueing the request,
    // so the change is visible even if the caller goes on working without returning to the event
    // loop.
    if (id == 0)
        repaint();
    else
        FindControl(this, id)->repaint();
}

void CQAMO_IPDlg::ClearRows() {
    qamo::InitPlainList(*m_plainList);
    qamo::InitColourList(*m_colourList);
    // Building the columns anew forgets the header's mark.
    ShowSortColumn(m_sortOrder);
}

void CQAMO_IPDlg::AppendRows(const std::vector<qamo::ResultRow>& rows) {
    qamo::AppendResultRows(*m_plainList, *m_colourList, rows);
}

void CQAMO_IPDlg::ShowWaitCursor(bool shown) {
    // The object's lifetime stands for the cursor being shown; hiding it twice does nothing the
    // second time.
    if (shown)
        m_waitCursor = std::make_unique<qamo::WaitCursor>();
    else
        m_waitCursor.reset();
}

void CQAMO_IPDlg::ShowSortColumn(const qamo::RowOrder& order) {
    // Remembered so that ClearRows can set the mark again after it has rebuilt the columns.
    m_sortOrder = order;
    for (qamo::ReportListView* list : {m_plainList, static_cast<qamo::ReportListView*>(m_colourList)}) {
        QHeaderView* header = list->horizontalHeader();
        // This changes only the mark in the header. The order of the rows comes from the
        // presenter, and kTableOrder means that no column carries a mark.
        header->setSortIndicatorShown(order.column != qamo::RowOrder::kTableOrder);
        header->setSortIndicator(order.column, order.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
}

void CQAMO_IPDlg::HoldUserInput(bool held, const std::vector<int>& liveControls) {
    // "Beenden" keeps its mouse input, and Esc reaches the window: both close
    // it (done()), which stops the command. liveControls (a search's
    // "Anhalten", the watch's box) work as usual.
    if (held) {
        // The close button is always live; without it a running command could not be stopped by
        // "Beenden".
        std::vector<QWidget*> live{FindControl<QPushButton>(this, kIdCloseButton)};
        for (const int id : liveControls) live.push_back(FindControl(this, id));
        m_inputGate = std::make_unique<qamo::UserInputGate>(this, live);
    } else {
        // Dropping the gate ends the hold, so each hold needs a matching call with held false.
        m_inputGate.reset();
    }
}

std::optional<qamo::MainView::SaveTarget> CQAMO_IPDlg::AskSaveTarget(const std::string& suggestedName,
                                                                     const std::vector<SaveFormat>& formats) {
    // A function set by SetSaveDialog answers in place of the file dialog, and m_saveFolder is
    // then left alone.
    if (m_saveDialog) return m_saveDialog(suggestedName, formats);
    QStringList filters;
    for (const SaveFormat& format : formats) filters << QString::fromStdString(format.label);
    // The first dialog opens in the home folder, later ones where the last accepted file went;
    // cancelling does not change the folder.
    if (m_saveFolder.isEmpty()) m_saveFolder = QDir::homePath();
    QFileDialog dialog(this, QStringLiteral("Speichern unter"), m_saveFolder,
                       filters.join(QStringLiteral(";;")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(QString::fromStdString(suggestedName));
    // A name typed without extension gets the chosen type's before the
    // dialog asks whether to replace an existing file.
    const auto extensionOf = [&](const QString& filter) {
        // filters and formats have the same order, so a filter's index is also its format's. An
        // unknown filter gives an empty suffix, and then nothing is appended.
        const qsizetype index = filters.indexOf(filter);
        return index < 0 ? QString() : QString::fromStdString(formats[std::size_t(index)].extension);
    };
    // filterSelected reports only later choices by the user, so the suffix of the type selected at
    // the start is set here.
    if (!filters.isEmpty()) dialog.setDefaultSuffix(extensionOf(filters.front()));
    connect(&dialog, &QFileDialog::filterSelected, &dialog,
            [&](const QString& filter) { dialog.setDefaultSuffix(extensionOf(filter)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString path = dialog.selectedFiles().front();
    const QString chosenFilter = dialog.selectedNameFilter();
    m_saveFolder = QFileInfo(path).absolutePath();
    SaveTarget target;
    // Going through UTF-16 keeps umlauts and other non-ASCII characters whatever the locale's
    // narrow encoding is.
    target.path = std::filesystem::path(path.toStdU16String());
    // The format is returned as an index into formats: the second filter gives 1. A filter that is
    // not found gives -1, which max() turns into 0, the first format.
    target.format = static_cast<std::size_t>(std::max<qsizetype>(filters.indexOf(chosenFilter), 0));
    return target;
}

// The work runs on a worker thread, so it must not touch the controls directly but go through
// RunOnWindowThread; Qt allows widgets to be used only on the window's thread.
void CQAMO_IPDlg::RunWhileLive(const std::function<void()>& work) {
    // The application quitting meanwhile asks to close, as the close box does.
    qamo::RunWhileWaiting(work, [this] { m_presenter.OnClose(); });
}

void CQAMO_IPDlg::RunOnWindowThread(const std::function<void()>& call) { qamo::RunOnUiAndWait(this, call); }

// Runs after each new status text and each resize. It starts from m_statusText, not from the
// label, so a text cut short in a narrow window comes back when the window is widened.
void CQAMO_IPDlg::ShowStatusText() {
    // A text too wide for the line ends in "…"; the tooltip has all of it.
    auto* label = FindControl<QLabel>(this, kIdStatusLine);
    const QString shown = label->fontMetrics().elidedText(m_statusText, Qt::ElideRight, label->width());
    label->setText(shown);
    // The tooltip is emptied when the text fits, or the one of an earlier, longer text would
    // remain.
    label->setToolTip(shown == m_statusText ? QString() : m_statusText);
}

std::vector<std::size_t> CQAMO_IPDlg::SelectedRows() const {
    std::vector<std::size_t> rows;
    for (const QModelIndex& index : m_colourList->selectionModel()->selectedRows())
        rows.push_back(static_cast<std::size_t>(index.row()));
    // Qt promises no order for the selected rows. Sorted, they come from top to bottom: clicking
    // row 5 and then row 2 gives 2, 5.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CQAMO_IPDlg::SelectRow(std::size_t place) {
    const int row = static_cast<int>(place);
    m_colourList->clearSelection();
    m_colourList->selectRow(row);
    // Selecting a row need not bring it into view, so the list is scrolled to it as well.
    m_colourList->scrollTo(m_colourList->model()->index(row, 0));
}

std::optional<std::size_t> CQAMO_IPDlg::ShowRowMenu(const std::vector<MenuItem>& items) {
    QMenu menu(this);
    std::vector<QAction*> actions;
    for (const MenuItem& item : items) {
        QAction* action = menu.addAction(QString::fromStdString(item.text));
        // Disabled items are still added, so that positions in the menu match those in items.
        action->setEnabled(item.enabled);
        actions.push_back(action);
    }
    // eventFilter sets m_menuPlace before it calls OnRowMenu. A null point, which is also what (0,
    // 0) counts as, falls back to the mouse position. exec() waits for the choice and returns null
    // when the menu is dismissed.
    QAction* chosen = menu.exec(m_menuPlace.isNull() ? QCursor::pos() : m_menuPlace);
    const auto found = std::find(actions.begin(), actions.end(), chosen);
    if (chosen == nullptr || found == actions.end()) return std::nullopt;
    // The place in actions is the place in items: the third entry gives 2.
    return static_cast<std::size_t>(found - actions.begin());
}

void CQAMO_IPDlg::CopyToClipboard(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

bool CQAMO_IPDlg::OpenInBrowser(const std::string& url) {
    // The desktop's own way to open a URL; no command line is built.
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    // Strict parsing rejects a malformed URL instead of repairing it; an empty one is invalid too.
    // Neither reaches the opener, and the caller sees false.
    if (!address.isValid()) return false;
    return m_browserOpener ? m_browserOpener(address) : QDesktopServices::openUrl(address);
}

// Returns only when the help window has closed. m_helpDialog stays, and with it the palette that
// OnShowWindow hands to the presenter.
void CQAMO_IPDlg::ShowHelp() { m_helpDialog.DoModal(this); }
