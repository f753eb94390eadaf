/*
 * Keeps a background and a text colour for a control and hands both to the device context when it
 * paints.
 */
#include "app/windows/CColorStatic.h"

namespace qamo {

// Without a window the colours are only stored; CtlColor picks them up at the first painting.
void CColorStatic::SetColors(Colorref background, Colorref text) {
    m_bkColor = background;
    m_textColor = text;
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

HBRUSH CColorStatic::CtlColor(HDC dc) {
    ::SetTextColor(dc, m_textColor);
    ::SetBkColor(dc, m_bkColor);
    return m_bkBrush.Get(m_bkColor);
}

}  // namespace qamo
