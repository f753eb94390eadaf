/*
 * Fills the help window through HelpView: legend texts and colours, the profile list and the
 * server fields. OnShowWindow sets everything up and shows the first row; OnProfileSelected then
 * swaps the server fields. Both rely on the list having the order of m_serverTable.
 */
#include "present/HelpRules.h"

#include "layout/ControlIds.h"

namespace qamo {

using namespace ids;

namespace {

struct LegendField {
    int id;
    const char* text;
    // A pointer to a Palette member, so the table can be constant while the colour is read from
    // the palette in use when the window is shown.
    Colorref Palette::*background;
};

constexpr LegendField kLegend[] = {
    {kIdLegendFree, "Derzeit freie oder\r\nnicht erreibare IP", &Palette::ColourFree},
    {kIdLegendOccupied, "Derzeit besetzte IP", &Palette::ColourOccupied},
    {kIdLegendDevice, "Erreichbares Qamo Gerät\r\nOhne Kontrolldienst", &Palette::ColourDevice},
    {kIdLegendDeviceService, "Erreichbares Qamo Gerät\r\nMit Kontrolldienst", &Palette::ColourDeviceService},
};

}  // namespace

HelpRules::HelpRules(HelpView& view, const Palette& palette)
    : m_view(view), m_palette(palette), m_serverTable(HelpServerTable()) {}

void HelpRules::OnShowWindow() {
    for (const LegendField& field : kLegend) {
        m_view.SetText(field.id, field.text);
        m_view.SetLegendColours(field.id, m_palette.*field.background, m_palette.ColourLegendText);
    }
    std::vector<std::string> profiles;
    // Each row adds one entry, even if names repeat, so entry 2 of the list is row 2 of the table.
    for (const ServerInfoRow& row : m_serverTable) profiles.push_back(row.profileName);
    m_view.SetChoices(kIdHelpProfileCombo, profiles);
    if (!m_serverTable.empty()) ShowServerRow(m_serverTable.front());
}

void HelpRules::OnProfileSelected() {
    const int selection = m_view.Selection(kIdHelpProfileCombo);
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (selection >= 0 && static_cast<std::size_t>(selection) < m_serverTable.size())
        ShowServerRow(m_serverTable[static_cast<std::size_t>(selection)]);
}

void HelpRules::ShowServerRow(const ServerInfoRow& row) {
    // Pairs each field with a pointer into row, which spares copying the strings; the pointers are
    // used only within this call.
    const std::pair<int, const std::string*> values[] = {
        {kIdVarnoNameText, &row.varnoName},         {kIdVarnoAddressText, &row.varnoAddress},
        {kIdVarnoPortText, &row.varnoPort},         {kIdOstrumNameText, &row.ostrumName},
        {kIdOstrumAddressText, &row.ostrumAddress}, {kIdOstrumPortText, &row.ostrumPort},
    };
    for (const auto& [id, text] : values) m_view.SetText(id, *text);
}

}  // namespace qamo
