// The windows with the real probes, inside the lab (tests/lab/lab.sh has the
// layout): this PC is 192.168.1.20 with MAC 02:10:00:00:00:20. The tests
// refuse to run anywhere but in the lab's PC namespace.
#include "app/CQAMO_IPDlg.h"
#include "app/DialogBuilder.h"
#include "net/SystemProbes.h"
#include "scan/HostRecord.h"
#include "tools/lab/LabEnvironment.h"
#include "widgets/CIPAddressCtrl.h"
#include "widgets/CListCtrlEx.h"
#include "widgets/CYellowEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

#include <regex>

namespace qamo::test {
namespace {

// Drives the main window over SystemProbes, so what the tests expect has to match the lab's real
// hosts. The fixture builds and shows a fresh window for each test, Scan fills in a range and
// clicks the scan button, and the tests then read the controls and window->State(). Nothing waits
// between a click and its checks, so the tests rely on click() returning only once the scan or
// server test has ended.
class LabWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP leaves SetUp before the window is made; googletest then leaves out the test
        // body too, so no test uses the null window.
        if (!lab::InsideLabPc()) GTEST_SKIP() << "not inside the lab's PC namespace";
        window = std::make_unique<CQAMO_IPDlg>(std::make_unique<SystemProbes>());
        window->show();
        // Handles the events that show() has queued, so layout and focus are settled before a test
        // reads them.
        QApplication::processEvents();
    }

    template <class Widget = QWidget>
    Widget* Control(int id) {
        return FindControl<Widget>(window.get(), id);
    }

    // Leaves the check boxes alone: what a test ticks before its first scan still holds for its
    // later ones.
    void Scan(const char* first, const char* last) {
        Control<CIPAddressCtrl>(1020)->setText(QString::fromLatin1(first));
        Control<CIPAddressCtrl>(1021)->setText(QString::fromLatin1(last));
        Control<QPushButton>(1025)->click();
    }

    std::unique_ptr<CQAMO_IPDlg> window;
};

TEST_F(LabWindow, ShowsThisPcsAddressMacAndRange) {
    EXPECT_EQ(Control<QComboBox>(1014)->currentText(), "192.168.1.20");
    EXPECT_EQ(Control<QLineEdit>(1005)->text(), "02:10:00:00:00:20");
    EXPECT_EQ(Control<CIPAddressCtrl>(1020)->text(), "192.168.1.1");
    EXPECT_EQ(Control<CIPAddressCtrl>(1021)->text(), "192.168.1.254");
    EXPECT_EQ(Control<QLabel>(1026)->text(), "Programminfo");
    EXPECT_TRUE(Control<QLabel>(1026)->font().bold());
    EXPECT_EQ(Control<QComboBox>(1031)->currentText(), "Public");
    EXPECT_EQ(window->focusWidget(), Control(1007));
}

