/*
 * Turns the colour members into a palette for a QLineEdit: the constructor and the setter fill
 * colour and brush first, then one shared step writes them to the palette.
 */
#include "widgets/CYellowEdit.h"

#include "widgets/ColorrefQt.h"

#include <QPalette>

namespace qamo {

CYellowEdit::CYellowEdit(QWidget* parent) : QLineEdit(parent) {
    // The default m_shade of 50 gives blue 122, a light yellow.
    m_bkColor = MakeRgb(255, 255, unsigned(172 - m_shade));
    m_bkBrush = QBrush(ToQColor(m_bkColor));
    ApplyColours();
}

CtlColors CYellowEdit::CtlColor() const { return {m_textColor, m_bkColor, m_bkBrush}; }

void CYellowEdit::SetBkColor(Colorref color) {
    m_bkColor = color;
    m_textColor = MakeRgb(0, 0, 0);
    // Assigning replaces the brush; the old one is gone with it.
    m_bkBrush = QBrush(ToQColor(m_bkColor));
    ApplyColours();
}

void CYellowEdit::ApplyColours() {
    QPalette pal = palette();
    const QColor text = ToQColor(m_textColor);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setBrush(group, QPalette::Base, m_bkBrush);
        pal.setBrush(group, QPalette::Window, m_bkBrush);
        pal.setColor(group, QPalette::Text, text);
    }
    // An equal palette is not set again, which spares a needless change event.
    if (pal != palette()) setPalette(pal);
}

}  // namespace qamo
