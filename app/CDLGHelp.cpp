#include "app/CDLGHelp.h"

#include "app/DialogBuilder.h"
#include "layout/ControlIds.h"
#include "widgets/CColorStatic.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace qamo {

using namespace ids;

namespace {

using qamo::CColorStatic;

struct LegendField {
    int id;
    const char* text;
    Colorref Palette::*background;
};

constexpr LegendField kLegend[] = {
    {kIdLegendFree, "Derzeit freie oder\r\nnicht erreibare IP", &Palette::ColourFree},
    {kIdLegendOccupied, "Derzeit besetzte IP", &Palette::ColourOccupied},
    {kIdLegendDevice, "Erreichbares Qamo Gerät\r\nOhne Kontrolldienst", &Palette::ColourDevice},
    {kIdLegendDeviceService, "Erreichbares Qamo Gerät\r\nMit Kontrolldienst", &Palette::ColourDeviceService},
};

}  // namespace

HelpWindow::HelpWindow(const Palette& palette, std::vector<ServerInfoRow> serverTable, QWidget* parent)
    : QDialog(parent), m_palette(palette), m_serverTable(std::move(serverTable)) {
    // Caption and frame, no system menu.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    BuildDialog(HelpDialogTemplate(), this);
    m_profileSelector = FindControl<QComboBox>(this, kIdHelpProfileCombo);

    auto* close = FindControl<QPushButton>(this, kIdCloseButton);
    close->setDefault(true);  // Enter closes the window, as Esc does
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_profileSelector, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &HelpWindow::OnProfileSelected);
}

void HelpWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) OnShowWindow();
}

void HelpWindow::OnShowWindow() {
    for (const LegendField& field : kLegend) {
        auto* legend = FindControl<CColorStatic>(this, field.id);
        legend->setText(QString::fromUtf8(field.text));
        legend->SetColors(m_palette.*field.background, m_palette.ColourLegendText);
    }

    const QSignalBlocker quiet(m_profileSelector);
    m_profileSelector->clear();
    m_profileSelector->clearEditText();
    for (const ServerInfoRow& row : m_serverTable)
        m_profileSelector->addItem(QString::fromStdString(row.profileName));
    m_profileSelector->setCurrentIndex(0);
    m_profileSelector->lineEdit()->deselect();
    if (!m_serverTable.empty()) ShowServerRow(m_serverTable.front());
}

void HelpWindow::OnProfileSelected() {
    const int selection = m_profileSelector->currentIndex();
    if (selection >= 0 && static_cast<std::size_t>(selection) < m_serverTable.size())
        ShowServerRow(m_serverTable[static_cast<std::size_t>(selection)]);
    repaint();
}

void HelpWindow::ShowServerRow(const ServerInfoRow& row) {
    const std::pair<int, const std::string*> values[] = {
        {kIdVarnoNameText, &row.varnoName},         {kIdVarnoAddressText, &row.varnoAddress},
        {kIdVarnoPortText, &row.varnoPort},         {kIdOstrumNameText, &row.ostrumName},
        {kIdOstrumAddressText, &row.ostrumAddress}, {kIdOstrumPortText, &row.ostrumPort},
    };
    for (const auto& [id, text] : values)
        FindControl<QLabel>(this, id)->setText(QString::fromStdString(*text));
}

}  // namespace qamo

CDLGHelp::CDLGHelp() : m_palette() {}

int CDLGHelp::DoModal(QWidget* parent) {
    qamo::HelpWindow window(m_palette, qamo::HelpServerTable(), parent);
    return window.exec();
}
