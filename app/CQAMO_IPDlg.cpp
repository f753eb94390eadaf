#include "app/CQAMO_IPDlg.h"

#include "app/AppIcon.h"
#include "app/DialogBuilder.h"
#include "layout/ControlIds.h"
#include "layout/ResizeRules.h"
#include "platform/UserInputGate.h"
#include "platform/WaitCursor.h"
#include "widgets/CListCtrlEx.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>

using qamo::CListCtrlEx;
using qamo::FindControl;
using namespace qamo::ids;

CQAMO_IPDlg::CQAMO_IPDlg(std::unique_ptr<qamo::Probes> probes, QWidget* parent)
    : QDialog(parent),
      m_netTools(std::move(probes)),
      m_presenter(*this, *m_netTools),
      m_hIcon(qamo::MakeAppIcon()) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    qamo::BuildDialog(qamo::MainDialogTemplate(), this);
    setWindowIcon(m_hIcon);

    // The data exchange: bind the member controls to their dialog controls.
    m_plainList = FindControl<qamo::ReportListView>(this, kIdPlainList);
    m_colourList = FindControl<CListCtrlEx>(this, kIdColourList);

    ConnectMessageMap();
}

CQAMO_IPDlg::~CQAMO_IPDlg() = default;

void CQAMO_IPDlg::ConnectMessageMap() {
    // One connection per command, in the order of the window's message map.
    connect(FindControl<QPushButton>(this, kIdCloseButton), &QPushButton::clicked, this, &QDialog::reject);
    connect(FindControl<QPushButton>(this, kIdTestServersButton), &QPushButton::clicked, this,
            &CQAMO_IPDlg::OnTestServers);
    connect(FindControl<QComboBox>(this, kIdAddressCombo), qOverload<int>(&QComboBox::activated), this,
            &CQAMO_IPDlg::OnAddressSelected);
    connect(FindControl<QPushButton>(this, kIdSearchFreeButton), &QPushButton::clicked, this,
            &CQAMO_IPDlg::OnSearchFree);
    connect(FindControl<QPushButton>(this, kIdScanRangeButton), &QPushButton::clicked, this,
            &CQAMO_IPDlg::OnScanRange);
    connect(FindControl<QPushButton>(this, kIdRefillButton), &QPushButton::clicked, this,
            &CQAMO_IPDlg::OnRefillLists);
    connect(FindControl<QCheckBox>(this, kIdWatchCheck), &QCheckBox::clicked, this,
            &CQAMO_IPDlg::OnWatchToggled);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &CQAMO_IPDlg::OnHelpInfo);
    connect(FindControl<QPushButton>(this, kIdProtocolButton), &QPushButton::clicked, this,
            &CQAMO_IPDlg::OnWriteProtocol);
    connect(FindControl<QPushButton>(this, kIdSaveAsButton), &QPushButton::clicked, this,
            &CQAMO_IPDlg::OnSaveAs);
    // The list follows the filter boxes at once.
    for (int id : {kIdShowReachableCheck, kIdShowFreeCheck, kIdDevicesOnlyCheck})
        connect(FindControl<QCheckBox>(this, id), &QCheckBox::toggled, this, &CQAMO_IPDlg::OnFilterChanged);
    // A header click asks the presenter to sort; the lists never sort themselves.
    for (qamo::ReportListView* list : {m_plainList, static_cast<qamo::ReportListView*>(m_colourList)}) {
        list->horizontalHeader()->setSectionsClickable(true);
        connect(list->horizontalHeader(), &QHeaderView::sectionClicked, this, &CQAMO_IPDlg::OnSortColumn);
        // The rows' menu and Ctrl+C go to the presenter (eventFilter), not to
        // the list's own copy of one cell.
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
        connect(list, &QAbstractItemView::doubleClicked, this, &CQAMO_IPDlg::OnRowDoubleClicked);
    }
}

bool CQAMO_IPDlg::eventFilter(QObject* watched, QEvent* event) {
    auto* list = qobject_cast<qamo::ReportListView*>(watched);
    if (!list && watched->parent()) list = qobject_cast<qamo::ReportListView*>(watched->parent());
    if (!list) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        OnCopyRows();
        return true;
    }
    if (event->type() == QEvent::ContextMenu) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        // The menu key opens it at the current row, the mouse where it is.
        m_menuPlace = menuEvent->globalPos();
        const QModelIndex current = list->currentIndex();
        if (menuEvent->reason() == QContextMenuEvent::Keyboard && current.isValid())
            m_menuPlace = list->viewport()->mapToGlobal(list->visualRect(current).bottomLeft());
        OnRowMenu();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CQAMO_IPDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window restored from the task bar is shown again by the desktop, not
    // by the program; only the program's own show initialises the window.
    if (!event->spontaneous()) OnShowWindow();
}

