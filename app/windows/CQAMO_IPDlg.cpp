/*
 * Connects the Win32 main dialog to the presenter: messages and commands become presenter calls,
 * and the presenter acts on the controls through the view methods. DialogProc finds the object
 * stored in the window and HandleMessage sorts the messages to OnCommand, OnNotify and OnCtlColor.
 * The set-up in WM_INITDIALOG has a fixed order: bind the controls, fill and arrange them in
 * OnShowWindow, then capture the layout. Closing goes through RequestClose, which asks the
 * presenter first, and m_hWnd is null again once the window is destroyed.
 */
#include "app/windows/CQAMO_IPDlg.h"

#include "app/windows/DialogTemplateMemory.h"
#include "app/windows/LiveWait.h"
#include "layout/ControlIds.h"
#include "layout/DialogTemplate.h"
#include "net/WideText.h"

#include <commctrl.h>

#include <cstdio>

using namespace qamo::ids;

// Members are built in the order of their declaration, so m_netTools must stay declared before
// m_presenter, which takes a reference to it. The presenter receives *this while the lists and
// fields do not exist yet. The icon is loaded as shared, so it is not destroyed here.
CQAMO_IPDlg::CQAMO_IPDlg(std::unique_ptr<qamo::Probes> probes)
    : m_netTools(std::move(probes)),
      m_presenter(*this, *m_netTools),
      m_hIcon(static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, 0,
                                              0, LR_DEFAULTSIZE | LR_SHARED))),
      m_layout(&qamo::ResizedControlRect) {}

// Destroying the window sends WM_DESTROY into HandleMessage at once, while the members still
// exist.
CQAMO_IPDlg::~CQAMO_IPDlg() {
    if (m_hWnd) {
        // Dropped first, so that the hook is not called from an object that is being destroyed.
        m_destroyedHook = nullptr;
        ::DestroyWindow(m_hWnd);
    }
}

// The whole set-up in WM_INITDIALOG has run by the time CreateDialogIndirectParamW returns; the
// window is filled before it is shown.
HWND CQAMO_IPDlg::Create() {
    // The frame that can be dragged comes once the window has given up the
    // second list's width (OnShowWindow): made with it, the template's full
    // width would be cut to the screen first.
    const qamo::DialogTemplateMemory dialog(qamo::MainDialogTemplate(), DS_MODALFRAME | DS_CENTER | WS_POPUP |
                                                                            WS_CAPTION | WS_SYSMENU |
                                                                            WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    const HWND window =
        ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), dialog.Get(), nullptr,
                                     &CQAMO_IPDlg::DialogProc, reinterpret_cast<LPARAM>(this));
    if (!window) return nullptr;
    ::ShowWindow(window, SW_SHOW);
    ::UpdateWindow(window);
    return window;
}

// Called for each message before it is dispatched. Esc and F1 are checked first because
// IsDialogMessageW would otherwise handle the keys itself.
bool CQAMO_IPDlg::PreTranslateMessage(MSG& msg) {
    if (!m_hWnd) return false;
    // Esc with the address drop-down open closes the drop-down only.
    const HWND addresses = ::GetDlgItem(m_hWnd, kIdAddressCombo);
    // Left to IsDialogMessageW, this Esc would become IDCANCEL and close the whole window.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && addresses &&
        ::SendMessageW(addresses, CB_GETDROPPEDSTATE, 0, 0)) {
        ::SendMessageW(addresses, CB_SHOWDROPDOWN, FALSE, 0);
        return true;
    }
    // The message goes to the control with the focus, so the children count as well as the window
    // itself.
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
        // Stored here, as the creating call has not returned yet and HandleMessage needs the
        // handle for WM_INITDIALOG.
        reinterpret_cast<CQAMO_IPDlg*>(lParam)->m_hWnd = window;
    }
    auto* self = reinterpret_cast<CQAMO_IPDlg*>(::GetWindowLongPtrW(window, DWLP_USER));
    // Messages sent before WM_INITDIALOG, WM_GETMINMAXINFO among them, find no object and get the
    // default handling.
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
        m_colourListTips.Attach(m_colourList.GetSafeHwnd());
        // Needs the controls bound above: it sets up both lists, and the presenter then starts to
        // fill the window.
        OnShowWindow();
        // The places as arranged are those of the smallest window.
        qamo::AddSizingFrame(m_hWnd);
        m_layout.Capture(m_hWnd);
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
    case WM_CONTEXTMENU:
        OnContextMenu(reinterpret_cast<HWND>(wParam), lParam);
        return TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
        // The brush is returned directly; the colour messages do not use DWLP_MSGRESULT.
        return OnCtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_NOTIFY:
        return OnNotify(*reinterpret_cast<NMHDR*>(lParam), lParam);
    case WM_SIZE:
        // Also reached during WM_INITDIALOG, when ArrangeResultList narrows the window and Capture
        // has not run yet.
        m_layout.Apply();
        UpdateStatusToolTip();
        return FALSE;
    case WM_GETMINMAXINFO:
        m_layout.LimitTrackSize(*reinterpret_cast<MINMAXINFO*>(lParam));
        return TRUE;
    case qamo::kRunOnWindowThreadMessage:
        qamo::HandleRunOnWindowThread(lParam);
        return TRUE;
    case WM_DESTROY:
        // Cleared before the hook runs, so that a later Close or the destructor does not destroy
        // the window a second time.
        m_hWnd = nullptr;
        if (m_destroyedHook) m_destroyedHook();
        return FALSE;
    }
    return FALSE;
}

