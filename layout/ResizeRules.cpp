#include "layout/ResizeRules.h"

#include "layout/ControlIds.h"

#include <algorithm>

namespace qamo {

using namespace ids;

namespace {

// Controls without a name elsewhere: the separators of the main window.
constexpr int kBottomSeparator = 1018;
constexpr int kListsSeparator = 1023;
constexpr int kOutputSeparator = 1035;

}  // namespace

ControlRect ResizedControlRect(int id, ControlRect original, int extraWidth, int extraHeight) {
    const int dx = std::max(extraWidth, 0);
    const int dy = std::max(extraHeight, 0);
    // The plain list (left) takes the first half of the extra width, the
    // coloured list (right) the rest and moves by the first half.
    const int leftShare = dx / 2;
    ControlRect rect = original;
    switch (id) {
    case kIdPlainList:
        rect.width += leftShare;
        rect.height += dy;
        break;
    case kIdColourList:
        rect.x += leftShare;
        rect.width += dx - leftShare;
        rect.height += dy;
        break;
    case kListsSeparator:
    case kOutputSeparator:
        rect.height += dy;
        break;
    case kBottomSeparator:
        rect.y += dy;
        rect.width += leftShare;
        break;
    case kIdStatusLine:
    case kIdSaveAsButton:
    case kIdProtocolButton:
    case kIdCloseButton:
        rect.y += dy;
        break;
    default:
        break;
    }
    return rect;
}

}  // namespace qamo
