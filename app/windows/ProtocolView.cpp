// The protocol primitive of the Win32 main window: writes the bytes into a
// private temporary folder, shows them in Notepad and deletes file and folder
// when Notepad has been closed. The window stays live meanwhile. What to
// write and the status texts of a failure are in present/.
#include "app/windows/CQAMO_IPDlg.h"
#include "app/windows/LiveWait.h"
#include "app/windows/PrivateProtocolFile.h"
#include "net/WideText.h"

namespace {

constexpr const char kEditor[] = "notepad.exe";

// The system's text for an error code, without its line end.
std::string SystemErrorText(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length ? qamo::Utf8FromWide(buffer) : "Fehler " + std::to_string(error);
    if (buffer) ::LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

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

qamo::ProtocolShown CQAMO_IPDlg::ShowProtocol(const std::string& fileName, const std::string& bytes) {
    using qamo::ProtocolShown;
    const std::wstring root = qamo::PrivateProtocolFile::TemporaryRoot();
    if (root.empty())
        return qamo::FileFailure(ProtocolShown::NoTemporaryDirectory, SystemErrorText(::GetLastError()));
    // The file goes with `file`: after the editor has ended, or at once when
    // no editor could be started.
    const qamo::PrivateProtocolFile file(root, qamo::WideFromUtf8(fileName), bytes);
    if (!file.IsOpen())
        return qamo::FileFailure(ProtocolShown::NotWritten, SystemErrorText(::GetLastError()));
    const HANDLE editor = m_editorLauncher ? m_editorLauncher(file.Path()) : StartNotepad(file.Path());
    if (!editor) return qamo::EditorNotStarted(kEditor);
    qamo::WaitWithLiveWindow(m_hWnd, editor, [this] { RequestClose(); });
    // An editor that ended with a failure status; a handle that is no
    // process (a test's event) has no status to report.
    DWORD exitCode = 0;
    const bool failed = ::GetExitCodeProcess(editor, &exitCode) && exitCode != 0 && exitCode != STILL_ACTIVE;
    ::CloseHandle(editor);
    if (failed) return qamo::EditorFailed(kEditor, static_cast<int>(exitCode));
    return {};
}
