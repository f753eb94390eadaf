// The record that travels with every row of the Windows CListCtrlEx: the
// row's item data, its format bits and its background colour. The Windows
// list keeps one per row and draws the row from it; of the Qt list's record
// (widgets/iLS_item.h) it needs only these fields, as it never shows the
// special cell formats.
#pragma once

#include "scan/ListRecordFormat.h"
#include "scan/Palette.h"

#include <cstdint>

namespace qamo {

struct iLS_item {
    std::intptr_t userData = 0;
    std::uint32_t format = 0;
    bool styled = false;
    Colorref color = 0;
};

}  // namespace qamo
