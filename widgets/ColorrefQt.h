// Conversions between the tool's 0x00BBGGRR colours and Qt colours, for the
// self-painting controls in widgets/.
#pragma once

#include "scan/Palette.h"

#include <QColor>

namespace qamo {

inline QColor ToQColor(Colorref c) { return QColor(int(RedOf(c)), int(GreenOf(c)), int(BlueOf(c))); }

inline Colorref FromQColor(const QColor& c) {
    return MakeRgb(unsigned(c.red()), unsigned(c.green()), unsigned(c.blue()));
}

}  // namespace qamo
