// The main window of QAMO-IP on Windows: a modeless dialog built from dialog
// template 102 (layout/DialogTemplates.cpp), over the same logic in scan/ as
// the Qt window. It owns the tool's state (m_state); its command handlers
// read their controls, hand the work to scan/ and show the outcome. The
// searches and the server test probe on a worker thread while the window
// stays live (app/windows/LiveWait.h): it repaints, shows each status text,
// drops other input, and Esc / the close box / "Beenden" stop the command
// and close the window.
#pragma once

#include "app/windows/CDLGHelp.h"
#include "app/windows/CListCtrlEx.h"
#include "app/windows/CYellowEdit.h"
#include "app/windows/DialogFonts.h"
#include "net/Probes.h"
#include "scan/Palette.h"
#include "scan/Protocol.h"
#include "scan/ScanOptions.h"
#include "scan/ToolState.h"

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

namespace qamo {
class ScanObserver;
}

class CQAMO_IPDlg {
public:
    // Starts the program that shows the protocol file and returns a handle
    // that is signalled when it has ended (or nullptr when none could start).
    using EditorLauncher = std::function<HANDLE(const std::wstring& path)>;

    explicit CQAMO_IPDlg(std::unique_ptr<qamo::Probes> probes);
    ~CQAMO_IPDlg();
    CQAMO_IPDlg(const CQAMO_IPDlg&) = delete;
    CQAMO_IPDlg& operator=(const CQAMO_IPDlg&) = delete;

    // Creates and shows the window; nullptr when that failed.
    HWND Create();
    HWND GetSafeHwnd() const { return m_hWnd; }
    // Gives the window its keys: F1 opens the help, then the dialog keys
    // (Tab, Esc, ...). True when the message was used up.
    bool PreTranslateMessage(MSG& msg);
    // Called once the window has been destroyed (the application ends its loop).
    void SetDestroyedHook(std::function<void()> hook) { m_destroyedHook = std::move(hook); }

    // The tool's state, for the tests.
    qamo::ToolState& State() { return m_state; }
    const qamo::Palette& GetPalette() const { return m_palette; }
    qamo::CListCtrlEx& ColourList() { return m_colourList; }
    CDLGHelp& HelpDialog() { return m_helpDialog; }

    // Command handlers, one per button.
    void OnTestServers();
    void OnSearchFree();
    void OnScanRange();
    void OnRefillLists();
    void OnWriteProtocol();
    void OnHelpInfo();

    // Test hooks: the pause of the server test, the clock of the protocol,
    // the program that shows the protocol (default: notepad.exe).
    void SetSleepFunction(std::function<void(std::chrono::milliseconds)> sleep) {
        m_sleep = std::move(sleep);
    }
    void SetClock(std::function<qamo::ProtocolTime()> clock) { m_clock = std::move(clock); }
    void SetEditorLauncher(EditorLauncher launcher) { m_editorLauncher = std::move(launcher); }

private:
    // Marks a command as running for its lifetime; another command is turned
    // away meanwhile and a request to close waits for its end.
    class CommandScope {
    public:
        explicit CommandScope(CQAMO_IPDlg& window) : m_window(window) { m_window.m_commandRunning = true; }
        ~CommandScope();
        CommandScope(const CommandScope&) = delete;
        CommandScope& operator=(const CommandScope&) = delete;

    private:
        CQAMO_IPDlg& m_window;
    };

    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(int id, int notification);
    INT_PTR OnCtlColor(HDC dc, HWND control);
    void OnShowWindow();
    void RequestClose();
    void Close();

    void RefillLists();
    void OnAddressSelected();
    void FillAddressSelector();
    void ArrangeResultList();
    void SetRangeFields(const std::string& first, const std::string& last);
    void SetAddressField(int id, const std::string& dotted);
    void SetStatusText(const std::string& text);
    void SetSearchButtonsEnabled(bool enabled);
    void RunSearch(const std::function<void(qamo::ScanObserver&, std::stop_token)>& search);
    // Runs work on a worker while the window stays live; a close request
    // stops it.
    void RunOnWorker(const std::function<void(std::stop_token)>& work);
    qamo::ScanOptions ReadScanOptions() const;
    void InitPlainList();
    void InitColourList();
    void AddResultRow(const qamo::HostRecord& host, int row);
    bool IsChecked(int id) const;
    std::string ControlText(int id) const;
    int ProfileSelection() const;

    // What the tool knows. While a search or the server test runs, only its
    // worker touches it (through the reference the handler hands over); the
    // window reads it again once the worker has ended.
    qamo::ToolState m_state;
    std::unique_ptr<qamo::Probes> m_netTools;
    HWND m_hWnd = nullptr;
    HICON m_hIcon = nullptr;
    CDLGHelp m_helpDialog;
    qamo::CListCtrlEx m_colourList;
    HWND m_plainList = nullptr;
    qamo::CYellowEdit m_editVarno, m_editOstrum, m_editDownload;
    qamo::DialogFonts m_fonts;
    qamo::Palette m_palette;
    bool m_commandRunning = false;
    bool m_closeRequested = false;
    std::stop_source* m_runningStop = nullptr;  // the command under way, if it can be stopped
    std::function<void()> m_destroyedHook;
    std::function<void(std::chrono::milliseconds)> m_sleep;  // empty: a real pause
    std::function<qamo::ProtocolTime()> m_clock;             // empty: the local time
    EditorLauncher m_editorLauncher;                         // empty: notepad.exe
};
