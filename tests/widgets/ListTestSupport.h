// Helpers for the result-list tests: the result list set up and filled the
// way the window does it (app/ResultLists), ad-hoc column definitions for
// the generic list tests, and a drawing object that reports when a record
// frees it.
#pragma once

#include "app/ResultLists.h"
#include "widgets/CListCtrlEx.h"

#include <QStringList>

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

// The result list's own set-up; other column widths, where given, make a
// smaller list show all five columns.
inline void SetUpResultColumns(CListCtrlEx& list, const std::vector<int>& widths = {}) {
    InitColourList(list);
    if (widths.empty()) return;
    for (std::size_t i = 0; i < widths.size() && i < list.m_columns.size(); ++i)
        list.m_columns[i].cx = widths[i];
    list.Rebuild();
}

// Appends a row the way the window does, then sets the given cell texts.
inline int AppendRow(CListCtrlEx& list, const QStringList& texts) {
    const int row = AppendColourRow(list, texts.value(0));
    for (int c = 1; c < texts.size(); ++c) list.SetItemText(row, c, texts.value(c));
    return row;
}

inline void ColourRow(CListCtrlEx& list, int row, Colorref colour) {
    SetColourRowBackground(list, row, colour);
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
