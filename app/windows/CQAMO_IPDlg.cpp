#include "app/windows/CQAMO_IPDlg.h"

#include "app/windows/DialogTemplateMemory.h"
#include "app/windows/LiveWait.h"
#include "app/windows/WideText.h"
#include "layout/ControlIds.h"
#include "layout/DialogTemplate.h"
#include "scan/AddressText.h"
#include "scan/LocalAddressTable.h"

#include <commctrl.h>

#include <cstdio>

using namespace qamo::ids;

CQAMO_IPDlg::CQAMO_IPDlg(std::unique_ptr<qamo::Probes> probes)
    : m_netTools(std::move(probes)),
      m_hIcon(static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, 0,
                                              0, LR_DEFAULTSIZE | LR_SHARED))) {}

CQAMO_IPDlg::~CQAMO_IPDlg() {
    if (m_hWnd) {
        m_destroyedHook = nullptr;
        ::DestroyWindow(m_hWnd);
    }
}

CQAMO_IPDlg::CommandScope::~CommandScope() {
    m_window.m_commandRunning = false;
    // Esc, the close box or "Beenden" during the command: close now.
    if (m_window.m_closeRequested) m_window.Close();
}

HWND CQAMO_IPDlg::Create() {
    const qamo::DialogTemplateMemory dialog(qamo::MainDialogTemplate(), DS_MODALFRAME | DS_CENTER | WS_POPUP |
                                                                            WS_CAPTION | WS_SYSMENU |
                                                                            WS_MINIMIZEBOX);
    const HWND window =
        ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), dialog.Get(), nullptr,
                                     &CQAMO_IPDlg::DialogProc, reinterpret_cast<LPARAM>(this));
    if (!window) return nullptr;
    ::ShowWindow(window, SW_SHOW);
    ::UpdateWindow(window);
    return window;
}

bool CQAMO_IPDlg::PreTranslateMessage(MSG& msg) {
    if (!m_hWnd) return false;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1 &&
        (msg.hwnd == m_hWnd || ::IsChild(m_hWnd, msg.hwnd))) {
        OnHelpInfo();
        return true;
    }
    return ::IsDialogMessageW(m_hWnd, &msg) != FALSE;
}

INT_PTR CALLBACK CQAMO_IPDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
        reinterpret_cast<CQAMO_IPDlg*>(lParam)->m_hWnd = window;
    }
    auto* self = reinterpret_cast<CQAMO_IPDlg*>(::GetWindowLongPtrW(window, DWLP_USER));
    return self ? self->HandleMessage(message, wParam, lParam) : FALSE;
}

INT_PTR CQAMO_IPDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        if (m_hIcon) {
            ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
            ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
        }
        // The data exchange: bind the member controls to their dialog controls.
        m_editVarno.Attach(::GetDlgItem(m_hWnd, kIdVarnoEdit));
        m_editOstrum.Attach(::GetDlgItem(m_hWnd, kIdOstrumEdit));
        m_editDownload.Attach(::GetDlgItem(m_hWnd, kIdDownloadEdit));
        m_plainList = ::GetDlgItem(m_hWnd, kIdPlainList);
        m_colourList.Attach(::GetDlgItem(m_hWnd, kIdColourList));
        OnShowWindow();
        return FALSE;  // OnShowWindow has set the focus
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_CLOSE:
        RequestClose();
        return TRUE;
    case WM_HELP:
        OnHelpInfo();
        return TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
        return OnCtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->hwndFrom == m_colourList.GetSafeHwnd() && header->code == NM_CUSTOMDRAW) {
            const LRESULT result = m_colourList.OnCustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
            ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
            return TRUE;
        }
        return FALSE;
    }
    case qamo::kRunOnWindowThreadMessage:
        qamo::HandleRunOnWindowThread(lParam);
        return TRUE;
    case WM_DESTROY:
        m_hWnd = nullptr;
        if (m_destroyedHook) m_destroyedHook();
        return FALSE;
    }
    return FALSE;
}

