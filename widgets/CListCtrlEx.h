// The result list: a report list whose every row carries an iLS_item record
// (item data, format bits, background colour). It keeps its own column
// definitions and font settings and re-creates columns and font from them in
// Rebuild. The model (ReportListModel) owns the rows with their records and
// answers the row colours; the cell delegate (ListCellDelegate) paints each
// cell from what the model answers. This class is the thin layer of list
// operations over them that the window calls. A process-wide named event
// switches the own drawing off while rows are deleted.
//
// Record look-ups that get an index outside their table throw
// ListInvalidArgument, a failed record allocation throws ListOutOfMemory;
// mouse handling catches both and leaves the list as the platform left it.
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

namespace qamo {

class ListCellDelegate;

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

    // The record of a row, null for no such row.
    iLS_item* GetRowRecord(int row) const;
    // The record of cell (row, column): the row record for column 0, else its
    // cell record column-1. Throws ListInvalidArgument outside the tables.
    iLS_item* GetCellRecord(int row, int column) const;
    // The column-level record of a column (normally empty).
    iLS_item* GetColumnRecord(int column) const;
    // The row's fill when it is not the mark: its own colour, else the
    // window colour of the palette.
    Colorref RowBackground(int row) const;

    std::int32_t m_rowLines = 2;
    std::int32_t m_lastSelMark = -1;
    std::optional<QFont> m_font;
    std::int32_t m_fontPointSize = 200;
    QString m_fontName = QStringLiteral("Arial");
    std::vector<LvColumn> m_columns;
    Colorref m_highlightTextColor = 0;
    // The column-level records; the model keeps them with the rows.
    std::vector<std::unique_ptr<iLS_item>>& m_columnItems;
    std::shared_ptr<NamedEvent> m_deleteEvent;

protected:
    void paintEvent(QPaintEvent* event) override;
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
    // The cell font: the list font scaled down until m_rowLines lines fit a
    // row. Made again only when the font, the row height or m_rowLines change.
    const QFont& CellFont();

    ListCellDelegate* m_delegate;
    struct CellFontKey {
        QFont font;
        int rowHeight = -1;
        int lines = 0;
        bool operator==(const CellFontKey&) const = default;
    };
    std::optional<CellFontKey> m_cellFontKey;
    QFont m_cellFont;
};

}  // namespace qamo
