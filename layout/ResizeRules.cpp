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
    ControlRect rect = original;
    switch (id) {
    case kIdPlainList:
    case kIdColourList:
        rect.width += dx;
        rect.height += dy;
        break;
    case kListsSeparator:
    case kOutputSeparator:
        rect.height += dy;
        break;
    case kBottomSeparator:
        rect.y += dy;
        rect.width += dx;
        break;
    case kIdStatusLine:
        rect.y += dy;
        rect.width += dx;
        break;
    case kIdSaveAsButton:
    case kIdProtocolButton:
    case kIdCloseButton:
        // The buttons keep to the bottom right corner.
        rect.x += dx;
        rect.y += dy;
        break;
    default:
        break;
    }
    return rect;
}

}  // namespace qamo
