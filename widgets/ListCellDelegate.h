// Paints the cells of a CListCtrlEx: the row's fill across each cell, the
// cell text 4 pixels in from the left at the top of the cell, in the cell font
// and the alignment of its column. What a cell shows comes from its index
// (text, row colour, text colour, the marked row's fill) and from the style
// option (rectangle, selected state, palette); what holds for a whole paint
// pass (which row is the mark, whether the list has the focus, the cell font,
// the column alignments) the list hands over before it paints. A text wider
// than its cell is cut at a whole character and ends in "…".
//
// While the list's delete event is set the cells get the style's own drawing,
// without the row colours.
#pragma once

#include "platform/NamedEvent.h"

#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>

#include <memory>
#include <vector>

namespace qamo {

class ListCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct PassState {
        int markRow = -1;
        bool listHasFocus = false;
        bool fullRowSelect = false;
        QColor highlightText;  // text of the selected mark row while the list has the focus
        QFont cellFont;
        std::vector<Qt::Alignment> alignments;  // per column; a column without one is left-aligned
    };

    ListCellDelegate(std::shared_ptr<NamedEvent> deleteEvent, QObject* parent);

    void SetPassState(PassState state) { m_pass = std::move(state); }

    // `text` as a cell `width` pixels wide shows it in `font`: every line
    // that does not fit is cut and ends in "…".
    static QString FittedText(const QString& text, const QFont& font, int width);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    // The style's own drawing shows no row colours.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    std::shared_ptr<NamedEvent> m_deleteEvent;
    PassState m_pass;
};

}  // namespace qamo
