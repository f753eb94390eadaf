/*
 * Filters the whole application's events for as long as the object lives. The event type picks the
 * rule, BelongsToWindow limits it to the gated window, and IsAllowed exempts single widgets from
 * the mouse rule. Returning true from eventFilter drops the event; false lets it go on to its
 * receiver.
 */
#include "platform/UserInputGate.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace qamo {

UserInputGate::UserInputGate(QWidget* window, const std::vector<QWidget*>& allowed) : m_window(window) {
    // Held as QPointer, which turns null when its widget is deleted, so a dead widget can't match
    // in IsAllowed.
    for (QWidget* widget : allowed) m_allowed.emplace_back(widget);
    QCoreApplication::instance()->installEventFilter(this);
}

UserInputGate::~UserInputGate() {
    // instance() is null once the application object is gone.
    if (QCoreApplication* application = QCoreApplication::instance()) application->removeEventFilter(this);
}

bool UserInputGate::BelongsToWindow(QObject* receiver) const {
    if (!m_window) return false;
    // window() yields the nearest ancestor that is a window, so a dialog opened from the gated
    // window counts as itself and not as part of it.
    if (receiver->isWidgetType()) return static_cast<QWidget*>(receiver)->window() == m_window;
    if (receiver->isWindowType()) return receiver == m_window->windowHandle();
    return false;
}

bool UserInputGate::IsAllowed(QObject* receiver) const {
    // Only the widget itself matches, not its children.
    for (const QPointer<QWidget>& widget : m_allowed)
        if (widget && receiver == widget) return true;
    return false;
}

bool UserInputGate::eventFilter(QObject* receiver, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        // The window itself passes a click on to the widget under the
        // pointer; the widget is where it is taken or dropped.
        if (receiver->isWindowType() || !BelongsToWindow(receiver)) return false;
        return !IsAllowed(receiver);
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        if (!BelongsToWindow(receiver)) return false;
        return static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape;
    // A QShortcut is neither a widget nor a window, so its parent decides.
    case QEvent::Shortcut:
        // Shortcuts (F1) are QShortcut objects that live in the window.
        return receiver->parent() && BelongsToWindow(receiver->parent());
    default:
        return false;
    }
}

}  // namespace qamo
