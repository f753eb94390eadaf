/*
 * Moves a dialog's controls by a rule when its size changes. Capture records the client size, the
 * frame size and the rectangle of each direct child; Apply gives the rule these captured values
 * and the growth since then, not the current places, so repeated resizing adds up no error.
 * AddSizingFrame belongs before Capture, because the frame size recorded there becomes the
 * smallest size in LimitTrackSize. Before Capture, Apply and LimitTrackSize do nothing.
 */
#include "app/windows/ResizableLayout.h"

#include <algorithm>

namespace qamo {

namespace {

ControlRect PlaceOf(HWND dialog, HWND control) {
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

void AddSizingFrame(HWND window) {
    RECT client{};
    ::GetClientRect(window, &client);
    const LONG style = ::GetWindowLongW(window, GWL_STYLE) | WS_THICKFRAME;
    const LONG extended = ::GetWindowLongW(window, GWL_EXSTYLE);
    ::SetWindowLongW(window, GWL_STYLE, style & ~static_cast<LONG>(DS_MODALFRAME));
    // AdjustWindowRectEx grows the rectangle outwards, so its left and top turn negative and only
    // the differences count: with borders of 8, a client width of 400 becomes -8 to 408, a window
    // width of 416.
    RECT frame = client;
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(style), FALSE, static_cast<DWORD>(extended));
    ::SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void ResizableLayout::Capture(HWND dialog) {
    m_dialog = dialog;
    RECT client{}, frame{};
    ::GetClientRect(dialog, &client);
    ::GetWindowRect(dialog, &frame);
    m_client = {client.right - client.left, client.bottom - client.top};
    m_frame = {frame.right - frame.left, frame.bottom - frame.top};
    m_controls.clear();
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        m_controls.push_back({child, ::GetDlgCtrlID(child), PlaceOf(dialog, child)});
}

void ResizableLayout::Apply() const {
    if (!m_dialog) return;
    RECT client{};
    ::GetClientRect(m_dialog, &client);
    const int extraWidth = client.right - client.left - m_client.cx;
    const int extraHeight = client.bottom - client.top - m_client.cy;
    bool moved = false;
    for (const Placed& placed : m_controls) {
        // Captured at 400 wide, a client area of 460 gives the rule 60 extra; at 380 the -20 is
        // passed as 0, which keeps the rule's promise of sizes >= 0.
        const ControlRect wanted =
            m_rule(placed.id, placed.rect, std::max(extraWidth, 0), std::max(extraHeight, 0));
        if (wanted == PlaceOf(m_dialog, placed.control)) continue;
        // Drawn once at the end, for all.
        ::SetWindowPos(placed.control, nullptr, wanted.x, wanted.y, wanted.width, wanted.height,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        moved = true;
    }
    if (!moved) return;
    // The etched lines and labels that moved leave their old place behind.
    ::RedrawWindow(m_dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void ResizableLayout::LimitTrackSize(MINMAXINFO& limits) const {
    if (!m_dialog) return;
    // ptMinTrackSize measures the whole window with its borders, hence m_frame and not m_client.
    limits.ptMinTrackSize = {m_frame.cx, m_frame.cy};
}

}  // namespace qamo
