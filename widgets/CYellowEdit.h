// An edit field that paints its own background and text colour, used for the
// main window's server-test result fields. The colours are public members,
// as the window code reads them; SetBkColor changes the background and
// returns the text to black (the callers redraw the field afterwards). The
// colours reach the painting through the palette, set where they change (the
// constructor and SetBkColor), never while painting; a colour written
// straight into a member is answered by CtlColor but painted only after the
// next SetBkColor, so SetBkColor is the way to change them.
#pragma once

#include "widgets/CtlColors.h"

#include <QLineEdit>

namespace qamo {

class CYellowEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CYellowEdit(QWidget* parent = nullptr);

    // What the next paint uses; read-only or not makes no difference.
    CtlColors CtlColor() const;

    // New background colour; text back to black; the one brush is replaced.
    void SetBkColor(Colorref color);

    Colorref m_textColor = MakeRgb(0, 0, 0);
    Colorref m_bkColor = 0;  // from m_shade in the constructor
    QBrush m_bkBrush;
    std::int32_t m_shade = 50;

private:
    // Hands the member colours to the style through the palette; a no-op when
    // they are already there.
    void ApplyColours();
};

}  // namespace qamo
