// Where the controls of the main window go when it is made larger than its
// arranged size (both windows show the coloured list in the place of the
// plain one and give up the other's width): the list takes the extra width
// and height, the separators beside and below it grow with it, the status
// line moves down and grows, and the buttons of the bottom row ("Speichern
// unter…", "Protokoll erzeugen", "Beenden") keep to the bottom right corner. Everything else keeps its place.
// Both windows apply this to the arranged rectangles in pixels.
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
