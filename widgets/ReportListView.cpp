/*
 * Backs a table view with its own row model and offers list-control style calls on top of it.
 * Texts, tool tips and item data are stored in the model, while selection and focus live in Qt's
 * selection model and column widths in the header. Calls that need geometry or selection accept
 * only rows already shown; text and data calls also reach rows held back while the redraw is off.
 * The selection mark is separate state, moved by user input, by explicit calls and by row
 * insertions.
 */
#include "widgets/ReportListView.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <utility>

namespace qamo {

ReportListView::ReportListView(QWidget* parent) : QTableView(parent), m_model(new ReportListModel(this)) {
    // Must come before the connections below: setModel creates the selection model they attach to,
    // and a later setModel would replace it and lose the mark tracking.
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setMinimumSectionSize(0);
    ApplyRowHeight();

    // The mark follows the row that the user's keys and clicks make current;
    // the view's own moves (e.g. on gaining focus) and SetItemState leave it.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // The base handlers change the current row synchronously, so m_userInput is still
                // set when this runs for a key or click.
                if (m_userInput && current.isValid()) m_selectionMark = current.row();
            });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_selectionMark = -1; });
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                // Keeps the mark on the same row when rows go in at or above it: with mark 5,
                // inserting rows 2 to 3 gives 5 + 3 - 2 + 1 = 7. A mark of -1 is below any first
                // row and stays.
                if (m_selectionMark >= first) m_selectionMark += last - first + 1;
            });
}

int ReportListView::InsertItem(const LvItem& item) { return InsertItemWithRecord(item, nullptr); }

int ReportListView::InsertItemWithRecord(const LvItem& item, std::unique_ptr<iLS_item> record) {
    // Only whole rows can be inserted; sub-item texts are set afterwards through SetItem or
    // SetItemText.
    if (item.iSubItem != 0 || item.iItem < 0) return -1;
    const QString text = (item.mask & LVIF_TEXT) ? item.text : QString();
    const std::intptr_t itemData = (item.mask & LVIF_PARAM) ? item.lParam : 0;
    const int row = m_model->InsertRow(item.iItem, text, itemData, std::move(record));
    // Uses the row the model returned, not the requested one. For a row held back by
    // SetRedraw(false) the state is dropped, and the insertion still succeeds.
    if (item.mask & LVIF_STATE) SetItemState(row, item.state, item.stateMask);
    return row;
}

bool ReportListView::SetItem(const LvItem& item) {
    if (!IsRow(item.iItem) || item.iSubItem < 0) return false;
    // Column 0 passes even when the header has no columns; the model then decides.
    if (item.iSubItem > 0 && item.iSubItem >= GetHeaderItemCount()) return false;
    // Text goes first, so a refused text leaves item data and state untouched.
    if ((item.mask & LVIF_TEXT) && !m_model->SetText(item.iItem, item.iSubItem, item.text)) return false;
    // Item data belongs to the row; a sub-item description does not carry it.
    if ((item.mask & LVIF_PARAM) && item.iSubItem == 0) m_model->SetItemData(item.iItem, item.lParam);
    if ((item.mask & LVIF_STATE) && item.iSubItem == 0) SetItemState(item.iItem, item.state, item.stateMask);
    return true;
}

bool ReportListView::GetItem(LvItem& item) const {
    if (!IsRow(item.iItem) || item.iSubItem < 0) return false;
    // Only fields named in the mask are written. Item data and state are those of the row,
    // whichever sub-item is asked for.
    if (item.mask & LVIF_TEXT) item.text = m_model->Text(item.iItem, item.iSubItem);
    if (item.mask & LVIF_PARAM) item.lParam = m_model->ItemData(item.iItem);
    if (item.mask & LVIF_STATE) item.state = GetItemState(item.iItem, item.stateMask);
    return true;
}

bool ReportListView::SetItemText(int row, int column, const QString& text) {
    if (column > 0 && column >= GetHeaderItemCount()) return false;
    return m_model->SetText(row, column, text);
}

QString ReportListView::GetItemText(int row, int column) const { return m_model->Text(row, column); }

bool ReportListView::SetItemToolTip(int row, int column, const QString& text) {
    if (column > 0 && column >= GetHeaderItemCount()) return false;
    return m_model->SetToolTip(row, column, text);
}

QString ReportListView::GetItemToolTip(int row, int column) const { return m_model->ToolTip(row, column); }

bool ReportListView::DeleteAllItems() {
    m_model->RemoveAllRows();
    m_selectionMark = -1;
    return true;
}

int ReportListView::GetItemCount() const { return m_model->StoredRows(); }

void ReportListView::SetItemCount(int rows) { m_model->Reserve(rows); }

void ReportListView::SetRedraw(bool redraw) {
    // Turning the redraw on releases the held rows first, so the repaint requested next covers
    // them.
    m_model->HoldBackAppends(!redraw);
    if (redraw) viewport()->update();
}

