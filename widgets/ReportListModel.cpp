/*
 * Stores a table as parallel arrays, one entry per row and one flat run of texts with a fixed
 * number per row, and answers Qt's views from them. Rows can be stored before the views hear of
 * them: m_shownRows counts the announced ones, and the rows after it wait at the end until they
 * are announced. Changes to shown cells are signalled, changes to waiting rows are only stored.
 * Inserting or removing a column rebuilds the text array, since the number of texts per row
 * follows the column count.
 */
#include "widgets/ReportListModel.h"

#include "scan/OutsideText.h"
#include "widgets/ColorrefQt.h"

#include <algorithm>
#include <utility>

namespace qamo {

namespace {

// Takes null, so optional styles can be passed unchecked. The format bit decides, not the colour
// value: colour 0 with the bit set is a real black fill.
bool HasBackground(const iLS_item* record) { return record && (record->format & ILSF_BKCOLOR); }

// Dark text on light row colours, light text on dark ones.
QColor ReadableTextOn(Colorref fill) {
    // The weights add up to 1000, so luma stays within 0..255. Full red plus green gives 225 and
    // black text, pure blue gives 29 and white text.
    const unsigned luma = (299 * RedOf(fill) + 587 * GreenOf(fill) + 114 * BlueOf(fill)) / 1000;
    return luma >= 128 ? QColor(Qt::black) : QColor(Qt::white);
}

}  // namespace

ReportListModel::ReportListModel(QObject* parent) : QAbstractTableModel(parent) {}

ReportListModel::~ReportListModel() = default;

// A valid parent is a cell, and cells of a table have no children.
int ReportListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_shownRows; }

int ReportListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ReportListModel::data(const QModelIndex& index, int role) const {
    // Rows still held back answer nothing here, although Text() and Record() already reach them.
    if (!index.isValid() || !IsShownRow(index.row())) return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return Text(row, index.column());
    case Qt::TextAlignmentRole:
        if (index.column() < int(m_columns.size()))
            return int(ColumnAlignment(m_columns[std::size_t(index.column())].fmt) | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole:
        if (const auto fill = RowFill(row)) return ToQColor(*fill);
        return {};
    case Qt::ForegroundRole:
        if (const auto fill = RowFill(row)) return ReadableTextOn(*fill);
        return {};
    case SelectionFillRole:
        if (const auto fill = SelectionFill(row)) return ToQColor(*fill);
        return {};
    case Qt::ToolTipRole: {
        // The MAC cell's vendor comes from the registry files: a control
        // character in it shows as its picture.
        const QString tip = QString::fromStdString(DisplayText(ToolTip(row, index.column()).toStdString()));
        // An invalid answer, not an empty string, says that the cell has no tooltip.
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    default:
        return {};
    }
}

QVariant ReportListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size())) return {};
    const LvColumn& column = m_columns[std::size_t(section)];
    if (role == Qt::DisplayRole) return column.text;
    // Header texts keep to the left like the platform's header control.
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags ReportListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// Switching holding on leaves rows that already wait as they are; switching it off announces them.
void ReportListModel::HoldBackAppends(bool hold) {
    m_holdBack = hold;
    if (!hold) AnnouncePendingRows();
}

void ReportListModel::Reserve(int rows) {
    if (rows <= 0) return;
    m_rows.reserve(std::size_t(rows));
    // Room is counted with the present columns. A later column change builds a new text array and
    // loses it, so columns belong before this call.
    m_texts.reserve(std::size_t(rows) * TextColumns());
}

void ReportListModel::AnnouncePendingRows() {
    if (m_shownRows == StoredRows()) return;
    // Waiting rows are always the last ones: with 3 shown and 10 stored, rows 3 to 9 are
    // announced.
    beginInsertRows({}, m_shownRows, StoredRows() - 1);
    // The count must change between begin and end, so that rowCount() agrees with the announced
    // insertion.
    m_shownRows = StoredRows();
    endInsertRows();
}