void CQAMO_IPDlg::OnCommand(int id, int notification) {
    // The window's message map.
    switch (id) {
    case IDCANCEL:
        RequestClose();
        break;
    case kIdTestServersButton:
        OnTestServers();
        break;
    case kIdAddressCombo:
        if (notification == CBN_SELCHANGE) OnAddressSelected();
        break;
    case kIdSearchFreeButton:
        OnSearchFree();
        break;
    case kIdScanRangeButton:
        OnScanRange();
        break;
    case kIdRefillButton:
        OnRefillLists();
        break;
    case kIdProtocolButton:
        OnWriteProtocol();
        break;
    default:
        break;  // IDOK (Enter) does nothing in this window
    }
}

INT_PTR CQAMO_IPDlg::OnCtlColor(HDC dc, HWND control) {
    for (qamo::CYellowEdit* field : {&m_editVarno, &m_editOstrum, &m_editDownload}) {
        if (field->GetSafeHwnd() == control) return reinterpret_cast<INT_PTR>(field->CtlColor(dc));
    }
    return FALSE;
}

void CQAMO_IPDlg::RequestClose() {
    // A command under way is stopped first; it closes the window at its end.
    if (m_commandRunning) {
        m_closeRequested = true;
        if (m_runningStop) {
            m_runningStop->request_stop();
            // Probes under way end at once instead of running to their time-outs.
            m_netTools->Cancel();
        }
        return;
    }
    Close();
}

void CQAMO_IPDlg::RunOnWorker(const std::function<void(std::stop_token)>& work) {
    std::stop_source stop;
    m_runningStop = &stop;
    try {
        qamo::RunWhileWaiting(m_hWnd, stop, work, [this] { RequestClose(); });
    } catch (...) {
        m_runningStop = nullptr;
        throw;
    }
    m_runningStop = nullptr;
}

void CQAMO_IPDlg::Close() {
    m_closeRequested = false;
    if (m_hWnd) ::DestroyWindow(m_hWnd);
}

void CQAMO_IPDlg::OnShowWindow() {
    m_fonts.CreateFrom(m_hWnd);
    m_palette = m_helpDialog.GetPalette();
    m_state.m_workModeText.clear();
    ::SendDlgItemMessageW(m_hWnd, kIdAddressCombo, CB_RESETCONTENT, 0, 0);
    ::SetDlgItemTextW(m_hWnd, kIdMacEdit, L"00:00:00:00:00:00");

    const std::pair<qamo::CYellowEdit*, const char*> serverFields[] = {
        {&m_editVarno, "Test Varno offen"},
        {&m_editOstrum, "Test Ostrum offen"},
        {&m_editDownload, "Test Download offen"},
    };
    for (const auto& [field, text] : serverFields) {
        field->SetWindowText(text);
        field->SetBkColor(m_palette.ColourNeutral);
    }

    ::SetDlgItemTextW(m_hWnd, kIdFreeCountEdit, L"5");
    for (int id : {kIdRangeStart, kIdRangeEnd}) {
        ::SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(m_fonts.Small()), TRUE);
        SetAddressField(id, "192.168.192.0");
    }
    ::SendDlgItemMessageW(m_hWnd, kIdStatusLine, WM_SETFONT, reinterpret_cast<WPARAM>(m_fonts.Bold()), TRUE);
    ::SetDlgItemTextW(m_hWnd, kIdStatusLine, L"Programminfo");

    const HWND profiles = ::GetDlgItem(m_hWnd, kIdProfileCombo);
    ::SendMessageW(profiles, CB_RESETCONTENT, 0, 0);
    for (const wchar_t* name : {L"Public", L"Priv192", L"Prot194"})
        ::SendMessageW(profiles, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    ::SendMessageW(profiles, CB_SETCURSEL, 0, 0);

    m_state.m_settings.InitServerSettings();
    qamo::BuildLocalAddressTable(*m_netTools, m_state.m_localAddresses);
    FillAddressSelector();

    std::string first, last;
    if (qamo::DeriveScanRange(ControlText(kIdAddressCombo), first, last)) SetRangeFields(first, last);

    InitPlainList();
    InitColourList();
    ArrangeResultList();
    ::SetFocus(::GetDlgItem(m_hWnd, kIdTestServersButton));
}

