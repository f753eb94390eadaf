// What CListCtrlEx's cells need to paint themselves (the mark, the focus, the
// cell font, the column alignments), and how the list answers clicks, keys
// and focus changes so that the marked row is repainted at once.
#include "widgets/CListCtrlEx.h"
#include "widgets/ColorrefQt.h"
#include "widgets/ListCellDelegate.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cstdlib>

namespace qamo {

Colorref CListCtrlEx::RowBackground(int row) const {
    (void)GetCellRecord(row, 0);  // the same checks as every record look-up
    if (const auto fill = Model().RowFill(row)) return *fill;
    return FromQColor(palette().color(QPalette::Base));
}

void CListCtrlEx::paintEvent(QPaintEvent* event) {
    // The cells paint themselves (ListCellDelegate); they are told once per
    // pass what holds for all of them. m_lastSelMark follows the mark here,
    // as far as rows are drawn by the list's own drawing.
    if (!m_deleteEvent->IsSet() && GetItemCount() > 0 && GetSelectionMark() != m_lastSelMark)
        m_lastSelMark = GetSelectionMark();
    ListCellDelegate::PassState pass;
    pass.markRow = GetSelectionMark();
    pass.listHasFocus = hasFocus();
    pass.fullRowSelect = (GetExtendedStyle() & LVS_EX_FULLROWSELECT) != 0;
    pass.highlightText = ToQColor(m_highlightTextColor);
    pass.cellFont = CellFont();
    pass.alignments.reserve(m_columns.size());
    for (const LvColumn& column : m_columns) pass.alignments.push_back(ColumnAlignment(column.fmt));
    m_delegate->SetPassState(std::move(pass));
    ReportListView::paintEvent(event);
}

const QFont& CListCtrlEx::CellFont() {
    CellFontKey key{font(), verticalHeader()->defaultSectionSize(), std::max(1, int(m_rowLines))};
    if (m_cellFontKey == key) return m_cellFont;

    // Scale the font to a line's share of the row, then shrink it one unit at
    // a time until the lines fit the row or it cannot get smaller.
    QFont cellFont = key.font;
    int height = QFontInfo(cellFont).pixelSize() / key.lines;
    const QString sample = key.lines == 1 ? QStringLiteral(" ") : QString(key.lines - 1, QLatin1Char('\n'));
    for (;;) {
        cellFont.setPixelSize(std::max(1, std::abs(height)));
        const int measured =
            QFontMetrics(cellFont).boundingRect(QRect(), Qt::AlignLeft | Qt::AlignTop, sample).height();
        if (measured <= key.rowHeight || std::abs(height) <= 1) break;
        height -= height > 0 ? 1 : -1;
    }
    m_cellFont = cellFont;
    m_cellFontKey = std::move(key);
    return m_cellFont;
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
        const QRect fullWidth(bounds->left(), bounds->top(), viewport()->width() - bounds->left(),
                              bounds->height());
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
