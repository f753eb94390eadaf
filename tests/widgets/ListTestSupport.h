// Helpers for the result-list tests: the five result columns and a drawing
// object that reports when a record frees it.
#pragma once

#include "widgets/CListCtrlEx.h"

#include <functional>

namespace qamo::test {

inline LvColumn Column(const char* text, int width, int fmt = LVCFMT_LEFT) {
    LvColumn column;
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = fmt;
    column.cx = width;
    column.text = QString::fromUtf8(text);
    return column;
}

// The result list's own set-up: one line per row, Arial 10 pt, five columns.
inline void SetUpResultColumns(CListCtrlEx& list, const std::vector<int>& widths = {25, 25, 150, 150, 150}) {
    list.m_rowLines = 1;
    list.m_fontPointSize = 100;
    list.SetFontName(QStringLiteral("Arial"));
    const char* headers[] = {"P", "S", "IP", "MAC", "Name"};
    list.m_columns.clear();
    for (std::size_t i = 0; i < widths.size() && i < 5; ++i) {
        LvColumn column = Column(headers[i], widths[i]);
        column.subItem = int(i);
        list.m_columns.push_back(column);
    }
    list.Rebuild();
}

// Appends a row the way the result view does: text in column 0, the other
// cells created through SetItem.
inline int AppendRow(CListCtrlEx& list, const QStringList& texts) {
    LvItem item;
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = list.GetItemCount();
    item.text = texts.value(0);
    const int row = list.InsertItem(item);
    for (int c = 1; c < list.GetHeaderItemCount(); ++c) {
        LvItem cell;
        cell.mask = LVIF_TEXT | LVIF_PARAM;
        cell.iItem = row;
        cell.iSubItem = c;
        cell.text = texts.value(c);
        list.SetItem(cell);
    }
    return row;
}

inline void ColourRow(CListCtrlEx& list, int row, Colorref colour) {
    list.SetItemFormat(row, list.GetItemFormat(row) | ILSF_BKCOLOR);
    list.SetItemBkColor(row, colour);
}

// Calls back when destroyed, to see when and in what state a record is freed.
class FreeProbe : public CachedDrawing {
public:
    explicit FreeProbe(std::function<void()> onFree) : m_onFree(std::move(onFree)) {}
    ~FreeProbe() override { m_onFree(); }

private:
    std::function<void()> m_onFree;
};

}  // namespace qamo::test
