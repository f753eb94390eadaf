// How CListCtrlEx paints its rows from their records and answers clicks, keys
// and focus changes so that the marked row is repainted at once.
#include "widgets/CListCtrlEx.h"

#include "widgets/ColorrefQt.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <cstdlib>

namespace qamo {

namespace {

bool HasBackground(const iLS_item* record) { return record && (record->format & ILSF_BKCOLOR); }

// Cell texts start at the top of the cell; a column without a definition is
// drawn left-aligned.
Qt::Alignment CellAlignment(const std::vector<LvColumn>& columns, int column) {
    const bool defined = column >= 0 && std::size_t(column) < columns.size();
    return (defined ? ColumnAlignment(columns[std::size_t(column)].fmt) : Qt::AlignLeft) | Qt::AlignTop;
}

}  // namespace

Colorref CListCtrlEx::RowBackground(int row) const {
    const iLS_item* record = GetCellRecord(row, 0);
    if (HasBackground(record)) return record->color;
    if (HasBackground(record->rowStyle.get())) return record->rowStyle->color;
    const iLS_item* column0 = GetColumnRecord(0);
    if (HasBackground(column0)) return column0->color;
    return FromQColor(palette().color(QPalette::Base));
}

Colorref CListCtrlEx::RowSelectionColour(int row) const {
    const iLS_item* record = GetCellRecord(row, 0);
    if (HasBackground(record->selStyle.get())) return record->selStyle->color;
    if (record->rowStyle && HasBackground(record->rowStyle->selStyle.get())) return record->rowStyle->selStyle->color;
    const iLS_item* column0 = GetColumnRecord(0);
    if (column0 && HasBackground(column0->selStyle.get())) return column0->selStyle->color;
    return FromQColor(palette().color(QPalette::Highlight));
}

Colorref CListCtrlEx::CellTextColour(int row) const {
    const bool selected = GetItemState(row, LVIS_SELECTED) != 0;
    // Without the focus a selected row keeps black text (no "show selection always").
    if (selected && (GetExtendedStyle() & LVS_EX_FULLROWSELECT) && hasFocus()) return m_highlightTextColor;
    return MakeRgb(0, 0, 0);
}

bool CListCtrlEx::PaintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) {
    // While rows are being deleted the records are not to be trusted.
    if (m_deleteEvent->IsSet()) return false;
    try {
        const int row = index.row();
        const int column = index.column();
        const QRect cell = option.rect;
        if (!cell.isValid()) return true;

        const Colorref fill = GetSelectionMark() == row ? RowSelectionColour(row) : RowBackground(row);
        if (GetSelectionMark() != m_lastSelMark) m_lastSelMark = GetSelectionMark();
        (void)GetColumnRecord(column);  // special cell formats would come from here
        const QString text = GetItemText(row, column).replace(QLatin1String("\r\n"), QLatin1String("\n"));
        const QFont cellFont = CellFont(rowHeight(row));

        painter->save();
        painter->fillRect(cell, ToQColor(fill));
        painter->setFont(cellFont);
        painter->setPen(ToQColor(CellTextColour(row)));
        painter->drawText(cell.adjusted(4, 0, -4, 0), int(CellAlignment(m_columns, column)), text);
        painter->restore();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QFont CListCtrlEx::CellFont(int cellHeight) const {
    const int lines = std::max(1, int(m_rowLines));
    QFont cellFont = font();
    int height = QFontInfo(cellFont).pixelSize() / lines;
    const QString sample = lines == 1 ? QStringLiteral(" ") : QString(lines - 1, QLatin1Char('\n'));
    for (;;) {
        cellFont.setPixelSize(std::max(1, std::abs(height)));
        const int measured = QFontMetrics(cellFont).boundingRect(QRect(), Qt::AlignLeft | Qt::AlignTop, sample).height();
        if (measured <= cellHeight || std::abs(height) <= 1) return cellFont;
        height -= height > 0 ? 1 : -1;
    }
}

void CListCtrlEx::mousePressEvent(QMouseEvent* event) {
    // The right button does nothing at all in this list.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    ReportListView::mousePressEvent(event);
}

void CListCtrlEx::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    ReportListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    try {
        OnClick(event->position().toPoint());
    } catch (const std::exception&) {
        // A click never ends the program; the list keeps what the platform did.
    }
}

void CListCtrlEx::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    ReportListView::mouseDoubleClickEvent(event);
}

void CListCtrlEx::OnClick(QPoint position) {
    SaveColumnWidths();
    // The hit test runs over the visible rows across the whole client width,
    // so a click right of the last column still finds its row.
    const int first = GetTopIndex();
    const int last = std::min(first + GetCountPerPage(), GetItemCount());
    int hit = -1;
    for (int row = first; row <= last && hit < 0; ++row) {
        const auto bounds = GetItemRect(row);
        if (!bounds) continue;
        const QRect fullWidth(bounds->left(), bounds->top(), viewport()->width() - bounds->left(), bounds->height());
        if (fullWidth.contains(position)) hit = row;
    }
    if (hit < 0) return;
    if (hit != m_lastSelMark) {
        SetItemState(hit, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        SetSelectionMark(hit);
    }
    viewport()->update();
    Update(m_lastSelMark);
    Update(hit);
}

void CListCtrlEx::keyPressEvent(QKeyEvent* event) {
    ReportListView::keyPressEvent(event);
    // Old and new mark rows both need their fill redrawn.
    Update(m_lastSelMark);
    Update(GetSelectionMark());
}

void CListCtrlEx::focusInEvent(QFocusEvent* event) {
    ReportListView::focusInEvent(event);
    viewport()->update();
}

void CListCtrlEx::focusOutEvent(QFocusEvent* event) {
    ReportListView::focusOutEvent(event);
    viewport()->update();
}

}  // namespace qamo