int ReportListModel::InsertRow(int index, const QString& text, std::intptr_t itemData,
                               std::unique_ptr<iLS_item> record) {
    const int at = std::clamp(index, 0, StoredRows());
    // Only a row added at the very end can wait; one inserted further up is announced at once,
    // even while holding.
    const bool heldBack = m_holdBack && at == StoredRows();
    // A row in the middle must not overtake rows still waiting to be shown.
    if (!heldBack) AnnouncePendingRows();

    if (!heldBack) beginInsertRows({}, at, at);
    m_rows.insert(m_rows.begin() + at, Row{std::move(record), itemData, {}});
    // Texts of row `at` begin at `at` times the column count: row 2 of a 3-column list starts at
    // 6. Inserting a whole row's worth keeps the texts in step with m_rows.
    const std::size_t first = std::size_t(at) * TextColumns();
    m_texts.insert(m_texts.begin() + std::ptrdiff_t(first), TextColumns(), QString());
    m_texts[first] = text;
    if (!heldBack) {
        ++m_shownRows;
        endInsertRows();
    }
    return at;
}

void ReportListModel::RemoveAllRows() {
    if (m_rows.empty()) return;
    const bool shown = m_shownRows > 0;
    // Views that were never told of a row need no reset.
    if (shown) beginResetModel();
    // Swapping with an empty vector gives up the storage too, which clear() would keep. The
    // records are freed along with their rows.
    decltype(m_rows)().swap(m_rows);
    decltype(m_texts)().swap(m_texts);
    m_shownRows = 0;
    if (shown) endResetModel();
}

bool ReportListModel::SetText(int row, int column, const QString& text) {
    if (!IsRow(row) || column < 0 || std::size_t(column) >= TextColumns()) return false;
    TextAt(row, column) = text;
    // A waiting row, or column 0 of a list without columns, has no cell in the views to signal;
    // the text is stored all the same.
    if (IsShownRow(row) && column < columnCount()) {
        const QModelIndex cell = index(row, column);
        emit dataChanged(cell, cell, {Qt::DisplayRole});
    }
    return true;
}

QString ReportListModel::Text(int row, int column) const {
    if (!IsRow(row) || column < 0 || std::size_t(column) >= TextColumns()) return {};
    return m_texts[std::size_t(row) * TextColumns() + std::size_t(column)];
}

bool ReportListModel::SetToolTip(int row, int column, const QString& text) {
    if (!IsRow(row) || column < 0 || std::size_t(column) >= TextColumns()) return false;
    auto& tips = m_rows[std::size_t(row)].toolTips;
    if (!tips) {
        // Clearing a tooltip that was never set succeeds without allocating the vector.
        if (text.isEmpty()) return true;
        tips = std::make_unique<std::vector<QString>>();
    }
    // The vector grows only as far as needed: a first tip in column 4 makes 5 entries, the others
    // empty.
    if (std::size_t(column) >= tips->size()) tips->resize(std::size_t(column) + 1);
    (*tips)[std::size_t(column)] = text;
    if (IsShownRow(row) && column < columnCount()) {
        const QModelIndex cell = index(row, column);
        emit dataChanged(cell, cell, {Qt::ToolTipRole});
    }
    return true;
}

QString ReportListModel::ToolTip(int row, int column) const {
    if (!IsRow(row) || column < 0) return {};
    const auto& tips = m_rows[std::size_t(row)].toolTips;
    return tips && std::size_t(column) < tips->size() ? (*tips)[std::size_t(column)] : QString();
}

std::intptr_t ReportListModel::ItemData(int row) const {
    if (!IsRow(row)) return 0;
    const Row& stored = m_rows[std::size_t(row)];
    // The record's address hides the stored value; that value shows again once FreeRecord() has
    // run.
    return stored.record ? reinterpret_cast<std::intptr_t>(stored.record.get()) : stored.itemData;
}

void ReportListModel::SetItemData(int row, std::intptr_t itemData) {
    if (IsRow(row)) m_rows[std::size_t(row)].itemData = itemData;
}

iLS_item* ReportListModel::Record(int row) const {
    return IsRow(row) ? m_rows[std::size_t(row)].record.get() : nullptr;
}

// Pointers obtained from Record() dangle after this, and the row loses its fills. No signal is
// sent to the views.
void ReportListModel::FreeRecord(int row) {
    if (IsRow(row)) m_rows[std::size_t(row)].record.reset();
}

