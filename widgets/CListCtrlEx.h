// The result list: a report list whose every row carries an iLS_item record
// (item data, format bits, background colour) and that paints its rows itself
// from those records. It keeps its own column definitions and font settings
// and re-creates columns and font from them in Rebuild. A process-wide named
// event switches the own drawing off while rows are deleted.
//
// Record look-ups that get an index outside their table throw
// ListInvalidArgument, a failed record allocation throws ListOutOfMemory;
// painting and mouse handling catch both and fall back to plain drawing.
#pragma once

#include "platform/NamedEvent.h"
#include "scan/Palette.h"
#include "widgets/ReportListView.h"
#include "widgets/iLS_item.h"

#include <QFont>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QStyleOptionViewItem;

namespace qamo {

inline constexpr char kListDeleteEventName[] = "CListCtrlEx-DeleteEvent";

class CListCtrlEx : public ReportListView {
    Q_OBJECT
public:
    explicit CListCtrlEx(QWidget* parent = nullptr);
    ~CListCtrlEx() override;

    void SetFontName(const QString& name) { m_fontName = name; }
    // Applies font and column definitions: all rows and columns are removed,
    // grid lines and full-row selection switched on, m_columns inserted.
    void Rebuild();

    int InsertItem(const LvItem& item);
    bool SetItem(const LvItem& item);
    std::uint32_t GetItemFormat(int row) const;
    void SetItemFormat(int row, std::uint32_t format);
    void SetItemBkColor(int row, Colorref color);
    // Frees every row record (with the delete event set), then removes the rows.
    bool DeleteAllItems();
    int InsertColumn(int index, const LvColumn& column);
    void RemoveFirstColumn();
    // Copies the current column widths into m_columns.
    void SaveColumnWidths();

    // The record of a row (its item data), null for no such row.
    iLS_item* GetRowRecord(int row) const;
    // The record of cell (row, column): the row record for column 0, else its
    // cell record column-1. Throws ListInvalidArgument outside the tables.
    iLS_item* GetCellRecord(int row, int column) const;
    // The column-level record of a column (normally empty).
    iLS_item* GetColumnRecord(int column) const;
    // The row's background when not selected, and its fill when it is the mark.
    Colorref RowBackground(int row) const;
    Colorref RowSelectionColour(int row) const;
    // Text colour of a row's cells by selection and focus.
    Colorref CellTextColour(int row) const;

    // Paints one cell from the records; false leaves the cell to the plain
    // drawing (delete event set, or a record look-up failed).
    bool PaintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index);

    std::int32_t m_rowLines = 2;
    std::int32_t m_lastSelMark = -1;
    std::optional<QFont> m_font;
    std::int32_t m_fontPointSize = 200;
    QString m_fontName = QStringLiteral("Arial");
    std::vector<LvColumn> m_columns;
    Colorref m_highlightTextColor = 0;
    std::vector<std::unique_ptr<iLS_item>> m_columnItems;
    std::shared_ptr<NamedEvent> m_deleteEvent;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    iLS_item& RowRecordOrThrow(int row) const;
    void CheckColumnSlot(int column) const;
    void OnClick(QPoint position);
    // The cell font: the list font scaled down until m_rowLines lines fit.
    QFont CellFont(int cellHeight) const;
};

}  // namespace qamo
