/*
 * Paints the program's icon at run time. One routine draws the picture on a 32 by 32 grid, and it
 * runs once for each pixel size from 16 to 256, so that the QIcon holds a pixmap drawn for each of
 * these sizes.
 */
#include "app/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qamo {

namespace {

QPixmap DrawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on lengths are in 32nds of the icon, pen widths included: at size 64 the factor is
    // 2.0 and the 1.5 frame comes out 3 pixels wide. Without the ".0" the division would be one of
    // integers, and size 16 would give 0.
    painter.scale(size / 32.0, size / 32.0);

    // Screen with a frame.
    painter.setPen(QPen(QColor(40, 60, 90), 1.5));
    painter.setBrush(QColor(128, 255, 255));
    painter.drawRoundedRect(QRectF(3, 4, 26, 18), 2, 2);
    // Three hosts on a line: free, occupied, device.
    const QColor hosts[] = {QColor(220, 255, 220), QColor(255, 220, 220), QColor(255, 255, 220)};
    painter.setPen(QPen(QColor(40, 60, 90), 1.0));
    painter.drawLine(QPointF(6, 13), QPointF(26, 13));
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(hosts[i]);
        painter.drawEllipse(QPointF(8 + i * 8, 13), 3.2, 3.2);
    }
    // Stand.
    painter.setBrush(QColor(40, 60, 90));
    painter.drawRect(QRectF(14, 22, 4, 4));
    painter.drawRoundedRect(QRectF(9, 26, 14, 3), 1, 1);
    return pixmap;
}

}  // namespace

QIcon MakeAppIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(DrawIcon(size));
    return icon;
}

}  // namespace qamo
