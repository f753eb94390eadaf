// The main window of QAMO-IP on Qt.
//
// How the parts fit together: the window is built from dialog template 102
// (layout/DialogTemplates.cpp). Its rules (the start texts, both searches,
// the server test, the lists, the protocol, closing during a command) live
// once in present/MainPresenter, which also holds the tool's state; the
// window implements the view primitives of present/MainView.h over its Qt
// controls, and its command handlers are one-line calls of the presenter.
// Long commands run their probing on a worker thread while the window waits
// without taking user input (platform/RunWhileWaiting.h), so it keeps
// repainting and the status line shows every address.
#pragma once

#include "app/CDLGHelp.h"
#include "net/Probes.h"
#include "present/MainPresenter.h"
#include "present/MainView.h"

#include <QDialog>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace qamo {
class CListCtrlEx;
class ReportListView;
class UserInputGate;
class WaitCursor;
}  // namespace qamo

class CQAMO_IPDlg : public QDialog, private qamo::MainView {
    Q_OBJECT
public:
    explicit CQAMO_IPDlg(std::unique_ptr<qamo::Probes> probes, QWidget* parent = nullptr);
    ~CQAMO_IPDlg() override;

    // The tool's state, for the tests.
    qamo::ToolState& State() { return m_presenter.State(); }
    const qamo::Palette& GetPalette() const { return m_presenter.GetPalette(); }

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

    // While a command runs, closing stops it and closes the window after it.
    void done(int result) override;

    // True once the running command has been asked to stop ("Beenden", Esc,
    // the close box, the application quitting). Thread-safe.
    bool StopRequested() const { return m_presenter.StopRequested(); }

    // Test hooks: the pause of the server test, the clock of the protocol.
    void SetSleepFunction(std::function<void(std::chrono::milliseconds)> sleep) {
        m_presenter.SetSleepFunction(std::move(sleep));
    }
    void SetClock(std::function<qamo::ProtocolTime()> clock) { m_presenter.SetClock(std::move(clock)); }
    // How this platform watches (its listener, this PC's networks); the
    // tests' pause and clock of the watch.
    void SetWatchSupport(qamo::WatchSupport support) { m_presenter.SetWatchSupport(std::move(support)); }
    // Test hook: answers "Speichern unter…" instead of the file dialog.
    using SaveDialog = std::function<std::optional<qamo::MainView::SaveTarget>(
        const std::string& suggestedName, const std::vector<qamo::MainView::SaveFormat>& formats)>;
    void SetSaveDialog(SaveDialog dialog) { m_saveDialog = std::move(dialog); }
    // Test hook: takes the URL instead of the user's browser; true: started.
    using BrowserOpener = std::function<bool(const QUrl& url)>;
    void SetBrowserOpener(BrowserOpener opener) { m_browserOpener = std::move(opener); }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ConnectMessageMap();
    void OnShowWindow();
    void OnAddressSelected() { m_presenter.OnAddressSelected(); }
    void CreateFonts();
    void ArrangeResultList();
    void PlaceControls();
    void ShowStatusText();

    // The view primitives (present/MainView.h), in MainViewPrimitives.cpp and
    // ProtocolView.cpp.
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
    CDLGHelp m_helpDialog;
    qamo::CListCtrlEx* m_colourList = nullptr;
    QIcon m_hIcon;
    qamo::ReportListView* m_plainList = nullptr;
    QFont m_fontNormal, m_fontBold, m_fontSmall;
    std::unique_ptr<qamo::UserInputGate> m_inputGate;  // while a command runs
    std::unique_ptr<qamo::WaitCursor> m_waitCursor;    // while the presenter shows it
    // The controls' places at the window's arranged (smallest) size, from
    // which a larger window is laid out.
    std::map<int, QRect> m_arrangedPlaces;
    QSize m_arrangedSize;
    SaveDialog m_saveDialog;
    qamo::RowOrder m_sortOrder;     // the header's mark
    QString m_saveFolder;           // where "Speichern unter…" saved last
    BrowserOpener m_browserOpener;  // empty: QDesktopServices
    QPoint m_menuPlace;             // where the row menu opens (global)
    QString m_statusText;           // the status line's whole text
};
