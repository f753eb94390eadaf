/*
 * Answers the colour message from stored values; SetColours invalidates the control, so its next
 * painting asks CtlColor again.
 */
#include "app/windows/ColouredControl.h"

namespace qamo {

HBRUSH ColouredControl::CtlColor(HDC dc) {
    ::SetTextColor(dc, m_textColor);
    ::SetBkColor(dc, m_bkColor);
    return m_bkBrush.Get(m_bkColor);
}

void ColouredControl::SetColours(Colorref background, Colorref text) {
    m_bkColor = background;
    m_textColor = text;
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

}  // namespace qamo
