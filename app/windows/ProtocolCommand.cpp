// The protocol of the main window (button 1059): writes the current results
// into a private temporary folder, shows them in Notepad and deletes file and
// folder when Notepad has been closed. The window stays live meanwhile.
#include "app/windows/CQAMO_IPDlg.h"
#include "app/windows/LiveWait.h"
#include "app/windows/PrivateProtocolFile.h"
#include "app/windows/WideText.h"
#include "layout/ControlIds.h"

using namespace qamo::ids;

namespace {

// notepad.exe with the file as its one argument; the process handle, or
// nullptr when it could not be started.
HANDLE StartNotepad(const std::wstring& path) {
    std::wstring commandLine = L"notepad.exe \"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process))
        return nullptr;
    ::CloseHandle(process.hThread);
    return process.hProcess;
}

}  // namespace

void CQAMO_IPDlg::OnWriteProtocol() {
    if (m_commandRunning) return;
    CommandScope command(*this);
    qamo::ProtocolRequest request;
    request.profileSelection = ProfileSelection();
    request.filter = {IsChecked(kIdShowReachableCheck), IsChecked(kIdShowFreeCheck),
                      IsChecked(kIdDevicesOnlyCheck)};
    request.pcAddress = ControlText(kIdAddressCombo);
    request.time = m_clock ? m_clock() : qamo::LocalProtocolTime();

    // The file goes with `file`: after the editor has ended, or at once when
    // no editor could be started.
    const qamo::PrivateProtocolFile file(qamo::PrivateProtocolFile::TemporaryRoot(),
                                         qamo::WideFromUtf8(qamo::ProtocolFileName(request.filter)),
                                         qamo::ProtocolFileBytes(m_state, request));
    if (!file.IsOpen()) return;
    const HANDLE editor = m_editorLauncher ? m_editorLauncher(file.Path()) : StartNotepad(file.Path());
    if (!editor) return;
    qamo::WaitWithLiveWindow(m_hWnd, editor, [this] { RequestClose(); });
    ::CloseHandle(editor);
}
