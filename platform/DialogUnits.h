// Dialog units -> pixels, the way the Windows dialog manager lays out a dialog
// template: horizontal units are a quarter of the dialog font's average
// character width, vertical units an eighth of its character height.
#pragma once

#include <QFont>
#include <QStringList>

namespace qamo {

class DialogUnits {
public:
    explicit DialogUnits(const QFont& dialogFont);

    int ToPixelsX(int units) const;
    int ToPixelsY(int units) const;

private:
    int m_baseX;
    int m_baseY;
};

// A dialog font of pointSize points at the 96 dpi the templates were drawn for,
// from the first installed family of the given list.
QFont MakeDialogFont(const QStringList& families, int pointSize);

}  // namespace qamo
