/*
 * Keeps a window painting and closable while work runs on another thread. RunWhileWaiting starts
 * the worker, WaitWithLiveWindow pumps messages until the worker's event is set, then the worker
 * is joined and its exception rethrown. Work that touches the window goes through
 * RunOnWindowThread, whose message the window procedure must hand to HandleRunOnWindowThread. That
 * call blocks the worker until it is answered, so the window's thread has to pump before it joins.
 */
#include "app/windows/LiveWait.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>

namespace qamo {

namespace {

bool IsKeyMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }
bool IsMouseMessage(UINT message) {
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

// Recognises Esc, Alt+F4, a press on the caption's close button, and a mouse release over the
// IDCANCEL button if it is a direct child of window.
bool AsksToClose(const MSG& msg, HWND window) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) return true;
    if (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4) return true;
    if (msg.message == WM_NCLBUTTONDOWN && msg.wParam == HTCLOSE) return true;
    if (msg.message == WM_LBUTTONUP && msg.hwnd != window && ::GetParent(msg.hwnd) == window &&
        ::GetDlgCtrlID(msg.hwnd) == IDCANCEL)
        return true;
    return false;
}

class EventHandle {
public:
    // Manual reset and unset at first: once set it stays set, so work that ends before the wait
    // begins is still noticed.
    EventHandle() : m_event(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        if (!m_event) throw std::system_error(static_cast<int>(::GetLastError()), std::system_category());
    }
    ~EventHandle() { ::CloseHandle(m_event); }
    EventHandle(const EventHandle&) = delete;
    EventHandle& operator=(const EventHandle&) = delete;
    HANDLE Get() const { return m_event; }

private:
    HANDLE m_event;
};

}  // namespace

void WaitWithLiveWindow(HWND window, HANDLE handle, const std::function<void()>& onCloseRequest,
                        const std::vector<HWND>& liveControls) {
    bool quit = false;
    int quitCode = 0;
    for (;;) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Peeking has removed the message, so it is remembered and posted again after the
                // wait; the wait itself goes on until handle is signalled.
                quit = true;
                quitCode = static_cast<int>(msg.wParam);
                continue;
            }
            if (IsKeyMessage(msg.message) || IsMouseMessage(msg.message)) {
                // Tested before the live controls, so Esc closes even while one of them has the
                // focus.
                if (AsksToClose(msg, window)) {
                    if (onCloseRequest) onCloseRequest();
                    continue;
                }
                // Other input is dropped unless it is for a listed window. The handle itself must
                // match: the edit inside a combo box has to be listed separately.
                if (std::find(liveControls.begin(), liveControls.end(), msg.hwnd) == liveControls.end())
                    continue;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        // MWMO_INPUTAVAILABLE also wakes for input that was already in the queue, which would
        // otherwise lie there until something new came.
        const DWORD woken =
            ::MsgWaitForMultipleObjectsEx(1, &handle, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        // WAIT_OBJECT_0 is the handle; WAIT_OBJECT_0 + 1 means messages and goes round again. A
        // failed wait ends the loop, which would otherwise spin.
        if (woken == WAIT_OBJECT_0 || woken == WAIT_FAILED) break;
    }
    // Served sent messages are done; a quit request goes on to the outer loop.
    if (quit) ::PostQuitMessage(quitCode);
}

void RunWhileWaiting(HWND window, std::stop_source& stop, const std::function<void(std::stop_token)>& work,
                     const std::function<void()>& onCloseRequest, const std::vector<HWND>& liveControls) {
    EventHandle done;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work(stop.get_token());
        } catch (...) {
            // An exception leaving the thread function would end the program. It is read only
            // after the join, so it needs no lock.
            failure = std::current_exception();
        }
        ::SetEvent(done.Get());
    });
    WaitWithLiveWindow(window, done.Get(), onCloseRequest, liveControls);
    // The worker uses done, failure and the caller's arguments by reference, so it must have ended
    // before this function returns.
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

void RunOnWindowThread(HWND window, const std::function<void()>& call) {
    // On the window's own thread the call is made directly, without a message.
    if (::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId()) {
        call();
        return;
    }
    ::SendMessageW(window, kRunOnWindowThreadMessage, 0, reinterpret_cast<LPARAM>(&call));
}

void HandleRunOnWindowThread(LPARAM lParam) {
    const auto* call = reinterpret_cast<const std::function<void()>*>(lParam);
    // An empty function is skipped, as calling it would throw std::bad_function_call.
    if (call && *call) (*call)();
}

}  // namespace qamo
