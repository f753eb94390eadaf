// The view primitives of the Win32 main window (present/MainView.h): its
// controls found by id, and running work while the window stays live. The
// rules that use them are in present/MainPresenter.
#include "app/windows/CQAMO_IPDlg.h"
#include "app/windows/LiveWait.h"
#include "app/windows/SaveFileDialog.h"
#include "layout/ControlIds.h"
#include "net/WideText.h"

#include <commctrl.h>

using namespace qamo::ids;

qamo::CYellowEdit* CQAMO_IPDlg::ServerField(int id) {
    switch (id) {
    case kIdVarnoEdit:
        return &m_editVarno;
    case kIdOstrumEdit:
        return &m_editOstrum;
    case kIdDownloadEdit:
        return &m_editDownload;
    default:
        return nullptr;
    }
}

void CQAMO_IPDlg::SetText(int id, const std::string& text) {
    if (id == kIdRangeStart || id == kIdRangeEnd) {
        SetAddressField(id, text);
    } else if (qamo::CYellowEdit* field = ServerField(id)) {
        field->SetWindowText(text);
    } else {
        ::SetDlgItemTextW(m_hWnd, id, qamo::WideFromUtf8(text).c_str());
        if (id == kIdStatusLine) UpdateStatusToolTip();
    }
}

std::string CQAMO_IPDlg::Text(int id) const {
    const HWND control = ::GetDlgItem(m_hWnd, id);
    if (id == kIdRangeStart || id == kIdRangeEnd) {
        // The address control's text, with an empty field read as 0.
        DWORD address = 0;
        ::SendMessageW(control, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
        return std::to_string(FIRST_IPADDRESS(address)) + "." + std::to_string(SECOND_IPADDRESS(address)) +
               "." + std::to_string(THIRD_IPADDRESS(address)) + "." +
               std::to_string(FOURTH_IPADDRESS(address));
    }
    const int length = ::GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    ::GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return qamo::Utf8FromWide(text.c_str());
}

bool CQAMO_IPDlg::IsChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }

void CQAMO_IPDlg::SetChecked(int id, bool checked) {
    // Sends no BN_CLICKED: no command from here.
    ::CheckDlgButton(m_hWnd, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

void CQAMO_IPDlg::Enable(int id, bool enabled) { ::EnableWindow(::GetDlgItem(m_hWnd, id), enabled); }

void CQAMO_IPDlg::Focus(int id) { ::SetFocus(::GetDlgItem(m_hWnd, id)); }

void CQAMO_IPDlg::SetChoices(int id, const std::vector<std::string>& items) {
    const HWND combo = ::GetDlgItem(m_hWnd, id);
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items)
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(qamo::WideFromUtf8(item).c_str()));
    if (!items.empty()) ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

int CQAMO_IPDlg::Selection(int id) const {
    return static_cast<int>(::SendDlgItemMessageW(m_hWnd, id, CB_GETCURSEL, 0, 0));
}

void CQAMO_IPDlg::SetFieldColour(int id, qamo::Colorref background) {
    if (qamo::CYellowEdit* field = ServerField(id)) field->SetBkColor(background);
}

void CQAMO_IPDlg::Repaint(int id) { ::UpdateWindow(id == 0 ? m_hWnd : ::GetDlgItem(m_hWnd, id)); }

void CQAMO_IPDlg::ShowWaitCursor(bool shown) {
    if (shown)
        m_waitCursor = std::make_unique<qamo::WaitCursor>();
    else
        m_waitCursor.reset();
}

void CQAMO_IPDlg::HoldUserInput(bool held, const std::vector<int>& liveControls) {
    // The window takes input only from its message loop, and while a command
    // waits (LiveWait) that loop drops all but the ways to close the window
    // and the input to the live controls, remembered here.
    m_liveControls = held ? liveControls : std::vector<int>{};
}

void CQAMO_IPDlg::RunWhileLive(const std::function<void()>& work) {
    // The presenter's own stop ends the work; a close request reaches it
    // through RequestClose, a press of the live control ("Anhalten") through
    // the control's usual command.
    std::stop_source unused;
    std::vector<HWND> liveControls;
    for (const int id : m_liveControls) liveControls.push_back(::GetDlgItem(m_hWnd, id));
    qamo::RunWhileWaiting(
        m_hWnd, unused, [&](std::stop_token) { work(); }, [this] { RequestClose(); }, liveControls);
}

std::optional<qamo::MainView::SaveTarget> CQAMO_IPDlg::AskSaveTarget(const std::string& suggestedName,
                                                                     const std::vector<SaveFormat>& formats) {
    if (m_saveDialog) return m_saveDialog(suggestedName, formats);
    return qamo::AskSaveTargetWithDialog(m_hWnd, suggestedName, formats);
}

void CQAMO_IPDlg::RunOnWindowThread(const std::function<void()>& call) {
    qamo::RunOnWindowThread(m_hWnd, call);
}

void CQAMO_IPDlg::ShowHelp() { m_helpDialog.DoModal(m_hWnd); }
