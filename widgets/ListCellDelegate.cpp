#include "widgets/ListCellDelegate.h"

#include "widgets/CListCtrlEx.h"

namespace qamo {

ListCellDelegate::ListCellDelegate(CListCtrlEx* list) : QStyledItemDelegate(list), m_list(list) {}

void ListCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!m_list->PaintCell(painter, option, index)) QStyledItemDelegate::paint(painter, option, index);
}

}  // namespace qamo
