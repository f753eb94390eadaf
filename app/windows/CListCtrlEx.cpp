/*
 * Wraps a list view and keeps one record per row beside it, from which the rows are painted.
 * Inserting and deleting change the list and m_records together, so that a row number is a valid
 * index into both. Painting goes through OnCustomDraw: it asks for a notification per row, then
 * per cell, and DrawCell paints the cell with the colours from DrawColours. FittedCellText
 * shortens the text for painting and for ShownCellText alike, so both give the same result for the
 * same font.
 */
#include "app/windows/CListCtrlEx.h"

#include "app/windows/ElidedText.h"
#include "app/windows/ListViewText.h"
#include "net/WideText.h"

namespace qamo {

namespace {

// Room left and right of a cell's text, as the list view leaves it.
constexpr int kCellPadding = 6;

// A DC of the list with the list's font, for measuring outside of painting.
class ListFontDc {
public:
    // GetDC hands out a DC with the system font; text measured with that would not match what the
    // list draws.
    explicit ListFontDc(HWND list) : m_list(list), m_dc(::GetDC(list)) {
        const auto font = reinterpret_cast<HFONT>(::SendMessageW(list, WM_GETFONT, 0, 0));
        if (m_dc && font) m_previous = ::SelectObject(m_dc, font);
    }
    // The old font goes back in before the DC is released, so the list's font does not stay
    // selected in it.
    ~ListFontDc() {
        if (m_previous) ::SelectObject(m_dc, m_previous);
        if (m_dc) ::ReleaseDC(m_list, m_dc);
    }
    // A copy would release the same DC twice.
    ListFontDc(const ListFontDc&) = delete;
    ListFontDc& operator=(const ListFontDc&) = delete;
    HDC Get() const { return m_dc; }

private:
    HWND m_list;
    HDC m_dc;
    HGDIOBJ m_previous = nullptr;
};

}  // namespace

CListCtrlEx::CListCtrlEx() : m_deleteEvent(WideFromUtf8(kListDeleteEventName).c_str()) {}

void CListCtrlEx::Attach(HWND list) {
    m_hWnd = list;
    // This macro replaces all extended styles, so a style set on the list earlier is lost.
    ListView_SetExtendedListViewStyle(m_hWnd, LVS_EX_FULLROWSELECT);
}

// Starts the list afresh: the rows and their records go first, then the old columns, then the new
// ones are inserted from left to right.
void CListCtrlEx::SetColumns(const std::vector<std::pair<std::string, int>>& columns) {
    DeleteAllItems();
    // The columns move up after each deletion, so deleting column 0 until it fails removes them
    // all.
    while (ListView_DeleteColumn(m_hWnd, 0)) {}
    int index = 0;
    for (const auto& [header, width] : columns) {
        // pszText is not const, so the header needs a writable buffer that lives until the message
        // has returned.
        std::wstring text = WideFromUtf8(header);
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.cx = width;
        column.pszText = text.data();
        column.iSubItem = index;
        ::SendMessageW(m_hWnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(&column));
        ++index;
    }
}

void CListCtrlEx::DeleteAllItems() {
    // Drawing stays off while the records go; the records only after the rows.
    m_deleteEvent.Set();
    ListView_DeleteAllItems(m_hWnd);
    m_records.clear();
    m_deleteEvent.Reset();
}

// The record goes where the list really put the row, not where it was asked for. With three rows,
// an insertion at 1 moves records 1 and 2 to 2 and 3, as the list does with its rows.
int CListCtrlEx::InsertItem(int row, const std::string& text) {
    // Made before the row, so that a failed allocation here leaves no row without a record.
    auto record = std::make_unique<iLS_item>();
    const int inserted = InsertListRow(m_hWnd, row, text);
    if (inserted < 0) return -1;
    m_records.insert(m_records.begin() + inserted, std::move(record));
    return inserted;
}

bool CListCtrlEx::SetItemText(int row, int column, const std::string& text) {
    return SetListCellText(m_hWnd, row, column, text);
}

std::string CListCtrlEx::GetItemText(int row, int column) const { return ListCellText(m_hWnd, row, column); }

int CListCtrlEx::GetItemCount() const { return ListView_GetItemCount(m_hWnd); }

// Returns nullptr for a row outside the records, such as the -1 of a refused insertion. The
// pointer is valid until the row is deleted.
iLS_item* CListCtrlEx::Record(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= m_records.size()) return nullptr;
    return m_records[static_cast<std::size_t>(row)].get();
}

