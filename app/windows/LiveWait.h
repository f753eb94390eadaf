// Waiting without freezing the window: the user-interface thread serves the
// window's messages (painting, texts the worker sends) until a handle is
// signalled, and takes no user input meanwhile. Input that asks to close the
// window (Esc, Alt+F4, the close box, a click on "Beenden") calls
// onCloseRequest instead; input to the liveControls (a search's "Anhalten"
// button, the watch's box) goes on to them as usual; every other key and
// mouse message is dropped.
#pragma once

#include <windows.h>

#include <functional>
#include <stop_token>
#include <vector>

namespace qamo {

// Waits for `handle` (a process, an event) as described above.
void WaitWithLiveWindow(HWND window, HANDLE handle, const std::function<void()>& onCloseRequest,
                        const std::vector<HWND>& liveControls = {});

// Runs work on a worker thread and waits for it with a live window; the work
// gets the token of `stop`, which the caller raises to end it early (from a
// close request, for one). An exception of the work comes out here, on the
// caller's thread, after the worker has ended.
void RunWhileWaiting(HWND window, std::stop_source& stop, const std::function<void(std::stop_token)>& work,
                     const std::function<void()>& onCloseRequest, const std::vector<HWND>& liveControls = {});

// Runs call on the thread of `window` and returns when it has run there; for
// the worker's status texts and field changes. From that thread itself it
// simply calls.
void RunOnWindowThread(HWND window, const std::function<void()>& call);

// The message RunOnWindowThread sends: the window procedure calls
// HandleRunOnWindowThread for it.
inline constexpr UINT kRunOnWindowThreadMessage = WM_APP + 1;
void HandleRunOnWindowThread(LPARAM lParam);

}  // namespace qamo
