// What the user's input does while a command runs, delivered the way real
// input arrives: through the window system's event queue
// (QWindowSystemInterface), from the worker's side while it probes. "Beenden",
// Esc, the close box and the application ending stop the search and close
// the window; every other click and key is dropped and never replayed later.
#include "WindowFixture.h"
#include "platform/RunWhileWaiting.h"
#include "scan/WatchText.h"
#include "widgets/CIPAddressCtrl.h"
#include "widgets/CListCtrlEx.h"

#include <QCheckBox>
#include <QInputDevice>
#include <QLabel>
#include <QLineEdit>
#include <QPointingDevice>
#include <QPushButton>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace qamo::test {
namespace {

using namespace std::chrono_literals;

void ScriptSilentLan(FakeProbes& probes) {
    probes.SetLocalAddresses("192.168.1.20");
    probes.Answering("192.168.1.2", "02:10:00:00:00:02");
}

// The window system interface makes the default input devices on first use,
// as children of the application: that must happen on its thread, not on the
// worker that sends the input.
void MakeInputDevices() {
    (void)QPointingDevice::primaryPointingDevice();
    (void)QInputDevice::primaryKeyboard();
}

// Where to click a control, in the window's coordinates; taken on the
// user-interface thread before the worker starts.
QPointF CentreOf(const OpenWindow& open, int id) {
    QWidget* control = open.Control(id);
    return QPointF(control->mapTo(open.window.get(), control->rect().center()));
}

// Called on the worker thread: a click as the window system reports it.
void QueueClick(QWindow* window, QPointF at) {
    QWindowSystemInterface::handleMouseEvent(window, at, at, Qt::LeftButton, Qt::LeftButton,
                                             QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent(window, at, at, Qt::NoButton, Qt::LeftButton,
                                             QEvent::MouseButtonRelease);
}

void QueueKey(QWindow* window, int key, const QString& text = {}) {
    QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyPress, key, Qt::NoModifier, text);
    QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyRelease, key, Qt::NoModifier, text);
}

