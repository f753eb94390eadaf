// The main window of QAMO-IP.
//
// How the parts fit together: the window is built from dialog template 102
// (layout/DialogTemplates.cpp, shared with the Win32 window) and owns all
// the state the tool has (m_state, a ToolState: this PC's addresses, the
// hosts of the last search, the server settings).
// Its command handlers stay thin: they read their controls, hand the work to
// the logic in scan/ (which probes through the Probes seam of net/), and show
// the outcome. Long commands run their probing on a worker thread while the
// handler waits without taking user input (platform/RunWhileWaiting.h), so
// the window keeps repainting and the status line shows every address.
#pragma once

#include "app/CDLGHelp.h"
#include "net/Probes.h"
#include "scan/Palette.h"
#include "scan/Protocol.h"
#include "scan/ScanOptions.h"
#include "scan/ToolState.h"

#include <QDialog>
#include <QFont>

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace qamo {
class CListCtrlEx;
class CYellowEdit;
class ReportListView;
class ScanObserver;
class UserInputGate;
}  // namespace qamo

class CQAMO_IPDlg : public QDialog {
    Q_OBJECT
public:
    explicit CQAMO_IPDlg(std::unique_ptr<qamo::Probes> probes, QWidget* parent = nullptr);
    ~CQAMO_IPDlg() override;

    // The tool's state, for the tests.
    qamo::ToolState& State() { return m_state; }
    const qamo::Palette& GetPalette() const { return m_palette; }

    // Command handlers, one per button.
    void OnTestServers();
    void OnSearchFree();
    void OnScanRange();
    void OnRefillLists();
    void OnWriteProtocol();
    void OnHelpInfo();

    // While a command runs, closing stops it and closes the window after it.
    void done(int result) override;

    // True once the running command has been asked to stop ("Beenden", Esc,
    // the close box, the application quitting). Thread-safe.
    bool StopRequested() const { return m_commandStop.stop_requested(); }

    // Test hooks: the pause of the server test, the clock of the protocol.
    void SetSleepFunction(std::function<void(std::chrono::milliseconds)> sleep) {
        m_sleep = std::move(sleep);
    }
    void SetClock(std::function<qamo::ProtocolTime()> clock) { m_clock = std::move(clock); }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ConnectMessageMap();
    // Marks a command as running for its lifetime: the buttons that would
    // start another command look disabled, and user input to the window is
    // dropped (platform/UserInputGate.h) but for "Beenden" and Esc, which,
    // like the close box, stop the command and close the window once it has
    // ended.
    class CommandScope {
    public:
        explicit CommandScope(CQAMO_IPDlg& window);
        ~CommandScope();
        CommandScope(const CommandScope&) = delete;
        CommandScope& operator=(const CommandScope&) = delete;

    private:
        CQAMO_IPDlg& m_window;
        std::unique_ptr<qamo::UserInputGate> m_gate;
    };
    // Asks the running command to stop and the window to close afterwards.
    void RequestStopAndClose();
    void SetCommandButtonsEnabled(bool enabled);

    void OnShowWindow();
    void RefillLists();
    void OnAddressSelected(int index);
    void CreateFonts();
    void FillAddressSelector();
    void ArrangeResultList();
    void SetRangeFields(const std::string& first, const std::string& last);
    void SetStatusText(const QString& text);
    void SetSearchButtonsEnabled(bool enabled);
    // Runs a search's probing on a worker while the window waits, then gives
    // the buttons back and refills the lists, also when the search failed.
    void RunSearch(const std::function<void(qamo::ScanObserver&)>& search);
    qamo::ScanOptions ReadScanOptions() const;
    // False, with a status text that says why, when no echo request can be sent.
    bool EchoRequestsAllowed();
    bool IsChecked(int id) const;
    QString ControlText(int id) const;

    // What the tool knows. While a search or the server test runs, only its
    // worker touches it (through the reference the handler hands over); the
    // window reads it again once the worker has ended.
    qamo::ToolState m_state;
    std::unique_ptr<qamo::Probes> m_netTools;
    CDLGHelp m_helpDialog;
    qamo::CListCtrlEx* m_colourList = nullptr;
    QIcon m_hIcon;
    qamo::ReportListView* m_plainList = nullptr;
    QFont m_fontNormal, m_fontBold, m_fontSmall;
    qamo::CYellowEdit* m_editVarno = nullptr;
    qamo::CYellowEdit* m_editOstrum = nullptr;
    qamo::CYellowEdit* m_editDownload = nullptr;
    qamo::Palette m_palette;
    bool m_commandRunning = false;
    bool m_closeRequested = false;
    std::stop_source m_commandStop;                          // a fresh one for every command
    std::function<void(std::chrono::milliseconds)> m_sleep;  // empty: a real pause
    std::function<qamo::ProtocolTime()> m_clock;             // empty: the local time
};
