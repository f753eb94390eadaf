#include "app/windows/CDLGHelp.h"

#include "app/windows/DialogTemplateMemory.h"
#include "app/windows/WideText.h"
#include "layout/ControlIds.h"
#include "layout/DialogTemplate.h"

using namespace qamo::ids;

namespace {

struct LegendField {
    int id;
    const char* text;
    qamo::Colorref qamo::Palette::*background;
};

constexpr LegendField kLegend[] = {
    {kIdLegendFree, "Derzeit freie oder\r\nnicht erreibare IP", &qamo::Palette::ColourFree},
    {kIdLegendOccupied, "Derzeit besetzte IP", &qamo::Palette::ColourOccupied},
    {kIdLegendDevice, "Erreichbares Qamo Gerät\r\nOhne Kontrolldienst", &qamo::Palette::ColourDevice},
    {kIdLegendDeviceService, "Erreichbares Qamo Gerät\r\nMit Kontrolldienst",
     &qamo::Palette::ColourDeviceService},
};

constexpr UINT kShownMessage = WM_APP + 2;

}  // namespace

CDLGHelp::CDLGHelp() = default;

INT_PTR CDLGHelp::DoModal(HWND parent) {
    m_serverTable = qamo::HelpServerTable();
    const qamo::DialogTemplateMemory dialog(qamo::HelpDialogTemplate(),
                                            DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION);
    const INT_PTR result = ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), dialog.Get(), parent,
                                                     &CDLGHelp::DialogProc, reinterpret_cast<LPARAM>(this));
    m_hWnd = nullptr;
    for (qamo::CColorStatic& field : m_legend) field.Attach(nullptr);
    return result;
}

INT_PTR CALLBACK CDLGHelp::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<CDLGHelp*>(lParam);
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
        self->m_hWnd = window;
    }
    auto* self = reinterpret_cast<CDLGHelp*>(::GetWindowLongPtrW(window, DWLP_USER));
    return self ? self->HandleMessage(message, wParam, lParam) : FALSE;
}

INT_PTR CDLGHelp::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog();
        // The test hook runs once the modal loop is serving the window.
        if (m_shownHook) ::PostMessageW(m_hWnd, kShownMessage, 0, 0);
        return FALSE;  // the focus is set
    case kShownMessage:
        if (m_shownHook) m_shownHook(m_hWnd);
        return TRUE;
    case WM_CTLCOLORSTATIC:
        for (qamo::CColorStatic& field : m_legend) {
            if (field.GetSafeHwnd() == reinterpret_cast<HWND>(lParam))
                return reinterpret_cast<INT_PTR>(field.CtlColor(reinterpret_cast<HDC>(wParam)));
        }
        return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
            ::EndDialog(m_hWnd, IDCANCEL);
            return TRUE;
        case kIdHelpProfileCombo:
            if (HIWORD(wParam) == CBN_SELCHANGE) {
                const auto selection =
                    static_cast<int>(::SendDlgItemMessageW(m_hWnd, kIdHelpProfileCombo, CB_GETCURSEL, 0, 0));
                if (selection >= 0 && static_cast<std::size_t>(selection) < m_serverTable.size())
                    ShowServerRow(m_serverTable[static_cast<std::size_t>(selection)]);
                return TRUE;
            }
            return FALSE;
        }
        return FALSE;
    }
    return FALSE;
}

void CDLGHelp::OnInitDialog() {
    for (std::size_t i = 0; i < std::size(kLegend); ++i) {
        const HWND control = ::GetDlgItem(m_hWnd, kLegend[i].id);
        m_legend[i].Attach(control);
        ::SetWindowTextW(control, qamo::WideFromUtf8(kLegend[i].text).c_str());
        m_legend[i].SetColors(m_palette.*kLegend[i].background, m_palette.ColourLegendText);
    }
    const HWND profiles = ::GetDlgItem(m_hWnd, kIdHelpProfileCombo);
    ::SendMessageW(profiles, CB_RESETCONTENT, 0, 0);
    for (const qamo::ServerInfoRow& row : m_serverTable)
        ::SendMessageW(profiles, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(qamo::WideFromUtf8(row.profileName).c_str()));
    ::SendMessageW(profiles, CB_SETCURSEL, 0, 0);
    if (!m_serverTable.empty()) ShowServerRow(m_serverTable.front());
    // Enter closes the window, as Esc does.
    ::SendMessageW(m_hWnd, DM_SETDEFID, IDCANCEL, 0);
    ::SetFocus(::GetDlgItem(m_hWnd, IDCANCEL));
}

void CDLGHelp::ShowServerRow(const qamo::ServerInfoRow& row) {
    const std::pair<int, const std::string*> values[] = {
        {kIdVarnoNameText, &row.varnoName},         {kIdVarnoAddressText, &row.varnoAddress},
        {kIdVarnoPortText, &row.varnoPort},         {kIdOstrumNameText, &row.ostrumName},
        {kIdOstrumAddressText, &row.ostrumAddress}, {kIdOstrumPortText, &row.ostrumPort},
    };
    for (const auto& [id, text] : values) ::SetDlgItemTextW(m_hWnd, id, qamo::WideFromUtf8(*text).c_str());
}
