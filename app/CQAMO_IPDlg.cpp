#include "app/CQAMO_IPDlg.h"

#include "app/AppIcon.h"
#include "app/DialogBuilder.h"
#include "layout/ControlIds.h"
#include "platform/UserInputGate.h"
#include "scan/AddressText.h"
#include "scan/LocalAddressTable.h"
#include "widgets/CIPAddressCtrl.h"
#include "widgets/CListCtrlEx.h"
#include "widgets/CYellowEdit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>

using qamo::CIPAddressCtrl;
using qamo::CListCtrlEx;
using qamo::CYellowEdit;
using qamo::FindControl;
using namespace qamo::ids;

CQAMO_IPDlg::CQAMO_IPDlg(std::unique_ptr<qamo::Probes> probes, QWidget* parent)
    : QDialog(parent), m_netTools(std::move(probes)), m_hIcon(qamo::MakeAppIcon()) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    qamo::BuildDialog(qamo::MainDialogTemplate(), this);
    setWindowIcon(m_hIcon);

    // The data exchange: bind the member controls to their dialog controls.
    m_editVarno = FindControl<CYellowEdit>(this, kIdVarnoEdit);
    m_editOstrum = FindControl<CYellowEdit>(this, kIdOstrumEdit);
    m_editDownload = FindControl<CYellowEdit>(this, kIdDownloadEdit);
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
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &CQAMO_IPDlg::OnHelpInfo);
    connect(FindControl<QPushButton>(this, kIdProtocolButton), &QPushButton::clicked, this,
            &CQAMO_IPDlg::OnWriteProtocol);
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
    // The close box during a command: stop it, close when it has ended.
    if (m_commandRunning) {
        RequestStopAndClose();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CQAMO_IPDlg::done(int result) {
    // "Beenden" and Esc during a command.
    if (m_commandRunning) {
        RequestStopAndClose();
        return;
    }
    QDialog::done(result);
}

void CQAMO_IPDlg::RequestStopAndClose() {
    m_closeRequested = true;
    m_commandStop.request_stop();
    // Probes under way (follow-up steps of a parallel search, a connection
    // test) end at once instead of running to their time-outs.
    m_netTools->Cancel();
}

CQAMO_IPDlg::CommandScope::CommandScope(CQAMO_IPDlg& window) : m_window(window) {
    m_window.m_commandRunning = true;
    m_window.m_closeRequested = false;
    m_window.m_commandStop = std::stop_source();
    m_window.SetCommandButtonsEnabled(false);
    m_gate = std::make_unique<qamo::UserInputGate>(
        &m_window, std::vector<QWidget*>{FindControl<QPushButton>(&m_window, kIdCloseButton)});
}

CQAMO_IPDlg::CommandScope::~CommandScope() {
    m_gate.reset();
    m_window.SetCommandButtonsEnabled(true);
    m_window.m_commandRunning = false;
    if (m_window.m_closeRequested) m_window.reject();
}

void CQAMO_IPDlg::SetCommandButtonsEnabled(bool enabled) {
    for (int id : {kIdTestServersButton, kIdSearchFreeButton, kIdScanRangeButton, kIdRefillButton, kIdProtocolButton})
        FindControl<QPushButton>(this, id)->setEnabled(enabled);
}

void CQAMO_IPDlg::OnShowWindow() {
    CreateFonts();
    m_palette = m_helpDialog.GetPalette();
    m_state.m_workModeText.clear();
    FindControl<QLabel>(this, kIdAddressLabel)->setFont(m_fontNormal);
    FindControl<QComboBox>(this, kIdAddressCombo)->clear();

    auto* mac = FindControl<QLineEdit>(this, kIdMacEdit);
    mac->setFont(m_fontNormal);
    mac->setText(QStringLiteral("00:00:00:00:00:00"));
    FindControl<QPushButton>(this, kIdTestServersButton)->setFont(m_fontNormal);

    const std::pair<CYellowEdit*, const char*> serverFields[] = {
        {m_editVarno, "Test Varno offen"},
        {m_editOstrum, "Test Ostrum offen"},
        {m_editDownload, "Test Download offen"},
    };
    for (const auto& [field, text] : serverFields) {
        field->setFont(m_fontNormal);
        field->setText(QString::fromUtf8(text));
    }
    for (const auto& [field, text] : serverFields) {
        field->SetBkColor(m_palette.ColourNeutral);
        field->repaint();
    }

    FindControl<QLineEdit>(this, kIdFreeCountEdit)->setText(QStringLiteral("5"));
    for (int id : {kIdRangeStart, kIdRangeEnd}) {
        auto* range = FindControl<CIPAddressCtrl>(this, id);
        range->setFont(m_fontSmall);
        range->setText(QStringLiteral("192.168.192.0"));
    }
    auto* status = FindControl<QLabel>(this, kIdStatusLine);
    status->setText(QStringLiteral("Programminfo"));
    status->setFont(m_fontBold);

    auto* profiles = FindControl<QComboBox>(this, kIdProfileCombo);
    profiles->clear();
    profiles->addItems({QStringLiteral("Public"), QStringLiteral("Priv192"), QStringLiteral("Prot194")});
    profiles->setEditText(QStringLiteral("Public"));
    profiles->setCurrentIndex(0);
    profiles->repaint();

    m_state.m_settings.InitServerSettings();
    qamo::BuildLocalAddressTable(*m_netTools, m_state.m_localAddresses);
    FillAddressSelector();

    std::string first, last;
    if (qamo::DeriveScanRange(ControlText(kIdAddressCombo).toStdString(), first, last))
        SetRangeFields(first, last);

    ArrangeResultList();
    FindControl<QPushButton>(this, kIdTestServersButton)->setFocus();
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

void CQAMO_IPDlg::FillAddressSelector() {
    auto* addresses = FindControl<QComboBox>(this, kIdAddressCombo);
    addresses->clear();
    if (m_state.m_localAddresses.empty()) return;
    for (const qamo::LocalAddressRecord& record : m_state.m_localAddresses)
        addresses->addItem(QString::fromStdString(record.ip));
    addresses->setCurrentIndex(0);
    FindControl<QLineEdit>(this, kIdMacEdit)
        ->setText(QString::fromStdString(m_state.m_localAddresses.front().mac));
}

void CQAMO_IPDlg::OnAddressSelected(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_state.m_localAddresses.size()) return;
    const qamo::LocalAddressRecord& record = m_state.m_localAddresses[static_cast<std::size_t>(index)];
    FindControl<QLineEdit>(this, kIdMacEdit)->setText(QString::fromStdString(record.mac));
    std::string first, last;
    if (qamo::DeriveScanRange(record.ip, first, last)) SetRangeFields(first, last);
}

void CQAMO_IPDlg::SetRangeFields(const std::string& first, const std::string& last) {
    FindControl<CIPAddressCtrl>(this, kIdRangeStart)->setText(QString::fromStdString(first));
    FindControl<CIPAddressCtrl>(this, kIdRangeEnd)->setText(QString::fromStdString(last));
}

void CQAMO_IPDlg::ArrangeResultList() {
    // The template places both lists side by side; the window shows one, in
    // the place of the plain list, and gives up the width of the other.
    const QRect plainRect = m_plainList->geometry();
    const int narrower = m_colourList->geometry().left() - plainRect.left();
    m_plainList->hide();
    m_colourList->hide();
    m_colourList->setGeometry(plainRect);
    m_colourList->show();
    setFixedSize(width() - narrower, height());
}

void CQAMO_IPDlg::OnHelpInfo() {
    if (m_commandRunning) return;
    CommandScope command(*this);
    m_helpDialog.DoModal(this);
}

void CQAMO_IPDlg::SetStatusText(const QString& text) {
    auto* status = FindControl<QLabel>(this, kIdStatusLine);
    status->setText(text);
    status->repaint();
}

void CQAMO_IPDlg::SetSearchButtonsEnabled(bool enabled) {
    // A running command keeps them disabled until it has ended.
    for (int id : {kIdSearchFreeButton, kIdScanRangeButton, kIdRefillButton})
        FindControl<QPushButton>(this, id)->setEnabled(enabled && !m_commandRunning);
}

bool CQAMO_IPDlg::IsChecked(int id) const {
    return FindControl<QCheckBox>(this, id)->checkState() == Qt::Checked;
}

QString CQAMO_IPDlg::ControlText(int id) const {
    QWidget* control = FindControl(this, id);
    if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
    if (auto* address = qobject_cast<CIPAddressCtrl*>(control)) return address->text();
    return {};
}
