// The rows and columns of a report list as the platform list keeps them: a
// text per cell, one item-data value per row and the column definitions.
// ReportListView shows it; CListCtrlEx keeps its row records in the item data.
#pragma once

#include "widgets/ListTypes.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <functional>
#include <vector>

namespace qamo {

class ReportListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Called with a row's item data when the row disappears or its item data is
    // replaced, so that an owner of what the item data points to can free it.
    using ItemDataReleaser = std::function<void(std::intptr_t)>;

    explicit ReportListModel(QObject* parent = nullptr);
    ~ReportListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void SetItemDataReleaser(ItemDataReleaser releaser) { m_releaser = std::move(releaser); }

    // Inserts a row at index (clamped to 0..rowCount) and returns where it went.
    int InsertRow(int index, const QString& text, std::intptr_t itemData);
    void RemoveAllRows();
    bool SetText(int row, int column, const QString& text);
    QString Text(int row, int column) const;
    // The tooltip of a cell (Qt::ToolTipRole); empty shows none.
    bool SetToolTip(int row, int column, const QString& text);
    QString ToolTip(int row, int column) const;
    std::intptr_t ItemData(int row) const;
    void SetItemData(int row, std::intptr_t itemData);
    // Hands the item data over to the caller: the row keeps 0, nothing is released.
    std::intptr_t TakeItemData(int row);

    // Inserts a column at index (clamped to 0..columnCount) and returns where it went.
    int InsertColumn(int index, const LvColumn& column);
    bool RemoveColumn(int index);
    const LvColumn& Column(int index) const { return m_columns.at(std::size_t(index)); }

private:
    struct Row {
        std::vector<QString> texts;
        std::vector<QString> toolTips;
        std::intptr_t itemData = 0;
    };
    bool IsRow(int row) const { return row >= 0 && row < int(m_rows.size()); }
    void Release(std::intptr_t itemData) const;

    std::vector<Row> m_rows;
    std::vector<LvColumn> m_columns;
    ItemDataReleaser m_releaser;
};

}  // namespace qamo
