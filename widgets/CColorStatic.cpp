#include "widgets/CColorStatic.h"

#include "widgets/ColorrefQt.h"

#include <QApplication>
#include <QPainter>

namespace qamo {

CColorStatic::CColorStatic(QWidget* parent) : QFrame(parent) {
    m_textColor = FromQColor(QApplication::palette().color(QPalette::ButtonText));
    m_bkBrush = QBrush(ToQColor(m_bkColor));
}

CtlColors CColorStatic::CtlColor() const { return {m_textColor, m_bkColor, m_bkBrush}; }

void CColorStatic::SetColors(Colorref bkColor, Colorref textColor) {
    m_bkColor = bkColor;
    m_textColor = textColor;
    m_bkBrush = QBrush(ToQColor(m_bkColor));
}

void CColorStatic::setText(const QString& text) {
    // Texts come in the Windows form; one "\r\n" is one line break.
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (normalised == m_text) return;
    m_text = normalised;
    updateGeometry();
    update();
}

void CColorStatic::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

QSize CColorStatic::sizeHint() const {
    const QRect bounds = fontMetrics().boundingRect(QRect(0, 0, 10000, 10000), int(m_alignment), m_text);
    const int frame = 2 * frameWidth();
    return {bounds.width() + frame + 4, bounds.height() + frame};
}

void CColorStatic::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_bkBrush);
        painter.setPen(ToQColor(m_textColor));
        painter.setFont(font());
        painter.drawText(contentsRect(), int(m_alignment) | Qt::TextWordWrap, m_text);
    }
    QFrame::paintEvent(event);  // the frame, if one was chosen
}

}  // namespace qamo