std::uint32_t CListCtrlEx::GetItemFormat(int row) const {
    const iLS_item* record = Record(row);
    return record ? record->format : 0;
}

void CListCtrlEx::SetItemFormat(int row, std::uint32_t format) {
    if (iLS_item* record = Record(row)) {
        record->format = format;
        // Derived from the format bits, so it is set here together with them. The row is not
        // repainted by this call.
        record->styled = (format & ILSF_STYLE_MASK) != 0;
    }
}

// The colour shows only if the row's format has ILSF_BKCOLOR; otherwise DrawColours keeps the
// system's window colour.
void CListCtrlEx::SetItemBkColor(int row, Colorref colour) {
    if (iLS_item* record = Record(row)) {
        record->color = colour;
        ListView_RedrawItems(m_hWnd, row, row);
    }
}

RowDrawColours CListCtrlEx::DrawColours(int row) const {
    // With several rows selected, only the one holding the selection mark gets the highlight; the
    // others keep their own colours.
    const bool marked =
        ListView_GetSelectionMark(m_hWnd) == row && ListView_GetItemState(m_hWnd, row, LVIS_SELECTED) != 0;
    if (marked && ::GetFocus() == m_hWnd)
        return {::GetSysColor(COLOR_HIGHLIGHTTEXT), ::GetSysColor(COLOR_HIGHLIGHT)};
    const iLS_item* record = Record(row);
    const COLORREF background =
        record && (record->format & ILSF_BKCOLOR) ? record->color : ::GetSysColor(COLOR_WINDOW);
    return {MakeRgb(0, 0, 0), background};
}

LRESULT CListCtrlEx::OnCustomDraw(NMLVCUSTOMDRAW& draw) {
    // While rows are being deleted the records are not to be trusted.
    if (m_deleteEvent.IsSet()) return CDRF_DODEFAULT;
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        // Without this answer the list sends no notifications for the single rows.
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
        const RowDrawColours colours = DrawColours(static_cast<int>(draw.nmcd.dwItemSpec));
        draw.clrText = colours.text;
        draw.clrTextBk = colours.background;
        // The list would paint its own selection over our colours.
        draw.nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED | CDIS_FOCUS);
        // Asks for the cell stage that DrawCell needs, and tells the list that the colours were
        // changed.
        return CDRF_NEWFONT | CDRF_NOTIFYSUBITEMDRAW;
    }
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        DrawCell(draw);
        // The cell is finished; default drawing would paint the full text over the shortened one.
        return CDRF_SKIPDEFAULT;
    default:
        return CDRF_DODEFAULT;
    }
}

std::wstring CListCtrlEx::FittedCellText(HDC dc, int row, int column) const {
    const std::wstring text = WideFromUtf8(GetItemText(row, column));
    // A column 100 pixels wide leaves 100 - 2 * 6 = 88 for the text. Below 12 pixels the room is
    // negative.
    const int room = ListView_GetColumnWidth(m_hWnd, column) - 2 * kCellPadding;
    return ElidedToWidth(text, room, [dc](std::wstring_view part) {
        SIZE size{};
        ::GetTextExtentPoint32W(dc, part.data(), static_cast<int>(part.size()), &size);
        return static_cast<int>(size.cx);
    });
}

std::wstring CListCtrlEx::ShownCellText(int row, int column) const {
    const ListFontDc dc(m_hWnd);
    return FittedCellText(dc.Get(), row, column);
}

void CListCtrlEx::DrawCell(const NMLVCUSTOMDRAW& draw) const {
    const int row = static_cast<int>(draw.nmcd.dwItemSpec);
    const int column = draw.iSubItem;
    RECT cell{};
    // For column 0, LVIR_BOUNDS means the whole row, and filling it would wipe out the other
    // cells; LVIR_LABEL stays within the first.
    if (!ListView_GetSubItemRect(m_hWnd, row, column, column == 0 ? LVIR_LABEL : LVIR_BOUNDS, &cell)) return;
    const RowDrawColours colours = DrawColours(row);
    const HDC dc = draw.nmcd.hdc;
    ::SetBkColor(dc, colours.background);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &cell, nullptr, 0, nullptr);
    ::SetTextColor(dc, colours.text);
    ::SetBkMode(dc, TRANSPARENT);
    const std::wstring text = FittedCellText(dc, row, column);
    RECT room = cell;
    room.left += kCellPadding;
    room.right -= kCellPadding;
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &room,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace qamo
