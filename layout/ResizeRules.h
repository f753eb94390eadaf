// Where the controls of the main window go when it is made larger than its
// template: the two result lists share the extra width and take the extra
// height, the separators beside them grow with them, and the bottom row
// (status line, "Speichern unter…", "Protokoll erzeugen", "Beenden") moves
// down. Everything else keeps its place. Both windows apply this to the
// template's rectangles in whatever unit they lay out in (pixels).
#pragma once

namespace qamo {

struct ControlRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ControlRect&) const = default;
};

// The place of control id for a window extraWidth and extraHeight larger
// than its template (negative values count as 0: the template's size is the
// smallest the window gets).
ControlRect ResizedControlRect(int id, ControlRect original, int extraWidth, int extraHeight);

}  // namespace qamo
