#include "platform/DialogUnits.h"

#include <QFontDatabase>
#include <QFontMetrics>

namespace qamo {

namespace {
int MulDiv(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    // Rounds half away from zero, as the Windows MulDiv does.
    return static_cast<int>(product >= 0 ? (product + denominator / 2) / denominator
                                         : (product - denominator / 2) / denominator);
}
}  // namespace

DialogUnits::DialogUnits(const QFont& dialogFont) {
    const QFontMetrics metrics(dialogFont);
    // The dialog manager's average width: the 52 letters measured together.
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_baseX = (letters / 26 + 1) / 2;
    m_baseY = metrics.height();
}

int DialogUnits::ToPixelsX(int units) const { return MulDiv(units, m_baseX, 4); }
int DialogUnits::ToPixelsY(int units) const { return MulDiv(units, m_baseY, 8); }

QFont MakeDialogFont(const QStringList& families, int pointSize) {
    QFont font;
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : families) {
        if (installed.contains(family, Qt::CaseInsensitive)) {
            font.setFamily(family);
            break;
        }
    }
    // Windows sizes dialog fonts for 96 dpi: a 10 point font is 13 pixels high.
    font.setPixelSize((pointSize * 96 + 36) / 72);
    return font;
}

}  // namespace qamo
