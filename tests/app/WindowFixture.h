// A main window wired to scripted fake probes, shown on the offscreen
// platform, with helpers to find its controls by id.
#pragma once

#include "app/CQAMO_IPDlg.h"
#include "app/DialogBuilder.h"
#include "support/FakeProbes.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace qamo::test {

struct OpenWindow {
    FakeProbes* probes = nullptr;  // owned by the window
    std::unique_ptr<CQAMO_IPDlg> window;

    // Ends the test program with a message on a wrong id or class.
    template <class Widget = QWidget>
    Widget* Control(int id) const {
        return FindControl<Widget>(window.get(), id);
    }
    // The status line's whole text: a text too wide for it is shown cut,
    // with the whole text as its tooltip.
    QString Status() const {
        auto* label = Control<QLabel>(1026);
        return label->toolTip().isEmpty() ? label->text() : label->toolTip();
    }
};

// Scripts the fake with `script`, then creates and shows the window.
inline OpenWindow ShowMainWindow(const std::function<void(FakeProbes&)>& script = {}) {
    auto probes = std::make_unique<FakeProbes>();
    if (script) script(*probes);
    OpenWindow open;
    open.probes = probes.get();
    open.window = std::make_unique<CQAMO_IPDlg>(std::move(probes));
    open.window->SetSleepFunction([](std::chrono::milliseconds) {});
    open.window->show();
    QApplication::processEvents();
    return open;
}

// Runs check on the next modal window that opens (a help window, a message
// box), then closes that window with close(). Used around a call that blocks
// in the modal window's own loop.
inline void OnNextModal(const std::function<void(QWidget*)>& check) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, check] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        poll->stop();
        poll->deleteLater();
        check(modal);
        modal->close();
    });
    poll->start(10);
}

}  // namespace qamo::test
