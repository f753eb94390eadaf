// A report-style list view with the operations of the platform's list control:
// items and sub-items addressed by LvItem, columns by LvColumn, a selection
// mark, item states, item and sub-item rectangles, extended styles, and the
// bulk fill (SetItemCount, SetRedraw). It serves as the plain result list and
// as the base of CListCtrlEx. Rows have one fixed height. Rectangles are in
// viewport coordinates (the area below the header).
#pragma once

#include "widgets/ListTypes.h"
#include "widgets/ReportListModel.h"

#include <QRect>
#include <QTableView>

#include <memory>
#include <optional>

namespace qamo {

class ReportListView : public QTableView {
    Q_OBJECT
public:
    explicit ReportListView(QWidget* parent = nullptr);

    // Rows. InsertItem returns the new row's index or -1.
    int InsertItem(const LvItem& item);
    bool SetItem(const LvItem& item);
    bool GetItem(LvItem& item) const;  // fills text / lParam / state by item.mask
    bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    bool DeleteAllItems();
    // Every row, also those added while the redraw is off.
    int GetItemCount() const;

    // Bulk fill: SetItemCount makes room for that many rows; with the redraw
    // off, rows appended at the end exist at once (texts, states of the
    // records) but are laid out and painted only when the redraw is turned
    // on again, all together. Rows not yet shown have neither a rectangle
    // nor a selection state.
    void SetItemCount(int rows);
    void SetRedraw(bool redraw);

    // Columns. InsertColumn returns the new column's index or -1.
    int InsertColumn(int index, const LvColumn& column);
    bool DeleteColumn(int index);
    int GetHeaderItemCount() const;
    int GetColumnWidth(int column) const;
    bool SetColumnWidth(int column, int width);

    // Selection: the mark is one row (-1 = none), the selected state may be on many.
    int GetSelectionMark() const { return m_selectionMark; }
    int SetSelectionMark(int row);  // returns the previous mark
    unsigned GetItemState(int row, unsigned mask) const;
    bool SetItemState(int row, unsigned state, unsigned mask);

    unsigned GetExtendedStyle() const { return m_extendedStyle; }
    void SetExtendedStyle(unsigned style);

    // Geometry: the row across all columns, one cell, the first visible row and
    // how many rows fit fully.
    std::optional<QRect> GetItemRect(int row) const;
    std::optional<QRect> GetSubItemRect(int row, int column) const;
    int GetTopIndex() const;
    int GetCountPerPage() const;
    // Redraws one row across the client width.
    void Update(int row);

protected:
    ReportListModel& Model() { return *m_model; }
    const ReportListModel& Model() const { return *m_model; }
    // InsertItem for a row that carries a record (CListCtrlEx).
    int InsertItemWithRecord(const LvItem& item, std::unique_ptr<iLS_item> record);

    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool IsRow(int row) const { return m_model->IsRow(row); }
    bool IsShownRow(int row) const { return m_model->IsShownRow(row); }
    void ApplyRowHeight();

    ReportListModel* m_model;
    int m_selectionMark = -1;
    bool m_userInput = false;  // a key or click is being handled
    unsigned m_extendedStyle = 0;
};

}  // namespace qamo
