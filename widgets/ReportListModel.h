// The rows and columns of a report list: a text per cell, the caller's item
// data per row, the column definitions, and, for CListCtrlEx, the iLS_item
// record of every row and the column-level records. The model owns all of
// them. It answers the views with the texts (Qt::DisplayRole), the row colour
// a record gives (Qt::BackgroundRole), a text colour that stays readable on it
// (Qt::ForegroundRole), the fill of the marked row (SelectionFillRole) and a
// cell's tooltip (Qt::ToolTipRole; the result list's MAC vendor).
//
// Rows appended while appends are held back are stored at once but announced
// to the views only when holding ends, all in one insertion: a list filled row
// by row is laid out and painted once.
#pragma once

#include "platform/BulkMemory.h"
#include "widgets/ListTypes.h"
#include "widgets/iLS_item.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qamo {

// The fill of the marked row when a record's selection style gives one; no
// answer means the palette's highlight.
inline constexpr int SelectionFillRole = Qt::UserRole + 1;

class ReportListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ReportListModel(QObject* parent = nullptr);
    ~ReportListModel() override;

    // Qt's view of the model: only the rows announced so far.
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Every stored row, announced or still held back.
    int StoredRows() const { return int(m_rows.size()); }
    bool IsRow(int row) const { return row >= 0 && row < StoredRows(); }
    bool IsShownRow(int row) const { return row >= 0 && row < m_shownRows; }

    // While true, rows appended at the end wait for the views; turning it off
    // announces them in one insertion.
    void HoldBackAppends(bool hold);
    // Room for this many rows, so that a long fill never moves its rows.
    void Reserve(int rows);

    // Inserts a row at index (clamped to 0..StoredRows()) and returns where it went.
    int InsertRow(int index, const QString& text, std::intptr_t itemData, std::unique_ptr<iLS_item> record);
    void RemoveAllRows();
    bool SetText(int row, int column, const QString& text);
    QString Text(int row, int column) const;
    // The tooltip of a cell; empty shows none.
    bool SetToolTip(int row, int column, const QString& text);
    QString ToolTip(int row, int column) const;
    // The row's item data as the caller sees it: for a row with a record, the
    // record's address; else what the caller stored.
    std::intptr_t ItemData(int row) const;
    void SetItemData(int row, std::intptr_t itemData);

    // The row's record (null for none), and the end of it: the record is
    // freed while the row stays.
    iLS_item* Record(int row) const;
    void FreeRecord(int row);
    // A record's colours changed: the views repaint the row.
    void RecordChanged(int row);
    // One slot per column plus one, each null or a column-level record.
    std::vector<std::unique_ptr<iLS_item>>& ColumnRecords() { return m_columnRecords; }
    const std::vector<std::unique_ptr<iLS_item>>& ColumnRecords() const { return m_columnRecords; }

    // The row's own background and the marked row's fill, as the records give
    // them (first match wins: the row record, its row style, the column-0
    // record); none means the palette's colour.
    std::optional<Colorref> RowFill(int row) const;
    std::optional<Colorref> SelectionFill(int row) const;

    // Inserts a column at index (clamped to 0..columnCount) and returns where it went.
    int InsertColumn(int index, const LvColumn& column);
    bool RemoveColumn(int index);
    const LvColumn& Column(int index) const { return m_columns.at(std::size_t(index)); }

private:
    struct Row {
        std::unique_ptr<iLS_item> record;
        std::intptr_t itemData = 0;
        // By column; null for the many rows without one, so a row stays small.
        std::unique_ptr<std::vector<QString>> toolTips;
    };
    // Texts sit in one array, TextColumns() per row; a list without columns
    // still keeps the text of column 0.
    std::size_t TextColumns() const { return m_columns.empty() ? 1 : m_columns.size(); }
    QString& TextAt(int row, int column) {
        return m_texts[std::size_t(row) * TextColumns() + std::size_t(column)];
    }
    void AnnouncePendingRows();

    std::vector<Row, BulkAllocator<Row>> m_rows;
    std::vector<QString, BulkAllocator<QString>> m_texts;
    std::vector<LvColumn> m_columns;
    std::vector<std::unique_ptr<iLS_item>> m_columnRecords;
    int m_shownRows = 0;
    bool m_holdBack = false;
};

}  // namespace qamo