void ReportListModel::RecordChanged(int row) {
    // Without columns the last index would be column -1, so there is no valid range to signal.
    if (!IsShownRow(row) || m_columns.empty()) return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1),
                     {Qt::BackgroundRole, Qt::ForegroundRole, SelectionFillRole});
}

std::optional<Colorref> ReportListModel::RowFill(int row) const {
    const iLS_item* record = Record(row);
    // A row without a record gets no fill, not even the one of the column-0 record.
    if (!record) return std::nullopt;
    if (HasBackground(record)) return record->color;
    if (HasBackground(record->rowStyle.get())) return record->rowStyle->color;
    const iLS_item* column0 = m_columnRecords.empty() ? nullptr : m_columnRecords.front().get();
    if (HasBackground(column0)) return column0->color;
    return std::nullopt;
}

// Same order as RowFill(), but each step looks at the selection style hanging from that record. A
// record's ordinary background is never used for the marked row.
std::optional<Colorref> ReportListModel::SelectionFill(int row) const {
    const iLS_item* record = Record(row);
    if (!record) return std::nullopt;
    if (HasBackground(record->selStyle.get())) return record->selStyle->color;
    if (record->rowStyle && HasBackground(record->rowStyle->selStyle.get()))
        return record->rowStyle->selStyle->color;
    const iLS_item* column0 = m_columnRecords.empty() ? nullptr : m_columnRecords.front().get();
    if (column0 && HasBackground(column0->selStyle.get())) return column0->selStyle->color;
    return std::nullopt;
}

int ReportListModel::InsertColumn(int index, const LvColumn& column) {
    const int at = std::clamp(index, 0, int(m_columns.size()));
    const bool hadColumns = !m_columns.empty();
    beginInsertColumns({}, at, at);
    // Texts right of the new column move one to the right; the text a list
    // without columns kept stays in column 0.
    const std::size_t newColumns = m_columns.size() + 1;
    // Must be read before m_columns changes, because TextColumns() depends on it.
    const std::size_t oldStride = TextColumns();
    decltype(m_texts) texts(m_rows.size() * newColumns);
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        for (std::size_t from = 0; from < oldStride; ++from) {
            // Inserting at 1 into two columns moves row 1's texts from slots 2 and 3 to slots 3
            // and 5, leaving slot 4 empty for the new cell.
            const std::size_t to = (hadColumns && from >= std::size_t(at)) ? from + 1 : from;
            texts[row * newColumns + to] = std::move(m_texts[row * oldStride + from]);
        }
    m_texts.swap(texts);
    // Tooltip vectors may be shorter than the column count; one that ends before the new column
    // needs no shift.
    for (Row& row : m_rows)
        if (hadColumns && row.toolTips && std::size_t(at) < row.toolTips->size())
            row.toolTips->insert(row.toolTips->begin() + at, QString());
    m_columns.insert(m_columns.begin() + at, column);
    endInsertColumns();
    return at;
}

// Drops the column's texts and tooltips and closes the gap; m_columnRecords is not touched.
bool ReportListModel::RemoveColumn(int index) {
    if (index < 0 || index >= int(m_columns.size())) return false;
    beginRemoveColumns({}, index, index);
    const std::size_t oldStride = TextColumns();
    // At least one text per row remains. Removing the last column drops its text and leaves an
    // empty one in column 0.
    const std::size_t newStride = std::max<std::size_t>(1, m_columns.size() - 1);
    decltype(m_texts) texts(m_rows.size() * newStride);
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        for (std::size_t from = 0; from < oldStride; ++from) {
            if (from == std::size_t(index)) continue;
            // Removing column 1 of three moves row 1's last text from slot 5 to slot 3.
            const std::size_t to = from > std::size_t(index) ? from - 1 : from;
            if (to < newStride) texts[row * newStride + to] = std::move(m_texts[row * oldStride + from]);
        }
    m_texts.swap(texts);
    for (Row& row : m_rows)
        if (row.toolTips && std::size_t(index) < row.toolTips->size())
            row.toolTips->erase(row.toolTips->begin() + index);
    m_columns.erase(m_columns.begin() + index);
    endRemoveColumns();
    return true;
}

}  // namespace qamo
