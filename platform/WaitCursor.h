// The wait cursor for the length of a command: shown by the constructor,
// removed by the destructor on every exit path.
#pragma once

#include <QApplication>
#include <QCursor>

namespace qamo {

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    // Shows the wait cursor again after something changed it.
    void Restore() { QApplication::changeOverrideCursor(Qt::WaitCursor); }
};

}  // namespace qamo
