// Runs a long piece of work (a search, the server test) on a worker thread
// while the calling user-interface thread waits in a local event loop: the
// window keeps repainting and answering the desktop, yet the command still
// returns only when the work is done. The loop takes every event; the caller
// keeps user input away from its window meanwhile (platform/UserInputGate.h).
#pragma once

#include <QEventLoop>
#include <QObject>

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

namespace qamo {

// Starts work on a worker thread at construction; Wait() serves the window
// until it has ended. RunWhileWaiting is the usual way to use it; the tests
// use the two steps to pin the order of the worker's end and the wait.
class BackgroundWork {
public:
    explicit BackgroundWork(std::function<void()> work);
    // Waits for the worker if Wait() was not called (it never leaves it running).
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Returns when the work has ended, after every update the worker posted
    // for the window (PostToUi) has been shown, so the caller's own last
    // text comes after them. onQuit runs (once) when the application ends the
    // wait early (QCoreApplication::exit); the wait goes on until the worker
    // has finished, since it may still need the window. An exception thrown
    // by the work is rethrown here.
    void Wait(const std::function<void()>& onQuit = {});

private:
    QEventLoop m_loop;
    std::atomic<bool> m_done{false};
    std::exception_ptr m_failure;
    std::function<void()> m_work;
    std::thread m_worker;
};

// Starts work and waits for it as BackgroundWork does.
void RunWhileWaiting(const std::function<void()>& work, const std::function<void()>& onQuit = {});

// Runs fn on the thread of receiver (the user-interface thread) without
// waiting for it; used by workers to update the window.
void PostToUi(QObject* receiver, std::function<void()> fn);

// Runs fn on the thread of receiver and returns when it has run there. Must
// not be called from that thread itself.
void RunOnUiAndWait(QObject* receiver, std::function<void()> fn);

}  // namespace qamo
