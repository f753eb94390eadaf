/*
 * Wraps the insert, set and get messages of a list view, converting between UTF-8 and UTF-16.
 */
#include "app/windows/ListViewText.h"

#include "net/WideText.h"

#include <commctrl.h>

#include <iterator>

namespace qamo {

// The list appends a row whose number is beyond its end, so the result can be smaller than row.
int InsertListRow(HWND list, int row, const std::string& firstCellText) {
    std::wstring wide = WideFromUtf8(firstCellText);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    // The list copies the text while handling the message, so a local buffer is enough.
    item.pszText = wide.data();
    return static_cast<int>(::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

bool SetListCellText(HWND list, int row, int column, const std::string& text) {
    std::wstring wide = WideFromUtf8(text);
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = wide.data();
    return ::SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row),
                          reinterpret_cast<LPARAM>(&item)) != 0;
}

std::string ListCellText(HWND list, int row, int column) {
    // Holds 511 characters and the terminator; longer texts come back cut. Zeroed, so a cell the
    // list does not know gives an empty string.
    wchar_t buffer[512] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = static_cast<int>(std::size(buffer));
    ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return Utf8FromWide(buffer);
}

}  // namespace qamo
