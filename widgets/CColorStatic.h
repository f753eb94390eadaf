// A static text field that paints its own background and text colour, used
// for the help window's colour legend. Texts may carry "\r\n" line breaks;
// the text is centred horizontally from the top and wraps at word breaks.
#pragma once

#include "widgets/CtlColors.h"

#include <QFrame>
#include <QString>

namespace qamo {

class CColorStatic : public QFrame {
    Q_OBJECT
public:
    explicit CColorStatic(QWidget* parent = nullptr);

    CtlColors CtlColor() const;

    // New background and text colour; the one brush is replaced. No repaint:
    // the caller sets the text just before, which repaints.
    void SetColors(Colorref bkColor, Colorref textColor);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return m_alignment; }

    QSize sizeHint() const override;

    Colorref m_textColor = 0;
    Colorref m_bkColor = MakeRgb(221, 221, 255);
    QBrush m_bkBrush;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    Qt::Alignment m_alignment = Qt::AlignHCenter | Qt::AlignTop;
};

}  // namespace qamo
