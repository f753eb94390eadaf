// Rows, columns and records of CListCtrlEx; what the painting needs and the
// mouse and key handling are in CListCtrlExDraw.cpp.
#include "widgets/CListCtrlEx.h"

#include "widgets/ColorrefQt.h"
#include "widgets/ListCellDelegate.h"

#include <QPalette>

#include <algorithm>

namespace qamo {

CListCtrlEx::CListCtrlEx(QWidget* parent)
    : ReportListView(parent),
      m_highlightTextColor(FromQColor(palette().color(QPalette::HighlightedText))),
      m_columnItems(Model().ColumnRecords()),
      m_deleteEvent(NamedEvent::Open(kListDeleteEventName, true)),
      m_delegate(new ListCellDelegate(m_deleteEvent, this)) {
    setItemDelegate(m_delegate);
}

CListCtrlEx::~CListCtrlEx() {
    DeleteAllItems();
    m_columnItems.clear();
}

void CListCtrlEx::Rebuild() {
    QFont listFont(m_fontName);
    listFont.setPointSizeF(m_fontPointSize / 10.0);
    m_font = listFont;
    setFont(*m_font);  // the rows are laid out again for the new font
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    DeleteAllItems();
    while (GetHeaderItemCount() != 0) RemoveFirstColumn();
    for (std::size_t i = 0; i < m_columns.size(); ++i) InsertColumn(int(i), m_columns[i]);
}

int CListCtrlEx::InsertItem(const LvItem& item) {
    std::unique_ptr<iLS_item> record = NewListRecord();
    if (item.mask & LVIF_PARAM) {
        record->userData = item.lParam;
        record->hasUserData = true;
    }
    // One cell record for every further column; the row's item data is its record.
    record->subItems.resize(std::size_t(std::max(GetHeaderItemCount() - 1, 0)));
    LvItem copy = item;
    copy.mask &= ~LVIF_PARAM;
    copy.lParam = 0;
    return InsertItemWithRecord(copy, std::move(record));
}

bool CListCtrlEx::SetItem(const LvItem& item) {
    if (!(item.mask & LVIF_PARAM)) return ReportListView::SetItem(item);
    // Item data always lands on the row record, also for a sub-item.
    if (iLS_item* record = GetRowRecord(item.iItem)) {
        record->userData = item.lParam;
        record->hasUserData = true;
    }
    LvItem copy = item;
    copy.mask &= ~LVIF_PARAM;
    copy.lParam = 0;
    return ReportListView::SetItem(copy);
}

std::uint32_t CListCtrlEx::GetItemFormat(int row) const {
    CheckColumnSlot(0);
    return RowRecordOrThrow(row).format;
}

void CListCtrlEx::SetItemFormat(int row, std::uint32_t format) {
    iLS_item& record = RowRecordOrThrow(row);
    record.format = format;
    record.styled = (format & ILSF_STYLE_MASK) != 0;
    record.ReleaseCachedObjects();
    Model().RecordChanged(row);
}

void CListCtrlEx::SetItemBkColor(int row, Colorref color) {
    RowRecordOrThrow(row).color = color;
    Model().RecordChanged(row);
}

bool CListCtrlEx::DeleteAllItems() {
    const int rows = GetItemCount();
    m_deleteEvent->Set();
    for (int row = 0; row < rows; ++row) Model().FreeRecord(row);
    m_deleteEvent->Reset();
    return ReportListView::DeleteAllItems();
}

int CListCtrlEx::InsertColumn(int index, const LvColumn& column) {
    const int at = ReportListView::InsertColumn(index, column);
    if (at == -1) return -1;
    // One slot per column plus one: resize to the column count, then insert.
    m_columnItems.resize(std::size_t(GetHeaderItemCount()));
    m_columnItems.insert(m_columnItems.begin() + at, nullptr);
    const std::size_t cellAt = std::size_t(std::max(at - 1, 0));
    for (int row = 0; row < GetItemCount(); ++row) {
        CellRecords& cells = RowRecordOrThrow(row).subItems;
        if (cells.size() < cellAt) cells.resize(cellAt);
        cells.insert(cellAt);
    }
    return at;
}

void CListCtrlEx::RemoveFirstColumn() {
    if (m_columnItems.empty()) throw ListInvalidArgument("RemoveFirstColumn: no column slots");
    m_columnItems.erase(m_columnItems.begin());
    for (int row = 0; row < GetItemCount(); ++row) {
        if (GetHeaderItemCount() <= 1) {
            DeleteAllItems();
            DeleteColumn(0);
            return;
        }
        CellRecords& cells = RowRecordOrThrow(row).subItems;
        if (cells.empty()) throw ListInvalidArgument("RemoveFirstColumn: row without cell records");
        cells.erase(0);
    }
    DeleteColumn(0);
}

void CListCtrlEx::SaveColumnWidths() {
    for (std::size_t i = 0; i < m_columns.size(); ++i) m_columns[i].cx = GetColumnWidth(int(i));
}

iLS_item* CListCtrlEx::GetRowRecord(int row) const { return Model().Record(row); }

iLS_item* CListCtrlEx::GetCellRecord(int row, int column) const {
    CheckColumnSlot(column);
    iLS_item& record = RowRecordOrThrow(row);
    if (column == 0) return &record;
    if (std::size_t(column - 1) >= record.subItems.size())
        throw ListInvalidArgument("cell record index out of range");
    return record.subItems[std::size_t(column - 1)].get();
}

iLS_item* CListCtrlEx::GetColumnRecord(int column) const {
    CheckColumnSlot(column);
    return m_columnItems[std::size_t(column)].get();
}

iLS_item& CListCtrlEx::RowRecordOrThrow(int row) const {
    iLS_item* record = GetRowRecord(row);
    if (!record) throw ListInvalidArgument("no record for this row");
    return *record;
}

void CListCtrlEx::CheckColumnSlot(int column) const {
    if (column < 0 || std::size_t(column) >= m_columnItems.size())
        throw ListInvalidArgument("column index outside the column records");
}

}  // namespace qamo