void CQAMO_IPDlg::FillAddressSelector() {
    const HWND addresses = ::GetDlgItem(m_hWnd, kIdAddressCombo);
    ::SendMessageW(addresses, CB_RESETCONTENT, 0, 0);
    if (m_state.m_localAddresses.empty()) return;
    for (const qamo::LocalAddressRecord& record : m_state.m_localAddresses)
        ::SendMessageW(addresses, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(qamo::WideFromUtf8(record.ip).c_str()));
    ::SendMessageW(addresses, CB_SETCURSEL, 0, 0);
    ::SetDlgItemTextW(m_hWnd, kIdMacEdit, qamo::WideFromUtf8(m_state.m_localAddresses.front().mac).c_str());
}

void CQAMO_IPDlg::OnAddressSelected() {
    const auto index = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kIdAddressCombo, CB_GETCURSEL, 0, 0));
    if (index < 0 || static_cast<std::size_t>(index) >= m_state.m_localAddresses.size()) return;
    const qamo::LocalAddressRecord& record = m_state.m_localAddresses[static_cast<std::size_t>(index)];
    ::SetDlgItemTextW(m_hWnd, kIdMacEdit, qamo::WideFromUtf8(record.mac).c_str());
    std::string first, last;
    if (qamo::DeriveScanRange(record.ip, first, last)) SetRangeFields(first, last);
}

void CQAMO_IPDlg::SetRangeFields(const std::string& first, const std::string& last) {
    SetAddressField(kIdRangeStart, first);
    SetAddressField(kIdRangeEnd, last);
}

void CQAMO_IPDlg::SetAddressField(int id, const std::string& dotted) {
    // The address control takes its four fields as one number.
    unsigned fields[4] = {};
    char rest = 0;
    if (std::sscanf(dotted.c_str(), "%u.%u.%u.%u%c", &fields[0], &fields[1], &fields[2], &fields[3], &rest) !=
            4 ||
        fields[0] > 255 || fields[1] > 255 || fields[2] > 255 || fields[3] > 255) {
        ::SendDlgItemMessageW(m_hWnd, id, IPM_CLEARADDRESS, 0, 0);
        return;
    }
    ::SendDlgItemMessageW(m_hWnd, id, IPM_SETADDRESS, 0,
                          static_cast<LPARAM>(MAKEIPADDRESS(fields[0], fields[1], fields[2], fields[3])));
}

void CQAMO_IPDlg::ArrangeResultList() {
    // The template places both lists side by side; the window shows one, in
    // the place of the plain list, and gives up the width of the other.
    RECT plain{}, colour{};
    ::GetWindowRect(m_plainList, &plain);
    ::GetWindowRect(m_colourList.GetSafeHwnd(), &colour);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&plain), 2);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&colour), 2);
    const int narrower = colour.left - plain.left;
    ::ShowWindow(m_plainList, SW_HIDE);
    ::MoveWindow(m_colourList.GetSafeHwnd(), plain.left, plain.top, plain.right - plain.left,
                 plain.bottom - plain.top, TRUE);
    RECT frame{};
    ::GetWindowRect(m_hWnd, &frame);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, frame.right - frame.left - narrower, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CQAMO_IPDlg::OnHelpInfo() {
    if (m_commandRunning) return;
    CommandScope command(*this);
    m_helpDialog.DoModal(m_hWnd);
}

void CQAMO_IPDlg::SetStatusText(const std::string& text) {
    const HWND status = ::GetDlgItem(m_hWnd, kIdStatusLine);
    ::SetWindowTextW(status, qamo::WideFromUtf8(text).c_str());
    ::UpdateWindow(status);
}

void CQAMO_IPDlg::SetSearchButtonsEnabled(bool enabled) {
    for (int id : {kIdSearchFreeButton, kIdScanRangeButton, kIdRefillButton})
        ::EnableWindow(::GetDlgItem(m_hWnd, id), enabled);
}

bool CQAMO_IPDlg::IsChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }

std::string CQAMO_IPDlg::ControlText(int id) const {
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

int CQAMO_IPDlg::ProfileSelection() const {
    return static_cast<int>(::SendDlgItemMessageW(m_hWnd, kIdProfileCombo, CB_GETCURSEL, 0, 0));
}
