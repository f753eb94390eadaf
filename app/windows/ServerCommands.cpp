// The server reachability test of the main window (button 1007). The steps,
// texts and colours are in scan/ServerTest; this handler runs them on a
// worker and shows each change in the three result fields at once.
#include "app/windows/CQAMO_IPDlg.h"
#include "app/windows/LiveWait.h"
#include "app/windows/WaitCursor.h"
#include "layout/ControlIds.h"
#include "scan/ServerTest.h"

using namespace qamo::ids;

namespace {

// Carries the test's display changes from the worker to the window. Every
// call waits until the window has done it, so a field shows its new state
// before the next probe starts.
class ServerFieldsObserver final : public qamo::ServerTestObserver {
public:
    ServerFieldsObserver(HWND window, std::array<qamo::CYellowEdit*, 3> fields, const qamo::Palette& palette)
        : m_window(window), m_fields(fields), m_palette(palette) {}

    void SetFieldColour(qamo::ServerField field, qamo::FieldColour colour) override {
        qamo::CYellowEdit* edit = Field(field);
        const qamo::Colorref value = qamo::ColourFor(colour, m_palette);
        qamo::RunOnWindowThread(m_window, [edit, value] { edit->SetBkColor(value); });
    }
    void SetFieldText(qamo::ServerField field, const std::string& text) override {
        qamo::CYellowEdit* edit = Field(field);
        qamo::RunOnWindowThread(m_window, [edit, &text] { edit->SetWindowText(text); });
    }
    void RepaintField(qamo::ServerField field) override {
        qamo::CYellowEdit* edit = Field(field);
        qamo::RunOnWindowThread(m_window, [edit] { ::UpdateWindow(edit->GetSafeHwnd()); });
    }
    void RepaintWindow() override {
        HWND window = m_window;
        qamo::RunOnWindowThread(m_window, [window] { ::UpdateWindow(window); });
    }

private:
    qamo::CYellowEdit* Field(qamo::ServerField field) const {
        return m_fields[static_cast<std::size_t>(field)];
    }

    HWND m_window;
    std::array<qamo::CYellowEdit*, 3> m_fields;
    const qamo::Palette& m_palette;
};

}  // namespace

void CQAMO_IPDlg::OnTestServers() {
    if (m_commandRunning) return;
    CommandScope command(*this);
    const HWND button = ::GetDlgItem(m_hWnd, kIdTestServersButton);
    ::EnableWindow(button, FALSE);
    {
        qamo::WaitCursor waitCursor;
        const int selection = ProfileSelection();
        ServerFieldsObserver observer(m_hWnd, {&m_editVarno, &m_editOstrum, &m_editDownload}, m_palette);
        try {
            RunOnWorker([&](std::stop_token) {
                qamo::RunServerTest(m_state.m_settings, *m_netTools, selection, observer, m_sleep);
            });
        } catch (...) {
            // The test has no failure path of its own; should the worker fail
            // all the same (memory), the fields keep what they showed and the
            // button comes back.
        }
    }
    ::EnableWindow(button, TRUE);
}
