// The main window of QAMO-IP on Windows: a modeless dialog built from dialog
// template 102 (layout/DialogTemplates.cpp). Its rules are those of the Qt
// window, written once in present/MainPresenter (which holds the tool's
// state); this window implements the view primitives of present/MainView.h
// over Win32 controls, and its command handlers are one-line calls of the
// presenter. The searches and the server test probe on a worker thread while
// the window stays live (app/windows/LiveWait.h): it repaints, shows each
// status text and the rows as they come, drops other input but for the
// search's own button ("Anhalten"), and Esc / the close box / "Beenden" stop
// the command and close the window. The frame can be made larger: the list
// grows (ResizableLayout).
#pragma once

#include "app/windows/CDLGHelp.h"
#include "app/windows/CListCtrlEx.h"
#include "app/windows/CYellowEdit.h"
#include "app/windows/CellToolTips.h"
#include "app/windows/DialogFonts.h"
#include "app/windows/ResizableLayout.h"
#include "app/windows/WaitCursor.h"
#include "net/Probes.h"
#include "present/MainPresenter.h"
#include "present/MainView.h"

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

class CQAMO_IPDlg : private qamo::MainView {
public:
    // Starts the program that shows the protocol file and returns a handle
    // that is signalled when it has ended (or nullptr when none could start).
    using EditorLauncher = std::function<HANDLE(const std::wstring& path)>;
    // Asks where to save (the file dialog "Speichern unter…").
    using SaveDialog = std::function<std::optional<SaveTarget>(const std::string& suggestedName,
                                                               const std::vector<SaveFormat>& formats)>;

    explicit CQAMO_IPDlg(std::unique_ptr<qamo::Probes> probes);
    ~CQAMO_IPDlg() override;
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
    qamo::ToolState& State() { return m_presenter.State(); }
    const qamo::Palette& GetPalette() const { return m_presenter.GetPalette(); }
    qamo::CListCtrlEx& ColourList() { return m_colourList; }
    CDLGHelp& HelpDialog() { return m_helpDialog; }
    qamo::CellToolTips& ColourListTips() { return m_colourListTips; }

    // Command handlers, one per button.
    void OnTestServers() { m_presenter.OnTestServers(); }
    void OnSearchFree() { m_presenter.OnSearchFree(); }
    void OnScanRange() { m_presenter.OnScanRange(); }
    void OnRefillLists() { m_presenter.OnRefillLists(); }
    void OnWriteProtocol() { m_presenter.OnWriteProtocol(); }
    void OnSaveAs() { m_presenter.OnSaveAs(); }
    void OnHelpInfo() { m_presenter.OnHelpInfo(); }
    void OnFilterChanged() { m_presenter.OnFilterChanged(); }
    void OnWatchToggled() { m_presenter.OnWatchToggled(); }
    void OnSortColumn(int column) { m_presenter.OnSortColumn(column); }
    // The rows of the result list: its menu (right click, the menu key), a
    // double click, Ctrl+C.
    void OnRowMenu() { m_presenter.OnRowMenu(); }
    void OnRowDoubleClicked() { m_presenter.OnRowDoubleClicked(); }
    void OnCopyRows() { m_presenter.OnCopyRows(); }

    // True once the running command has been asked to stop. Thread-safe.
    bool StopRequested() const { return m_presenter.StopRequested(); }