INT_PTR CQAMO_IPDlg::OnNotify(const NMHDR& header, LPARAM lParam) {
    // A click on a column header counts in either list; the other notifications matter only in the
    // colour list.
    const bool resultList = header.hwndFrom == m_colourList.GetSafeHwnd() || header.hwndFrom == m_plainList;
    if (header.hwndFrom == m_colourList.GetSafeHwnd() && header.code == NM_CUSTOMDRAW) {
        const LRESULT result = m_colourList.OnCustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
        ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
    if (resultList && header.code == LVN_COLUMNCLICK) {
        OnSortColumn(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
        return TRUE;
    }
    if (header.hwndFrom == m_colourList.GetSafeHwnd() && header.code == NM_DBLCLK) {
        // A double click on the empty part of the list has item -1 and starts nothing.
        if (reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem >= 0) OnRowDoubleClicked();
        return TRUE;
    }
    // The notification names only the key; whether Ctrl is down is read from the key state, whose
    // high bit means pressed.
    if (header.hwndFrom == m_colourList.GetSafeHwnd() && header.code == LVN_KEYDOWN &&
        reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey == 'C' && (::GetKeyState(VK_CONTROL) & 0x8000)) {
        OnCopyRows();
        return TRUE;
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
        // A combo box also sends WM_COMMAND when it gets the focus or drops down; only a changed
        // selection counts.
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
    case kIdSaveAsButton:
        OnSaveAs();
        break;
    case kIdWatchCheck:
        if (notification == BN_CLICKED) OnWatchToggled();
        break;
    case kIdShowReachableCheck:
    case kIdShowFreeCheck:
    case kIdDevicesOnlyCheck:
        // The same filter handler serves all three boxes; it is not told which one was clicked.
        if (notification == BN_CLICKED) OnFilterChanged();
        break;
    default:
        break;  // IDOK (Enter) does nothing in this window
    }
}

// Gives the three edit fields their own colours. FALSE for other controls keeps the dialog's
// default ones.
INT_PTR CQAMO_IPDlg::OnCtlColor(HDC dc, HWND control) {
    for (qamo::CYellowEdit* field : {&m_editVarno, &m_editOstrum, &m_editDownload}) {
        if (field->GetSafeHwnd() == control) return reinterpret_cast<INT_PTR>(field->CtlColor(dc));
    }
    return FALSE;
}

void CQAMO_IPDlg::RequestClose() {
    // A command under way is stopped first; it closes the window at its end.
    if (m_presenter.OnClose()) Close();
}

// Closes without asking OnClose, unlike RequestClose.
void CQAMO_IPDlg::CloseWindow() { Close(); }

void CQAMO_IPDlg::Close() {
    // Does nothing once the window is gone, so a repeated call does no harm.
    if (m_hWnd) ::DestroyWindow(m_hWnd);
}

// Fills the window once, before it is shown. Both lists are initialised before the presenter
// starts, and the lists are moved only after that.
void CQAMO_IPDlg::OnShowWindow() {
    // The fonts and the place of the list are this window's own; the texts
    // come from the presenter.
    m_fonts.CreateFrom(m_hWnd);
    for (int id : {kIdRangeStart, kIdRangeEnd})
        ::SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(m_fonts.Small()), TRUE);
    ::SendDlgItemMessageW(m_hWnd, kIdStatusLine, WM_SETFONT, reinterpret_cast<WPARAM>(m_fonts.Bold()), TRUE);
    // The status line ends a text too wide for it in "…"; its tooltip has
    // the whole text.
    const HWND status = ::GetDlgItem(m_hWnd, kIdStatusLine);
    // The type bits of a static control hold one number, not separate flags, so the old type is
    // masked out before the new one is put in.
    const LONG_PTR style = ::GetWindowLongPtrW(status, GWL_STYLE);
    ::SetWindowLongPtrW(status, GWL_STYLE,
                        (style & ~LONG_PTR(SS_TYPEMASK)) | SS_LEFTNOWORDWRAP | SS_ENDELLIPSIS);
    CreateStatusToolTip();
    InitPlainList();
    InitColourList();
    // Compares the full text with the text as drawn at the present column width. Equal texts mean
    // that nothing was cut, and the answer is empty.
    m_colourListTips.SetCutCellText([this](int row, int column) {
        const std::wstring whole = qamo::WideFromUtf8(m_colourList.GetItemText(row, column));
        return m_colourList.ShownCellText(row, column) == whole ? std::wstring() : whole;
    });
    m_presenter.OnShowWindow(m_helpDialog.GetPalette());
    ArrangeResultList();
    ::SetFocus(::GetDlgItem(m_hWnd, kIdTestServersButton));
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
    // The distance between the two left edges is the width to give up. With the plain list at 10
    // and the colour list at 410 it is 400, and a frame 900 wide becomes 500.
    const int narrower = colour.left - plain.left;
    ::ShowWindow(m_plainList, SW_HIDE);
    ::MoveWindow(m_colourList.GetSafeHwnd(), plain.left, plain.top, plain.right - plain.left,
                 plain.bottom - plain.top, TRUE);
    // The window rectangle includes the border and caption, which is the size SetWindowPos
    // expects. Only the width changes; place and stacking order stay.
    RECT frame{};
    ::GetWindowRect(m_hWnd, &frame);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, frame.right - frame.left - narrower, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
