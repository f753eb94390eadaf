/*
 * Rewrites the arrow bits of a list view's header items, one by one.
 */
#include "app/windows/SortArrow.h"

#include <commctrl.h>

namespace qamo {

void ShowSortArrow(HWND list, int column, bool ascending) {
    const HWND header = ListView_GetHeader(list);
    if (!header) return;
    const int count = Header_GetItemCount(header);
    for (int index = 0; index < count; ++index) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        if (!Header_GetItem(header, index, &item)) continue;
        // Both bits are cleared first, so the former sort column loses its arrow while the item's
        // other format bits go back as read.
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (index == column) item.fmt |= ascending ? HDF_SORTUP : HDF_SORTDOWN;
        Header_SetItem(header, index, &item);
    }
}

}  // namespace qamo
