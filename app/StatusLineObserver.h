// Hands the status texts of a search running on a worker thread to the main
// window's status line, which repaints the moment its text changes.
#pragma once

#include "scan/ScanObserver.h"

#include <QLabel>
#include <QPointer>

namespace qamo {

class StatusLineObserver final : public ScanObserver {
public:
    explicit StatusLineObserver(QLabel* statusLine) : m_statusLine(statusLine) {}
    void SetStatusText(const std::string& text) override;

private:
    QPointer<QLabel> m_statusLine;
};

}  // namespace qamo
