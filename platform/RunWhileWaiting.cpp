#include "platform/RunWhileWaiting.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace qamo {

BackgroundWork::BackgroundWork(std::function<void()> work) : m_work(std::move(work)) {
    m_worker = std::thread([this] {
        try {
            m_work();
        } catch (...) {
            m_failure = std::current_exception();
        }
        m_done = true;
        QMetaObject::invokeMethod(&m_loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
}

BackgroundWork::~BackgroundWork() {
    if (m_worker.joinable()) m_worker.join();
}

void BackgroundWork::Wait(const std::function<void()>& onQuit) {
    bool quitReported = false;
    while (!m_done) {
        if (quitReported) {
            // Once the application has been told to exit, no local loop
            // runs any more; serve the events here until the worker's end
            // wakes this thread.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            continue;
        }
        m_loop.exec();
        // Ended early: the application is quitting. The worker may still wait
        // for the window (RunOnUiAndWait), so keep serving it.
        if (!m_done) {
            quitReported = true;
            if (onQuit) onQuit();
        }
    }
    m_worker.join();
    // Whatever the worker posted last ("Teste IP: ...") may still be queued,
    // when the worker ended before the loop ran: show it now, before the
    // caller writes its own last text.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    if (m_failure) std::rethrow_exception(m_failure);
}

void RunWhileWaiting(const std::function<void()>& work, const std::function<void()>& onQuit) {
    BackgroundWork background(work);
    background.Wait(onQuit);
}

void PostToUi(QObject* receiver, std::function<void()> fn) {
    QMetaObject::invokeMethod(receiver, std::move(fn), Qt::QueuedConnection);
}

void RunOnUiAndWait(QObject* receiver, std::function<void()> fn) {
    QMetaObject::invokeMethod(receiver, std::move(fn), Qt::BlockingQueuedConnection);
}

}  // namespace qamo
