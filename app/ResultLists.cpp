/*
 * Sets up the plain and the coloured list with the same columns and fills both with the same rows.
 * InitPlainList and InitColourList have to run before AppendResultRows, because the cells are
 * addressed by the column numbers they create. A fill opens a BatchFill, then AddResultRow writes
 * each record into both lists under one row number. That number is taken from the coloured list
 * alone, so both lists must be equally long when a fill starts.
 */
#include "app/ResultLists.h"

#include "widgets/CListCtrlEx.h"
#include "widgets/ReportListView.h"

#include <stdexcept>

namespace qamo {

namespace {

// Both lists build their columns from this one definition, so a column number means the same in
// each.
LvColumn ResultColumnDefinition(std::size_t index) {
    const ResultColumn& column = kResultColumns[index];
    LvColumn definition;
    definition.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    definition.fmt = LVCFMT_LEFT;
    definition.cx = column.width;
    definition.text = QString::fromUtf8(column.header);
    definition.subItem = int(index);
    return definition;
}

// Turns the redraw of both lists off for a fill and on again afterwards,
// also when the fill stops early.
class BatchFill {
public:
    // `rows` is the total after the fill, not the number of rows to be added.
    BatchFill(ReportListView& plainList, CListCtrlEx& colourList, int rows);
    ~BatchFill();
    BatchFill(const BatchFill&) = delete;
    BatchFill& operator=(const BatchFill&) = delete;

private:
    ReportListView& m_plainList;
    CListCtrlEx& m_colourList;
};

BatchFill::BatchFill(ReportListView& plainList, CListCtrlEx& colourList, int rows)
    : m_plainList(plainList), m_colourList(colourList) {
    for (ReportListView* list : {&m_plainList, static_cast<ReportListView*>(&m_colourList)}) {
        list->SetItemCount(rows);
        list->SetRedraw(false);
    }
}

BatchFill::~BatchFill() {
    m_plainList.SetRedraw(true);
    m_colourList.SetRedraw(true);
}

// The same short texts in every row share one string.
QString ShortText(const std::string& text) {
    // Copies of a QString share their data until one is changed, so returning these two allocates
    // nothing.
    static const QString zero = QStringLiteral("0");
    static const QString one = QStringLiteral("1");
    if (text == "0") return zero;
    if (text == "1") return one;
    return QString::fromStdString(text);
}

// One row of both lists at `row`: the plain list first, then the coloured
// one, cell by cell, then its colour.
void AddResultRow(ReportListView& plainList, CListCtrlEx& colourList, const ResultRow& source, int row) {
    const QString p = ShortText(source.cells[0]);
    LvItem plainRow;
    plainRow.mask = LVIF_TEXT;
    plainRow.iItem = row;
    plainRow.text = p;
    // Each list must report exactly the expected index. A different one would send the cell texts
    // below to another record's row, so the fill stops here.
    if (plainList.InsertItem(plainRow) != row || AppendColourRow(colourList, p) != row)
        throw std::runtime_error("Zeile nicht eingefügt");

    auto setCell = [&](int column, const QString& text) {
        plainList.SetItemText(row, column, text);
        colourList.SetItemText(row, column, text);
    };
    for (int column = 1; column < int(kResultColumnCount); ++column) {
        const std::string& cell = source.cells[std::size_t(column)];
        // An empty cell is not written, so column 1 of the coloured list then keeps the "0" that
        // AppendColourRow put there.
        if (!cell.empty()) setCell(column, ShortText(cell));
    }
    // A cell too narrow for its text ends in "…"; the tooltip holds all of it.
    for (int column = 0; column < int(kResultColumnCount); ++column) {
        const std::string& tip = source.toolTips[std::size_t(column)];
        if (tip.empty()) continue;
        const QString toolTip = QString::fromStdString(tip);
        plainList.SetItemToolTip(row, column, toolTip);
        colourList.SetItemToolTip(row, column, toolTip);
    }
    // The row is not shown yet, so this costs no repaint.
    SetColourRowBackground(colourList, row, source.background);
}

}  // namespace

void InitPlainList(ReportListView& list) {
    // Column 0 is deleted until none is left, since the others move up; a repeated call therefore
    // does not add a second set.
    list.DeleteAllItems();
    while (list.GetHeaderItemCount() > 0) list.DeleteColumn(0);
    for (std::size_t i = 0; i < kResultColumns.size(); ++i)
        list.InsertColumn(int(i), ResultColumnDefinition(i));
}

void InitColourList(CListCtrlEx& list) {
    list.m_rowLines = 1;
    // The unit is a tenth of a point: 100 gives 10 points.
    list.m_fontPointSize = 100;
    list.SetFontName(QStringLiteral("Arial"));
    // Cleared first, so a repeated call does not double the columns; Rebuild comes last, when font
    // and columns are set.
    list.m_columns.clear();
    for (std::size_t i = 0; i < kResultColumns.size(); ++i)
        list.m_columns.push_back(ResultColumnDefinition(i));
    list.Rebuild();
}

int AppendColourRow(CListCtrlEx& list, const QString& text) {
    LvItem item;
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = list.GetItemCount();
    item.iSubItem = 0;
    item.text = text;
    item.lParam = 0;
    const int row = list.InsertItem(item);
    if (row < 0) return -1;
    static const QString zero = QStringLiteral("0");
    for (int column = 1; column < int(kResultColumns.size()); ++column) {
        LvItem cell;
        cell.mask = LVIF_TEXT;
        cell.iItem = row;
        cell.iSubItem = column;
        if (column == 1) cell.text = zero;
        list.SetItem(cell);
    }
    return row;
}

void SetColourRowBackground(CListCtrlEx& list, int row, Colorref colour) {
    // The flag is added to the row's present format, so bits already set stay.
    list.SetItemFormat(row, list.GetItemFormat(row) | ILSF_BKCOLOR);
    list.SetItemBkColor(row, colour);
}

void AppendResultRows(ReportListView& plainList, CListCtrlEx& colourList,
                      const std::vector<ResultRow>& rows) {
    // With 3 rows present and 2 new ones, the batch is announced as 5 and the new rows become 3
    // and 4.
    int row = colourList.GetItemCount();
    BatchFill batch(plainList, colourList, row + int(rows.size()));
    for (const ResultRow& source : rows) AddResultRow(plainList, colourList, source, row++);
}

}  // namespace qamo