TEST_F(LabWindow, RangeScanFindsHostsDevicesNamesAndServices) {
    for (int id : {1024, 1027, 1032, 1033}) Control<QCheckBox>(id)->setChecked(true);
    struct Expected {
        const char* ip;
        std::int32_t state;
        const char* mac;
        const char* name;
    };
    // States are compared whole, so an extra bit fails as surely as a missing one. The two devices
    // differ in HOST_SERVICE_OPEN alone, which is what gives them different row colours below.
    const Expected expected[] = {
        {"192.168.1.29", 0, "", ""},
        {"192.168.1.30", HOST_REACHABLE | HOST_MAC_KNOWN | HOST_QAMO_DEVICE | HOST_SERVICE_OPEN,
         "02:3A:7D:00:00:30", ""},
        {"192.168.1.31", HOST_REACHABLE | HOST_MAC_KNOWN | HOST_QAMO_DEVICE, "02:3A:7D:00:00:31", ""},
    };
    Scan("192.168.1.29", "192.168.1.31");
    const HostTable& hosts = window->State().m_hosts;
    // Has to stop the test on a mismatch, because the loop uses the table's size to index
    // expected.
    ASSERT_EQ(hosts.size(), std::size(expected));
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        EXPECT_EQ(hosts[i].ip, expected[i].ip);
        EXPECT_EQ(hosts[i].state, expected[i].state) << hosts[i].ip;
        EXPECT_EQ(hosts[i].mac, expected[i].mac) << hosts[i].ip;
        EXPECT_EQ(hosts[i].name, expected[i].name) << hosts[i].ip;
    }
    auto* list = Control<CListCtrlEx>(1015);
    ASSERT_EQ(list->GetItemCount(), 3);
    const Palette palette;
    EXPECT_EQ(list->RowBackground(0), palette.ColourFree);
    EXPECT_EQ(list->RowBackground(1), palette.ColourDeviceService);
    EXPECT_EQ(list->RowBackground(2), palette.ColourDevice);
    // The one-at-a-time scan ends with the parallel scan's summary.
    EXPECT_TRUE(std::regex_match(Control<QLabel>(1026)->text().toStdString(),
                                 std::regex("3 Adressen in [0-9]+,[0-9] s: [0-9]+ erreichbar")))
        << Control<QLabel>(1026)->text().toStdString();

    // A named PC and a host whose control-service port is open.
    Scan("192.168.1.10", "192.168.1.10");
    // One host after a scan that gave three: each scan replaces the table instead of adding to it.
    ASSERT_EQ(window->State().m_hosts.size(), 1u);
    EXPECT_EQ(window->State().m_hosts[0].state, HOST_REACHABLE | HOST_MAC_KNOWN | HOST_NAME_KNOWN);
    EXPECT_EQ(window->State().m_hosts[0].name, "buero-pc.lab.invalid");
    EXPECT_EQ(list->RowBackground(0), palette.ColourOccupied);
    Scan("192.168.1.40", "192.168.1.40");
    ASSERT_EQ(window->State().m_hosts.size(), 1u);
    // HOST_QAMO_DEVICE is not set here, yet the row gets the same colour as the device at .30: the
    // open service port alone decides it.
    EXPECT_EQ(window->State().m_hosts[0].state,
              HOST_REACHABLE | HOST_MAC_KNOWN | HOST_NAME_KNOWN | HOST_SERVICE_OPEN);
    EXPECT_EQ(list->RowBackground(0), palette.ColourDeviceService);
}

TEST_F(LabWindow, ServerTestOfThePublicProfile) {
    Control<QPushButton>(1007)->click();
    const Palette palette;
    struct Expected {
        int id;
        const char* text;
        Colorref colour;
    };
    for (const Expected& e : {Expected{1008, "Varno Port 9553 IO", palette.ColourFree},
                              Expected{1009, "Ostrum Port 9547 ERROR", palette.ColourDevice},
                              Expected{1010, "Download Port 9554 IO", palette.ColourFree}}) {
        EXPECT_EQ(Control<CYellowEdit>(e.id)->text(), e.text);
        EXPECT_EQ(Control<CYellowEdit>(e.id)->CtlColor().background, e.colour) << e.id;
    }
    const ServerTestResult& result = window->State().m_settings.m_serverTest;
    // The Ostrum host answers and only its port is closed, so a reachable host is not enough for
    // "IO".
    EXPECT_TRUE(result.varnoReachable && result.varnoPortOpen && result.ostrumReachable);
    EXPECT_FALSE(result.ostrumPortOpen);

    // A picture of the three fields for people to look at (CTest names the folder).
    const QString directory = qEnvironmentVariable("QAMO_SCREENSHOT_DIR");
    // All checks are done by now; without the folder only the picture is left out.
    if (directory.isEmpty()) return;
    QRect area =
        Control(1008)->geometry().united(Control(1009)->geometry()).united(Control(1010)->geometry());
    window->grab(area.adjusted(-4, -4, 4, 4)).save(QDir(directory).filePath("server-test.png"));
}

}  // namespace
}  // namespace qamo::test