// Waits on the worker until the window has taken the stop request. Not a
// time-out of the behaviour: the bound only keeps a broken build from hanging.
bool WaitForStopRequest(const CQAMO_IPDlg& window) {
    const auto giveUp = std::chrono::steady_clock::now() + 60s;
    while (!window.StopRequested()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// QCoreApplication::exit() leaves every later local loop ending at once until
// the application's own loop runs again; the tests go on in the same process.
void ForgetExitRequest() {
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    QApplication::exec();
}

void StartRangeScan(const OpenWindow& open) {
    open.Control<CIPAddressCtrl>(1020)->setText(QStringLiteral("192.168.1.1"));
    open.Control<CIPAddressCtrl>(1021)->setText(QStringLiteral("192.168.1.40"));
    open.Control<QPushButton>(1025)->click();
}

TEST(InputDuringSearch, StopInputsEndTheSearchAndCloseTheWindow) {
    struct Case {
        const char* name;
        std::function<void(QWindow*, QPointF beenden)> input;
    };
    const std::vector<Case> cases = {
        {"Beenden clicked", [](QWindow* w, QPointF beenden) { QueueClick(w, beenden); }},
        {"Esc pressed", [](QWindow* w, QPointF) { QueueKey(w, Qt::Key_Escape); }},
        {"close box", [](QWindow* w, QPointF) { QWindowSystemInterface::handleCloseEvent(w); }},
        {"desktop ends the application",
         [](QWindow*, QPointF) { QWindowSystemInterface::handleApplicationTermination(); }},
        {"application loop told to exit",
         [](QWindow*, QPointF) {
             QMetaObject::invokeMethod(
                 qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeInputDevices();
        const OpenWindow open = ShowMainWindow(ScriptSilentLan);
        QWindow* window = open.window->windowHandle();
        const QPointF beenden = CentreOf(open, 2);
        std::atomic<bool> stopSeen{false};
        open.probes->onCall = [&](const std::string& call) {
            if (call != "Ping 192.168.1.3 500") return;
            c.input(window, beenden);
            stopSeen = WaitForStopRequest(*open.window);
        };
        StartRangeScan(open);
        EXPECT_TRUE(stopSeen.load());
        EXPECT_EQ(open.probes->CallsStartingWith("Ping").size(), 3u) << "stopped after the probe under way";
        EXPECT_FALSE(open.window->isVisible()) << "closed once the search had stopped";
        EXPECT_EQ(open.window->result(), QDialog::Rejected);
        // Nothing is left over to arrive later.
        QWindowSystemInterface::flushWindowSystemEvents();
        QApplication::processEvents();
        EXPECT_FALSE(open.window->isVisible());
        ForgetExitRequest();
    }
}

// The scan's own button reads "Anhalten" while it runs: a real click on it
// stops the scan, keeps what was probed to the end, and the window stays.
TEST(InputDuringSearch, AnhaltenStopsTheSearchAndKeepsItsRows) {
    MakeInputDevices();
    const OpenWindow open = ShowMainWindow(ScriptSilentLan);
    for (int id : {1032, 1033}) open.Control<QCheckBox>(id)->setChecked(true);
    QWindow* window = open.window->windowHandle();
    const QPointF scanButton = CentreOf(open, 1025);
    std::atomic<bool> stopSeen{false};
    open.probes->onCall = [&](const std::string& call) {
        if (call != "Ping 192.168.1.3 500") return;
        QueueClick(window, scanButton);
        stopSeen = WaitForStopRequest(*open.window);
    };
    StartRangeScan(open);
    EXPECT_TRUE(stopSeen.load());
    EXPECT_TRUE(open.window->isVisible());
    EXPECT_EQ(open.Status(), "Angehalten nach 2 von 40 Adressen");
    EXPECT_EQ(open.Control<CListCtrlEx>(1015)->GetItemCount(), 2);
    EXPECT_EQ(open.Control<QPushButton>(1025)->text(), "IP Bereich durchsuchen");
    EXPECT_TRUE(open.Control(1025)->isEnabled());

    // The next scan runs to its end.
    open.probes->onCall = nullptr;
    StartRangeScan(open);
    EXPECT_EQ(open.Control<CListCtrlEx>(1015)->GetItemCount(), 40);
}

TEST(InputDuringSearch, OtherClicksAndKeysAreDroppedNotReplayed) {
    MakeInputDevices();
    const OpenWindow open = ShowMainWindow(ScriptSilentLan);
    QWindow* window = open.window->windowHandle();
    const QPointF devicesBox = CentreOf(open, 1034);
    const QPointF refillButton = CentreOf(open, 1030);
    const QPointF countField = CentreOf(open, 1017);
    bool injected = false;
    open.probes->onCall = [&](const std::string& call) {
        if (call != "Ping 192.168.1.3 500") return;
        injected = true;
        QueueClick(window, devicesBox);
        QueueClick(window, refillButton);
        QueueClick(window, countField);
        QueueKey(window, Qt::Key_Space, QStringLiteral(" "));  // the focus is on check box 1032
        QueueKey(window, Qt::Key_7, QStringLiteral("7"));
        // The window takes all of it now, while the search runs.
        QWindowSystemInterface::flushWindowSystemEvents();
    };
    StartRangeScan(open);
    ASSERT_TRUE(injected);
    EXPECT_EQ(open.probes->CallsStartingWith("Ping").size(), 40u) << "the search ran to its end";
    const QString status = open.Status();

    // Whatever had only been held back would arrive now.
    QWindowSystemInterface::flushWindowSystemEvents();
    QApplication::processEvents();
    EXPECT_TRUE(open.window->isVisible());
    EXPECT_FALSE(open.Control<QCheckBox>(1032)->isChecked());
    EXPECT_FALSE(open.Control<QCheckBox>(1034)->isChecked());
    EXPECT_EQ(open.Control<QLineEdit>(1017)->text(), "5");
    EXPECT_EQ(open.Status(), status);
    EXPECT_EQ(open.window->State().m_hosts.size(), 40u);
}

TEST(InputDuringSearch, BeendenDuringTheServerTestStopsItAndCloses) {
    MakeInputDevices();
    const OpenWindow open = ShowMainWindow(ScriptSilentLan);
    QWindow* window = open.window->windowHandle();
    const QPointF beenden = CentreOf(open, 2);
    bool injected = false;
    open.probes->onCall = [&](const std::string& call) {
        if (injected || call.rfind("Ping ", 0) != 0) return;
        injected = true;
        QueueClick(window, beenden);
        WaitForStopRequest(*open.window);
    };
    open.Control<QPushButton>(1007)->click();
    ASSERT_TRUE(injected);
    EXPECT_EQ(open.probes->CallsStartingWith("Ping").size(), 1u) << "no further server was probed";
    EXPECT_FALSE(open.window->isVisible());
}

}  // namespace
}  // namespace qamo::test

namespace qamo::test {
namespace {

// "Beobachten": a click starts the watch, which sweeps again at each pause;
// a real click on the box meanwhile (the live control beside "Anhalten")
// ends it, and the rows with their marks stay.
TEST(WatchInTheWindow, ASecondClickOnBeobachtenEndsTheWatchAndKeepsItsRows) {
    MakeInputDevices();
    const OpenWindow open = ShowMainWindow(ScriptSilentLan);
    for (int id : {1032, 1033}) open.Control<QCheckBox>(id)->setChecked(true);
    open.Control<CIPAddressCtrl>(1020)->setText(QStringLiteral("192.168.1.1"));
    open.Control<CIPAddressCtrl>(1021)->setText(QStringLiteral("192.168.1.5"));
    QWindow* window = open.window->windowHandle();
    const QPointF watchBox = CentreOf(open, 1064);
    WatchTime now = WatchTime{} + std::chrono::hours(1000);
    int pauses = 0;
    std::atomic<bool> stopSeen{false};
    WatchSupport support;
    support.clock = [&] { return now; };
    support.localNetworks = [] { return std::vector<LocalNetwork>{*ParseLocalNetwork("192.168.1.20/24")}; };
    support.wait = [&](std::chrono::milliseconds pause, std::stop_token) {
        // On the watch's worker, between two sweeps.
        now += pause;
        if (++pauses == 1) {
            open.probes->Answering("192.168.1.4", "02:3A:7D:00:00:04");
            return;
        }
        QueueClick(window, watchBox);
        stopSeen = WaitForStopRequest(*open.window);
    };
    open.window->SetWatchSupport(support);
    open.Control<QCheckBox>(1064)->click();  // returns once the watch has ended

    EXPECT_TRUE(stopSeen.load());
    EXPECT_EQ(pauses, 2);
    EXPECT_FALSE(open.Control<QCheckBox>(1064)->isChecked());
    EXPECT_EQ(open.Control<QPushButton>(1025)->text(), "IP Bereich durchsuchen");
    EXPECT_TRUE(open.Control(1025)->isEnabled());
    EXPECT_EQ(open.Status(), QString::fromUtf8("Beobachtung beendet: 2 Geräte gesehen"));
    auto* list = open.Control<CListCtrlEx>(1015);
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(1, 2), "192.168.1.4");
    EXPECT_EQ(list->GetItemText(1, 5),
              QString::fromStdString("neu " + WatchClockText(WatchTime{} + std::chrono::hours(1000) + 5s)));
    EXPECT_EQ(list->GetItemText(0, 5), "");
    if (const char* folder = std::getenv("QAMO_SCREENSHOT_DIR"))
        open.window->grab().save(QString::fromUtf8(folder) + QStringLiteral("/watch-window.png"));
}

}  // namespace
}  // namespace qamo::test
