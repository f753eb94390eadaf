// Item and column descriptions of the report list (the shape of the Windows
// LVITEM / LVCOLUMN records), their mask and style bits, the column alignment
// they imply, and the errors the list control raises. Used by ReportListView,
// CListCtrlEx and their callers.
#pragma once

#include <QString>
#include <QtCore/qnamespace.h>

#include <cstdint>
#include <new>
#include <stdexcept>

namespace qamo {

// Mask bits of LvItem.
inline constexpr unsigned LVIF_TEXT = 0x0001;
inline constexpr unsigned LVIF_IMAGE = 0x0002;
inline constexpr unsigned LVIF_PARAM = 0x0004;
inline constexpr unsigned LVIF_STATE = 0x0008;

// Item states (LvItem.state, SetItemState).
inline constexpr unsigned LVIS_FOCUSED = 0x0001;
inline constexpr unsigned LVIS_SELECTED = 0x0002;

// Mask bits of LvColumn.
inline constexpr unsigned LVCF_FMT = 0x0001;
inline constexpr unsigned LVCF_WIDTH = 0x0002;
inline constexpr unsigned LVCF_TEXT = 0x0004;
inline constexpr unsigned LVCF_SUBITEM = 0x0008;

// Column alignment (LvColumn.fmt).
inline constexpr int LVCFMT_LEFT = 0x0000;
inline constexpr int LVCFMT_RIGHT = 0x0001;
inline constexpr int LVCFMT_CENTER = 0x0002;

// Extended list styles.
inline constexpr unsigned LVS_EX_GRIDLINES = 0x0001;
inline constexpr unsigned LVS_EX_FULLROWSELECT = 0x0020;

// A row or cell as the caller describes it.
struct LvItem {
    unsigned mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    unsigned state = 0;
    unsigned stateMask = 0;
    QString text;
    std::intptr_t lParam = 0;
};

// A column definition; the list keeps its own copies in CListCtrlEx::m_columns.
struct LvColumn {
    unsigned mask = 0;
    int fmt = LVCFMT_LEFT;
    int cx = 0;
    QString text;
    int subItem = 0;
};

// Horizontal placement of a column's cell texts from its fmt bits; centre
// wins over right. Callers add the vertical placement they draw with.
inline Qt::Alignment ColumnAlignment(int fmt) {
    if (fmt & LVCFMT_CENTER) return Qt::AlignHCenter;
    if (fmt & LVCFMT_RIGHT) return Qt::AlignRight;
    return Qt::AlignLeft;
}

// A column or record index outside its table, or a table that must not be empty.
class ListInvalidArgument : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// A row or cell record could not be allocated.
class ListOutOfMemory : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "list record allocation failed"; }
};

}  // namespace qamo
