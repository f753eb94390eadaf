// Hands the painting of every cell of a CListCtrlEx to the control, and falls
// back to the style's plain drawing when the control declines.
#pragma once

#include <QStyledItemDelegate>

namespace qamo {

class CListCtrlEx;

class ListCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ListCellDelegate(CListCtrlEx* list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CListCtrlEx* m_list;
};

}  // namespace qamo
