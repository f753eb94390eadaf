// Keeps user input away from a window while one of its commands runs.
//
// An event loop that excludes user input (QEventLoop::ExcludeUserInputEvents)
// only holds the input back and delivers all of it once the command has
// ended: a click on "Beenden" during a search would close the window after
// the search, a click on a check box would change it afterwards. The gate
// lets the input arrive and drops it instead. Only the allowed widgets (the
// window's "Beenden" button) still take mouse input, and Esc still reaches the
// window, so that the window can stop the command and close; every other
// click and key to the window is gone for good. Other top-level windows (a
// modal viewer or help window opened by the command) are not touched.
// The gate is in force for its lifetime.
#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

namespace qamo {

class UserInputGate final : public QObject {
public:
    UserInputGate(QWidget* window, const std::vector<QWidget*>& allowed);
    ~UserInputGate() override;
    UserInputGate(const UserInputGate&) = delete;
    UserInputGate& operator=(const UserInputGate&) = delete;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    bool BelongsToWindow(QObject* receiver) const;
    bool IsAllowed(QObject* receiver) const;

    QPointer<QWidget> m_window;
    std::vector<QPointer<QWidget>> m_allowed;
};

}  // namespace qamo