int ReportListView::InsertColumn(int index, const LvColumn& column) {
    if (index < 0) return -1;
    const int at = m_model->InsertColumn(index, column);
    // A column described without a width gets 50 pixels.
    horizontalHeader()->resizeSection(at, (column.mask & LVCF_WIDTH) ? column.cx : 50);
    return at;
}

bool ReportListView::DeleteColumn(int index) { return m_model->RemoveColumn(index); }

int ReportListView::GetHeaderItemCount() const { return horizontalHeader()->count(); }

int ReportListView::GetColumnWidth(int column) const {
    return column >= 0 && column < GetHeaderItemCount() ? columnWidth(column) : 0;
}

bool ReportListView::SetColumnWidth(int column, int width) {
    if (column < 0 || column >= GetHeaderItemCount()) return false;
    setColumnWidth(column, width);
    return true;
}

int ReportListView::SetSelectionMark(int row) {
    // The row is stored unchecked, and neither selection nor focus follows it.
    const int previous = m_selectionMark;
    m_selectionMark = row;
    return previous;
}

unsigned ReportListView::GetItemState(int row, unsigned mask) const {
    if (!IsShownRow(row)) return 0;
    unsigned state = 0;
    if (selectionModel()->isRowSelected(row, QModelIndex())) state |= LVIS_SELECTED;
    if (currentIndex().isValid() && currentIndex().row() == row) state |= LVIS_FOCUSED;
    return state & mask;
}

bool ReportListView::SetItemState(int row, unsigned state, unsigned mask) {
    if (!IsShownRow(row)) return false;
    const QModelIndex first = m_model->index(row, 0);
    // The mask picks which bits change and the state gives their new values: LVIS_SELECTED in the
    // mask with state 0 deselects the row, while a state bit outside the mask does nothing. Other
    // rows keep their selection.
    if (mask & LVIS_SELECTED) {
        const auto how =
            (state & LVIS_SELECTED) ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
        selectionModel()->select(first, how | QItemSelectionModel::Rows);
    }
    // Focus can be given but not taken away here; clearing LVIS_FOCUSED leaves the current row as
    // it is. NoUpdate keeps the move from altering the selection.
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
        selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    Update(row);
    return true;
}

void ReportListView::SetExtendedStyle(unsigned style) {
    m_extendedStyle = style;
    setShowGrid((style & LVS_EX_GRIDLINES) != 0);
    viewport()->update();
}

std::optional<QRect> ReportListView::GetItemRect(int row) const {
    if (!IsShownRow(row)) return std::nullopt;
    const int columns = GetHeaderItemCount();
    int width = 0;
    for (int c = 0; c < columns; ++c) width += columnWidth(c);
    // Starts at the column displayed first, which need not be logical column 0. Scrolled right by
    // 30 pixels, the left edge is -30.
    const int left = columns > 0 ? columnViewportPosition(horizontalHeader()->logicalIndex(0)) : 0;
    return QRect(left, rowViewportPosition(row), width, rowHeight(row));
}

std::optional<QRect> ReportListView::GetSubItemRect(int row, int column) const {
    if (!IsShownRow(row) || column < 0 || column >= GetHeaderItemCount()) return std::nullopt;
    return QRect(columnViewportPosition(column), rowViewportPosition(row), columnWidth(column),
                 rowHeight(row));
}

int ReportListView::GetTopIndex() const {
    // rowAt gives -1 when no row lies at the top edge, as in an empty list; callers get 0 then.
    const int top = rowAt(0);
    return top < 0 ? 0 : top;
}

int ReportListView::GetCountPerPage() const {
    const int height = verticalHeader()->defaultSectionSize();
    // Integer division drops a partly visible row: a viewport of 205 pixels with 20-pixel rows
    // gives 10. This relies on all rows sharing the default height.
    return height > 0 ? viewport()->height() / height : 0;
}

void ReportListView::Update(int row) {
    if (!IsShownRow(row)) return;
    // Spans the full viewport width, so the area right of the last column is repainted too.
    viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)));
}

void ReportListView::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    // A new font gives new row heights, as the platform lays the list out again.
    if (event->type() == QEvent::FontChange) ApplyRowHeight();
}

void ReportListView::mousePressEvent(QMouseEvent* event) {
    // A plain press on no row clears the selection, as the platform's list does.
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier &&
        !indexAt(event->position().toPoint()).isValid())
        clearSelection();
    // Saves the previous value instead of assuming false, so a nested event handler does not end
    // the outer one's user-input phase early.
    const bool outer = std::exchange(m_userInput, true);
    QTableView::mousePressEvent(event);
    m_userInput = outer;
}

void ReportListView::keyPressEvent(QKeyEvent* event) {
    const bool outer = std::exchange(m_userInput, true);
    QTableView::keyPressEvent(event);
    m_userInput = outer;
}

void ReportListView::ApplyRowHeight() {
    // Text height plus a little air and room for a grid line.
    verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 4);
}

}  // namespace qamo
