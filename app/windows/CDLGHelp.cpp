/*
 * Runs the modal help dialog and serves as the view that HelpRules writes its texts, colours and
 * choices into. DoModal makes the rules, then DialogProc stores the object in the window and
 * passes each message to HandleMessage. OnInitDialog binds the legend controls before it starts
 * the rules, since SetLegendColours finds a field by its window handle. The view methods need
 * m_hWnd, so they work only while the dialog is open.
 */
#include "app/windows/CDLGHelp.h"

#include "app/windows/DialogTemplateMemory.h"
#include "layout/ControlIds.h"
#include "layout/DialogTemplate.h"
#include "net/WideText.h"

using namespace qamo::ids;

namespace {

// A private message in the WM_APP range, so it cannot collide with a system message.
constexpr UINT kShownMessage = WM_APP + 2;

}  // namespace

CDLGHelp::CDLGHelp() = default;

// Blocks until the window is closed. Returns IDCANCEL after a normal close, and 0 or -1 when the
// dialog could not be made.
INT_PTR CDLGHelp::DoModal(HWND parent) {
    // Made before the dialog, because OnInitDialog uses it while DialogBoxIndirectParamW is still
    // running. HelpView is a private base, so the cast is possible only inside the class.
    m_rules = std::make_unique<qamo::HelpRules>(static_cast<qamo::HelpView&>(*this), m_palette);
    const qamo::DialogTemplateMemory dialog(qamo::HelpDialogTemplate(),
                                            DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION);
    const INT_PTR result = ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), dialog.Get(), parent,
                                                     &CDLGHelp::DialogProc, reinterpret_cast<LPARAM>(this));
    // The window is gone here. The handles are cleared so that none is kept for the next DoModal,
    // which builds new rules and binds again.
    m_hWnd = nullptr;
    m_rules.reset();
    for (qamo::CColorStatic& field : m_legend) field.Attach(nullptr);
    return result;
}

INT_PTR CALLBACK CDLGHelp::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<CDLGHelp*>(lParam);
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
        // Set before HandleMessage runs, whose WM_INITDIALOG branch already needs the handle.
        self->m_hWnd = window;
    }
    auto* self = reinterpret_cast<CDLGHelp*>(::GetWindowLongPtrW(window, DWLP_USER));
    // Messages such as WM_SETFONT arrive before WM_INITDIALOG; no object is stored then, and the
    // dialog handles them by default.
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
        // The brush goes back as the return value itself: WM_CTLCOLORSTATIC is one of the messages
        // whose result does not pass through DWLP_MSGRESULT.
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
                m_rules->OnProfileSelected();
                return TRUE;
            }
            return FALSE;
        }
        return FALSE;
    }
    return FALSE;
}

void CDLGHelp::OnInitDialog() {
    const int legendIds[] = {kIdLegendFree, kIdLegendOccupied, kIdLegendDevice, kIdLegendDeviceService};
    // The loop runs over m_legend, so legendIds must have as many entries as that array, in
    // whatever order.
    for (std::size_t i = 0; i < m_legend.size(); ++i) m_legend[i].Attach(::GetDlgItem(m_hWnd, legendIds[i]));
    m_rules->OnShowWindow();
    // Enter closes the window, as Esc does.
    ::SendMessageW(m_hWnd, DM_SETDEFID, IDCANCEL, 0);
    ::SetFocus(::GetDlgItem(m_hWnd, IDCANCEL));
}

void CDLGHelp::SetText(int id, const std::string& text) {
    ::SetDlgItemTextW(m_hWnd, id, qamo::WideFromUtf8(text).c_str());
}

void CDLGHelp::SetLegendColours(int id, qamo::Colorref background, qamo::Colorref text) {
    const HWND control = ::GetDlgItem(m_hWnd, id);
    for (qamo::CColorStatic& field : m_legend)
        if (field.GetSafeHwnd() == control) field.SetColors(background, text);
}

// Replaces the whole list and selects the first entry. CB_SETCURSEL sends no CBN_SELCHANGE, so
// filling the list does not call OnProfileSelected. With no items nothing is selected.
void CDLGHelp::SetChoices(int id, const std::vector<std::string>& items) {
    const HWND combo = ::GetDlgItem(m_hWnd, id);
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items)
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(qamo::WideFromUtf8(item).c_str()));
    ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

// The index of the chosen entry, or CB_ERR (-1) when none is selected.
int CDLGHelp::Selection(int id) const {
    return static_cast<int>(::SendDlgItemMessageW(m_hWnd, id, CB_GETCURSEL, 0, 0));
}