    // Test hooks: the pause of the server test, the clock of the protocol,
    // the program that shows the protocol (default: notepad.exe), the
    // question where to save (default: the system's file dialog).
    void SetSleepFunction(std::function<void(std::chrono::milliseconds)> sleep) {
        m_presenter.SetSleepFunction(std::move(sleep));
    }
    void SetClock(std::function<qamo::ProtocolTime()> clock) { m_presenter.SetClock(std::move(clock)); }
    // How "Beobachten" hears devices here (the neighbour table between the
    // sweeps); the tests' pause and clock of the watch.
    void SetWatchSupport(qamo::WatchSupport support) { m_presenter.SetWatchSupport(std::move(support)); }
    void SetEditorLauncher(EditorLauncher launcher) { m_editorLauncher = std::move(launcher); }
    void SetSaveDialog(SaveDialog dialog) { m_saveDialog = std::move(dialog); }
    // Test hook: takes the URL instead of the user's browser; true: started.
    using BrowserOpener = std::function<bool(const std::wstring& url)>;
    void SetBrowserOpener(BrowserOpener opener) { m_browserOpener = std::move(opener); }
    // The status line's tooltip control (the whole text of a cut one).
    HWND StatusToolTip() const { return m_statusTip; }

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(int id, int notification);
    INT_PTR OnCtlColor(HDC dc, HWND control);
    INT_PTR OnNotify(const NMHDR& header, LPARAM lParam);
    void OnShowWindow();
    void OnContextMenu(HWND control, LPARAM place);
    void CreateStatusToolTip();
    void UpdateStatusToolTip();
    int ColumnWidth(HWND list, int column) const;
    void RequestClose();
    void Close();

    void OnAddressSelected() { m_presenter.OnAddressSelected(); }
    void ArrangeResultList();
    void SetAddressField(int id, const std::string& dotted);
    void InitPlainList();
    void InitColourList();
    void AddResultRow(const qamo::ResultRow& row, int index);
    qamo::CYellowEdit* ServerField(int id);

    // The view primitives (present/MainView.h), in MainViewPrimitives.cpp
    // and ProtocolView.cpp.
    void SetText(int id, const std::string& text) override;
    std::string Text(int id) const override;
    bool IsChecked(int id) const override;
    void SetChecked(int id, bool checked) override;
    void Enable(int id, bool enabled) override;
    void Focus(int id) override;
    void SetChoices(int id, const std::vector<std::string>& items) override;
    int Selection(int id) const override;
    void SetFieldColour(int id, qamo::Colorref background) override;
    void Repaint(int id) override;
    void ClearRows() override;
    void AppendRows(const std::vector<qamo::ResultRow>& rows) override;
    void ShowSortColumn(const qamo::RowOrder& order) override;
    void ShowWaitCursor(bool shown) override;
    void HoldUserInput(bool held, const std::vector<int>& liveControls) override;
    void RunWhileLive(const std::function<void()>& work) override;
    void RunOnWindowThread(const std::function<void()>& call) override;
    qamo::ProtocolShown ShowProtocol(const std::string& fileName, const std::string& bytes) override;
    std::optional<SaveTarget> AskSaveTarget(const std::string& suggestedName,
                                            const std::vector<SaveFormat>& formats) override;
    void ShowHelp() override;
    void CloseWindow() override;
    std::vector<std::size_t> SelectedRows() const override;
    void SelectRow(std::size_t place) override;
    std::optional<std::size_t> ShowRowMenu(const std::vector<MenuItem>& items) override;
    void CopyToClipboard(const std::string& text) override;
    bool OpenInBrowser(const std::string& url) override;

    std::unique_ptr<qamo::Probes> m_netTools;
    qamo::MainPresenter m_presenter;
    HWND m_hWnd = nullptr;
    HICON m_hIcon = nullptr;
    CDLGHelp m_helpDialog;
    qamo::CListCtrlEx m_colourList;
    qamo::CellToolTips m_colourListTips;
    HWND m_plainList = nullptr;
    qamo::ResizableLayout m_layout;
    std::vector<int> m_liveControls;  // the controls that take input during a command
    qamo::CYellowEdit m_editVarno, m_editOstrum, m_editDownload;
    qamo::DialogFonts m_fonts;
    std::unique_ptr<qamo::WaitCursor> m_waitCursor;  // while the presenter shows it
    std::function<void()> m_destroyedHook;
    EditorLauncher m_editorLauncher;  // empty: notepad.exe
    SaveDialog m_saveDialog;          // empty: GetSaveFileNameW
    BrowserOpener m_browserOpener;    // empty: ShellExecuteW
    POINT m_menuPlace{};              // where the row menu opens (screen)
    HWND m_statusTip = nullptr;       // owned by the window
    std::wstring m_statusTipText;
};
