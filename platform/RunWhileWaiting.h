// Runs a long piece of work (a search, the server test) on a worker thread
// while the calling user-interface thread waits in a local event loop that
// lets no user input in: the window keeps repainting and answering the
// desktop, yet the command still returns only when the work is done.
#pragma once

#include <QObject>

#include <functional>

namespace qamo {

// Returns when work has ended; an exception thrown by work is rethrown here.
void RunWhileWaiting(const std::function<void()>& work);

// Runs fn on the thread of receiver (the user-interface thread) without
// waiting for it; used by workers to update the window.
void PostToUi(QObject* receiver, std::function<void()> fn);

}  // namespace qamo

namespace qamo {

// Runs fn on the thread of receiver and returns when it has run there. Must
// not be called from that thread itself.
void RunOnUiAndWait(QObject* receiver, std::function<void()> fn);

}  // namespace qamo
