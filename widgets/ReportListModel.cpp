#include "widgets/ReportListModel.h"

#include <algorithm>
#include <utility>

namespace qamo {

ReportListModel::ReportListModel(QObject* parent) : QAbstractTableModel(parent) {}

ReportListModel::~ReportListModel() {
    for (const Row& row : m_rows) Release(row.itemData);
}

int ReportListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ReportListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ReportListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !IsRow(index.row())) return {};
    if (role == Qt::DisplayRole) return Text(index.row(), index.column());
    if (role == Qt::ToolTipRole) {
        const QString tip = ToolTip(index.row(), index.column());
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    if (role == Qt::TextAlignmentRole && index.column() < int(m_columns.size()))
        return int(ColumnAlignment(m_columns[std::size_t(index.column())].fmt) | Qt::AlignVCenter);
    return {};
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

int ReportListModel::InsertRow(int index, const QString& text, std::intptr_t itemData) {
    const int at = std::clamp(index, 0, int(m_rows.size()));
    beginInsertRows({}, at, at);
    Row row;
    row.texts.push_back(text);
    row.itemData = itemData;
    m_rows.insert(m_rows.begin() + at, std::move(row));
    endInsertRows();
    return at;
}

void ReportListModel::RemoveAllRows() {
    if (m_rows.empty()) return;
    beginResetModel();
    std::vector<Row> gone;
    gone.swap(m_rows);
    endResetModel();
    for (const Row& row : gone) Release(row.itemData);
}

bool ReportListModel::SetText(int row, int column, const QString& text) {
    if (!IsRow(row) || column < 0 || column >= std::max(1, int(m_columns.size()))) return false;
    auto& texts = m_rows[std::size_t(row)].texts;
    if (std::size_t(column) >= texts.size()) texts.resize(std::size_t(column) + 1);
    texts[std::size_t(column)] = text;
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
    return true;
}

QString ReportListModel::Text(int row, int column) const {
    if (!IsRow(row) || column < 0) return {};
    const auto& texts = m_rows[std::size_t(row)].texts;
    return std::size_t(column) < texts.size() ? texts[std::size_t(column)] : QString();
}

bool ReportListModel::SetToolTip(int row, int column, const QString& text) {
    if (!IsRow(row) || column < 0 || column >= std::max(1, int(m_columns.size()))) return false;
    auto& tips = m_rows[std::size_t(row)].toolTips;
    if (std::size_t(column) >= tips.size()) tips.resize(std::size_t(column) + 1);
    tips[std::size_t(column)] = text;
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {Qt::ToolTipRole});
    return true;
}

QString ReportListModel::ToolTip(int row, int column) const {
    if (!IsRow(row) || column < 0) return {};
    const auto& tips = m_rows[std::size_t(row)].toolTips;
    return std::size_t(column) < tips.size() ? tips[std::size_t(column)] : QString();
}

std::intptr_t ReportListModel::ItemData(int row) const {
    return IsRow(row) ? m_rows[std::size_t(row)].itemData : 0;
}

void ReportListModel::SetItemData(int row, std::intptr_t itemData) {
    if (!IsRow(row)) return;
    std::intptr_t& held = m_rows[std::size_t(row)].itemData;
    if (held == itemData) return;
    Release(held);
    held = itemData;
}

std::intptr_t ReportListModel::TakeItemData(int row) {
    if (!IsRow(row)) return 0;
    return std::exchange(m_rows[std::size_t(row)].itemData, 0);
}

int ReportListModel::InsertColumn(int index, const LvColumn& column) {
    const int at = std::clamp(index, 0, int(m_columns.size()));
    beginInsertColumns({}, at, at);
    m_columns.insert(m_columns.begin() + at, column);
    for (Row& row : m_rows) {
        if (std::size_t(at) < row.texts.size()) row.texts.insert(row.texts.begin() + at, QString());
        if (std::size_t(at) < row.toolTips.size()) row.toolTips.insert(row.toolTips.begin() + at, QString());
    }
    endInsertColumns();
    return at;
}

bool ReportListModel::RemoveColumn(int index) {
    if (index < 0 || index >= int(m_columns.size())) return false;
    beginRemoveColumns({}, index, index);
    m_columns.erase(m_columns.begin() + index);
    for (Row& row : m_rows) {
        if (std::size_t(index) < row.texts.size()) row.texts.erase(row.texts.begin() + index);
        if (std::size_t(index) < row.toolTips.size()) row.toolTips.erase(row.toolTips.begin() + index);
    }
    endRemoveColumns();
    return true;
}

void ReportListModel::Release(std::intptr_t itemData) const {
    if (itemData != 0 && m_releaser) m_releaser(itemData);
}

}  // namespace qamo
