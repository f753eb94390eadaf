#include "widgets/ListCellDelegate.h"

#include "widgets/ReportListModel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

#include <algorithm>

namespace qamo {

namespace {

QColor ColourOr(const QVariant& answer, const QColor& otherwise) {
    return answer.canConvert<QColor>() ? answer.value<QColor>() : otherwise;
}

}  // namespace

QString ListCellDelegate::FittedText(const QString& text, const QFont& font, int width) {
    // Each line on its own: a cut-off line ends in "…" instead of half a
    // character at the cell's edge.
    const QFontMetrics metrics(font);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) line = metrics.elidedText(line, Qt::ElideRight, std::max(0, width));
    return lines.join(QLatin1Char('\n'));
}

ListCellDelegate::ListCellDelegate(std::shared_ptr<NamedEvent> deleteEvent, QObject* parent)
    : QStyledItemDelegate(parent), m_deleteEvent(std::move(deleteEvent)) {}

void ListCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // While rows are being deleted the records are not to be trusted.
    if (m_deleteEvent->IsSet()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    if (!option.rect.isValid()) return;

    // Only the mark row gets the highlight fill, so only there the highlight
    // text is readable; every other row keeps the text colour of its own fill,
    // also when it is selected.
    const bool marked = index.row() == m_pass.markRow;
    const bool selected = option.state & QStyle::State_Selected;
    QColor fill;
    QColor ink;
    if (marked) {
        fill = ColourOr(index.data(SelectionFillRole), option.palette.color(QPalette::Highlight));
        ink = selected && m_pass.fullRowSelect && m_pass.listHasFocus ? m_pass.highlightText
                                                                      : QColor(Qt::black);
    } else {
        fill = ColourOr(index.data(Qt::BackgroundRole), option.palette.color(QPalette::Base));
        ink = ColourOr(index.data(Qt::ForegroundRole), option.palette.color(QPalette::Text));
    }

    const std::size_t column = std::size_t(index.column());
    const Qt::Alignment alignment =
        (column < m_pass.alignments.size() ? m_pass.alignments[column] : Qt::AlignLeft) | Qt::AlignTop;
    QString text = index.data(Qt::DisplayRole).toString();
    if (text.contains(QLatin1Char('\r'))) text.replace(QLatin1String("\r\n"), QLatin1String("\n"));

    painter->save();
    painter->fillRect(option.rect, fill);
    painter->setFont(m_pass.cellFont);
    painter->setPen(ink);
    const QRect textRect = option.rect.adjusted(4, 0, -4, 0);
    painter->drawText(textRect, int(alignment), FittedText(text, m_pass.cellFont, textRect.width()));
    painter->restore();
}

void ListCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    const QBrush text = option->palette.brush(QPalette::Text);
    QStyledItemDelegate::initStyleOption(option, index);
    option->backgroundBrush = QBrush();
    option->palette.setBrush(QPalette::Text, text);
}

}  // namespace qamo
