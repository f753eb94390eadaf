// The six named colours of the tool (COLORREF layout 0x00BBGGRR) and the
// meaning of a result row's colour. Which colour a row gets is decided here in
// the core; the windows only turn a RowColour into paint.
#pragma once

#include <cstdint>

namespace qamo {

using Colorref = std::uint32_t;

constexpr Colorref MakeRgb(unsigned red, unsigned green, unsigned blue) {
    return (red & 0xFFu) | ((green & 0xFFu) << 8) | ((blue & 0xFFu) << 16);
}
constexpr unsigned RedOf(Colorref c) { return c & 0xFFu; }
constexpr unsigned GreenOf(Colorref c) { return (c >> 8) & 0xFFu; }
constexpr unsigned BlueOf(Colorref c) { return (c >> 16) & 0xFFu; }

struct Palette {
    Colorref ColourNeutral = MakeRgb(240, 240, 240);
    Colorref ColourFree = MakeRgb(220, 255, 220);
    Colorref ColourOccupied = MakeRgb(255, 220, 220);
    Colorref ColourDevice = MakeRgb(255, 255, 220);
    Colorref ColourDeviceService = MakeRgb(128, 255, 255);
    Colorref ColourLegendText = MakeRgb(0, 0, 0);
};

}  // namespace qamo