void CQAMO_IPDlg::keyPressEvent(QKeyEvent* event) {
    // Enter does nothing in this window; Esc closes it (QDialog's own handling).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CQAMO_IPDlg::closeEvent(QCloseEvent* event) {
    // The close box during a command: it stops; the window closes after it.
    if (!m_presenter.OnClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CQAMO_IPDlg::done(int result) {
    // Esc with a drop-down open closes the drop-down only.
    for (QComboBox* combo : findChildren<QComboBox*>()) {
        if (combo->view() && combo->view()->isVisible()) {
            combo->hidePopup();
            return;
        }
    }
    // "Beenden" and Esc during a command.
    if (!m_presenter.OnClose()) return;
    QDialog::done(result);
}

void CQAMO_IPDlg::CloseWindow() { reject(); }

void CQAMO_IPDlg::OnShowWindow() {
    // The fonts and the place of the list are this window's own; the texts
    // come from the presenter.
    CreateFonts();
    FindControl<QLabel>(this, kIdAddressLabel)->setFont(m_fontNormal);
    for (int id : {kIdMacEdit, kIdTestServersButton, kIdVarnoEdit, kIdOstrumEdit, kIdDownloadEdit})
        FindControl(this, id)->setFont(m_fontNormal);
    for (int id : {kIdRangeStart, kIdRangeEnd}) FindControl(this, id)->setFont(m_fontSmall);
    FindControl(this, kIdStatusLine)->setFont(m_fontBold);
    m_presenter.OnShowWindow(m_helpDialog.GetPalette());
    ArrangeResultList();
    FindControl(this, kIdTestServersButton)->setFocus();
}

void CQAMO_IPDlg::CreateFonts() {
    const QFont dialogFont = FindControl<QPushButton>(this, kIdCloseButton)->font();
    m_fontNormal = dialogFont;
    m_fontBold = dialogFont;
    m_fontBold.setWeight(QFont::Bold);
    m_fontSmall = dialogFont;
    m_fontSmall.setWeight(QFont::Normal);
    m_fontSmall.setItalic(false);
    m_fontSmall.setUnderline(false);
    // 90 % of the dialog font's height, truncated: 13 pixels become 11.
    if (dialogFont.pixelSize() > 0)
        m_fontSmall.setPixelSize(static_cast<int>(dialogFont.pixelSize() * 0.9));
    else
        m_fontSmall.setPointSizeF(static_cast<int>(dialogFont.pointSizeF() * 0.9));
}

void CQAMO_IPDlg::ArrangeResultList() {
    if (!m_arrangedPlaces.empty()) return;  // shown again: arranged already
    // The template places both lists side by side; the window shows one, in
    // the place of the plain list, and gives up the width of the other.
    const QRect plainRect = m_plainList->geometry();
    const int narrower = m_colourList->geometry().left() - plainRect.left();
    m_plainList->hide();
    m_colourList->hide();
    m_colourList->setGeometry(plainRect);
    m_colourList->show();
    // That size is the smallest; a larger window gives the list the room.
    m_arrangedSize = QSize(width() - narrower, height());
    m_arrangedPlaces.clear();
    for (const qamo::ControlTemplate& control : qamo::MainDialogTemplate().controls)
        m_arrangedPlaces[control.id] = FindControl(this, control.id)->geometry();
    setMinimumSize(m_arrangedSize);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(m_arrangedSize);
    PlaceControls();
}

void CQAMO_IPDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceControls();
    ShowStatusText();
}

void CQAMO_IPDlg::PlaceControls() {
    if (m_arrangedPlaces.empty()) return;  // not arranged yet
    const int extraWidth = width() - m_arrangedSize.width();
    const int extraHeight = height() - m_arrangedSize.height();
    for (const auto& [id, place] : m_arrangedPlaces) {
        const qamo::ControlRect rect = qamo::ResizedControlRect(
            id, {place.x(), place.y(), place.width(), place.height()}, extraWidth, extraHeight);
        FindControl(this, id)->setGeometry(rect.x, rect.y, rect.width, rect.height);
    }
}
