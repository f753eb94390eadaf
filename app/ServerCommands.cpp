// The server reachability test of the main window (button 1007). The steps,
// texts and colours are in scan/ServerTest; this handler runs them while the
// window waits and shows each change in the three result fields at once.
#include "app/CQAMO_IPDlg.h"
#include "app/DialogBuilder.h"
#include "layout/ControlIds.h"
#include "platform/RunWhileWaiting.h"
#include "platform/WaitCursor.h"
#include "scan/ServerTest.h"
#include "scan/StoppableProbes.h"
#include "widgets/CYellowEdit.h"

#include <QComboBox>
#include <QPushButton>

#include <condition_variable>
#include <mutex>

using qamo::FindControl;
using namespace qamo::ids;

namespace {

// Carries the test's display changes from the worker to the window. Every
// call waits until the window has done it, so a field shows its new state
// before the next probe starts.
class ServerFieldsObserver final : public qamo::ServerTestObserver {
public:
    ServerFieldsObserver(QWidget* window, std::array<qamo::CYellowEdit*, 3> fields,
                         const qamo::Palette& palette)
        : m_window(window), m_fields(fields), m_palette(palette) {}

    void SetFieldColour(qamo::ServerField field, qamo::FieldColour colour) override {
        qamo::CYellowEdit* edit = Field(field);
        const qamo::Colorref value = qamo::ColourFor(colour, m_palette);
        qamo::RunOnUiAndWait(edit, [edit, value] { edit->SetBkColor(value); });
    }
    void SetFieldText(qamo::ServerField field, const std::string& text) override {
        qamo::CYellowEdit* edit = Field(field);
        qamo::RunOnUiAndWait(edit, [edit, text = QString::fromStdString(text)] { edit->setText(text); });
    }
    void RepaintField(qamo::ServerField field) override {
        qamo::CYellowEdit* edit = Field(field);
        qamo::RunOnUiAndWait(edit, [edit] { edit->repaint(); });
    }
    void RepaintWindow() override {
        QWidget* window = m_window;
        qamo::RunOnUiAndWait(window, [window] { window->repaint(); });
    }

private:
    qamo::CYellowEdit* Field(qamo::ServerField field) const {
        return m_fields[static_cast<std::size_t>(field)];
    }

    QWidget* m_window;
    std::array<qamo::CYellowEdit*, 3> m_fields;
    const qamo::Palette& m_palette;
};

}  // namespace

void CQAMO_IPDlg::OnTestServers() {
    // Without echo requests every server would show " ERROR": say why instead.
    if (m_commandRunning || !EchoRequestsAllowed()) return;
    CommandScope command(*this);
    qamo::WaitCursor waitCursor;
    const int selection = FindControl<QComboBox>(this, kIdProfileCombo)->currentIndex();

    // "Beenden" during the test: the probes still to come answer nothing at
    // once, and the pause ends early.
    const std::stop_token stop = m_commandStop.get_token();
    qamo::StoppableProbes probes(*m_netTools, stop);
    const qamo::SleepFunction sleep = m_sleep ? m_sleep : [stop](std::chrono::milliseconds duration) {
        std::mutex mutex;
        std::condition_variable_any woken;
        std::unique_lock lock(mutex);
        woken.wait_for(lock, stop, duration, [] { return false; });
    };
    ServerFieldsObserver observer(this, {m_editVarno, m_editOstrum, m_editDownload}, m_palette);
    try {
        qamo::RunWhileWaiting(
            [&] { qamo::RunServerTest(m_state.m_settings, probes, selection, observer, sleep); },
            [this] { RequestStopAndClose(); });
    } catch (...) {
        // The test has no failure path of its own; should the worker fail all
        // the same (memory), the fields keep what they showed and the button
        // comes back.
    }
    waitCursor.Restore();
}
