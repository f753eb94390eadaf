#include "widgets/CIPAddressCtrl.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace qamo {

namespace {

constexpr int kFrameMargin = 2;

// Shift+Tab as the window's focus handling reads it.
bool IsBacktab(const QKeyEvent& key) {
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    return key.key() == Qt::Key_Backtab ||
           (key.key() == Qt::Key_Tab && (key.modifiers() & Qt::ShiftModifier));
}

}  // namespace

CIPAddressCtrl::CIPAddressCtrl(QWidget* parent) : QFrame(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kFrameMargin, kFrameMargin, kFrameMargin, kFrameMargin);
    layout->setSpacing(0);
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
    for (int i = 0; i < 4; ++i) {
        auto* field = new QLineEdit(this);
        field->setFrame(false);
        field->setAlignment(Qt::AlignCenter);
        field->setMaxLength(3);
        field->setValidator(digits);
        field->setTextMargins(0, 0, 0, 0);
        // The box decides the size; the fields share it whatever it is.
        field->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        // The control is one Tab stop, its first field; the others take the
        // focus by click, dot, full field or arrow key only.
        field->setFocusPolicy(i == 0 ? Qt::StrongFocus : Qt::ClickFocus);
        field->installEventFilter(this);
        connect(field, &QLineEdit::textEdited, this, [this, i] { OnFieldEdited(i); });
        m_fields[std::size_t(i)] = field;
        layout->addWidget(field, 1);
        if (i < 3) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setAlignment(Qt::AlignCenter);
            layout->addWidget(dot, 0);
        }
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusProxy(m_fields[0]);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

QString CIPAddressCtrl::text() const {
    QStringList parts;
    for (int i = 0; i < 4; ++i) parts << QString::number(std::max(0, field(i)));
    return parts.join(QLatin1Char('.'));
}

void CIPAddressCtrl::setText(const QString& address) {
    const QStringList parts = address.trimmed().split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        bool isNumber = false;
        const int value = i < parts.size() ? parts[i].trimmed().toInt(&isNumber) : 0;
        if (isNumber && value >= 0)
            SetField(i, value);
        else
            m_fields[std::size_t(i)]->clear();
    }
}

int CIPAddressCtrl::field(int index) const {
    if (index < 0 || index > 3) return -1;
    const QString t = m_fields[std::size_t(index)]->text();
    return t.isEmpty() ? -1 : std::min(255, t.toInt());
}

void CIPAddressCtrl::SetField(int index, int value) {
    if (index < 0 || index > 3) return;
    m_fields[std::size_t(index)]->setText(QString::number(std::clamp(value, 0, 255)));
}

QSize CIPAddressCtrl::sizeHint() const {
    const QFontMetrics metrics(font());
    const int width = 4 * metrics.horizontalAdvance(QStringLiteral("0000")) +
                      3 * metrics.horizontalAdvance(QLatin1Char('.')) + 2 * kFrameMargin + 4;
    return {width, metrics.height() + 2 * kFrameMargin + 2};
}

QSize CIPAddressCtrl::minimumSizeHint() const { return sizeHint(); }

void CIPAddressCtrl::OnFieldEdited(int index) {
    QLineEdit* edited = m_fields[std::size_t(index)];
    const QString t = edited->text();
    if (!t.isEmpty() && t.toInt() > 255) edited->setText(QStringLiteral("255"));
    // A full field hands over to the next one, as typing an address flows on.
    if (t.size() == 3 && edited->cursorPosition() == 3 && index < 3) FocusField(index + 1, false);
}

void CIPAddressCtrl::FocusField(int index, bool atEnd) {
    QLineEdit* target = m_fields[std::size_t(index)];
    target->setFocus(Qt::OtherFocusReason);
    if (atEnd)
        target->setCursorPosition(int(target->text().size()));
    else
        target->selectAll();
}

int CIPAddressCtrl::IndexOf(QObject* watched) const {
    for (int i = 0; i < 4; ++i)
        if (m_fields[std::size_t(i)] == watched) return i;
    return -1;
}

bool CIPAddressCtrl::eventFilter(QObject* watched, QEvent* event) {
    const int index = IndexOf(watched);
    if (index >= 0 && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();  // the box shows the focus of any of its fields
    if (index < 0 || event->type() != QEvent::KeyPress) return QFrame::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QLineEdit* f = m_fields[std::size_t(index)];
    const bool atStart = f->cursorPosition() == 0 && !f->hasSelectedText();
    const bool atEnd = f->cursorPosition() == f->text().size() && !f->hasSelectedText();
    if (IsBacktab(*key)) {
        LeaveBackwards();
        return true;
    }
    if (key->text() == QStringLiteral(".") || key->key() == Qt::Key_Period) {
        if (index < 3 && !f->text().isEmpty()) FocusField(index + 1, false);
        return true;  // a dot is never typed into a field
    }
    if ((key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Left) && atStart && index > 0) {
        FocusField(index - 1, true);
        return true;
    }
    if (key->key() == Qt::Key_Right && atEnd && index < 3) {
        FocusField(index + 1, false);
        m_fields[static_cast<std::size_t>(index) + 1]->setCursorPosition(0);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void CIPAddressCtrl::LeaveBackwards() {
    // Walking back from a later field would stop at the first one, the
    // control's own Tab stop; for this one walk it is not a stop.
    QLineEdit* first = m_fields[0];
    first->setFocusPolicy(Qt::ClickFocus);
    focusNextPrevChild(false);
    first->setFocusPolicy(Qt::StrongFocus);
}

void CIPAddressCtrl::paintEvent(QPaintEvent*) {
    // One edit box around all four fields.
    QPainter painter(this);
    QStyleOptionFrame panel;
    panel.initFrom(this);
    panel.rect = rect();
    panel.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, this);
    panel.midLineWidth = 0;
    panel.state |= QStyle::State_Sunken;
    if (std::any_of(m_fields.begin(), m_fields.end(), [](const QLineEdit* f) { return f->hasFocus(); }))
        panel.state |= QStyle::State_HasFocus;
    panel.features = QStyleOptionFrame::None;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
}

void CIPAddressCtrl::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange) update();
}

}  // namespace qamo
