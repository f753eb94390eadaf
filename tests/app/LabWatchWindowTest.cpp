// "Beobachten" in the Qt window with the real probes and the helper's
// listener, inside a lab with the newcomer (tests/lab/lab.sh --newcomer): a
// maker device comes up with an address outside the LAN and announces itself
// (gratuitous ARP, then a DHCP DISCOVER with a host name) while the window
// watches; its row and the plain sentence about its network must show up.
#include "app/CQAMO_IPDlg.h"
#include "app/DialogBuilder.h"
#include "cli/HelperWatchListener.h"
#include "net/HelperProbes.h"
#include "net/ProbeHelperLink.h"
#include "tools/lab/LabEnvironment.h"
#include "widgets/CIPAddressCtrl.h"
#include "widgets/CListCtrlEx.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace qamo::test {
namespace {

using namespace std::chrono_literals;

// Runs lab.sh with the arguments (the lab's id first); true on success.
bool Lab(const std::string& arguments) {
    const std::string command = std::string(QAMO_LAB_SCRIPT) + " " +
                                arguments.substr(0, arguments.find(' ')) + " " + lab::Variable("ID") +
                                arguments.substr(arguments.find(' '));
    return std::system(command.c_str()) == 0;
}

// On the user-interface thread, from the watch's worker: what the window shows.
// The inodes of this process's sockets that are packet or raw sockets.
std::vector<std::string> OwnPacketOrRawSockets() {
    std::set<std::string> special;
    for (const char* table : {"/proc/net/packet", "/proc/net/raw"}) {
        std::ifstream lines(table);
        std::string line;
        std::getline(lines, line);  // the header
        const std::size_t inodeColumn = std::string(table) == "/proc/net/packet" ? 8 : 9;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string field;
            for (std::size_t column = 0; column <= inodeColumn && fields >> field; ++column)
                if (column == inodeColumn) special.insert(field);
        }
    }
    std::vector<std::string> held;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (error || target.rfind("socket:[", 0) != 0) continue;
        const std::string inode = target.substr(8, target.size() - 9);
        if (special.count(inode)) held.push_back(inode);
    }
    return held;
}

template <class Read>
auto OnWindowThread(QWidget* window, Read read) {
    decltype(read()) value{};
    QMetaObject::invokeMethod(
        window, [&] { value = read(); }, Qt::BlockingQueuedConnection);
    return value;
}

TEST(LabWatchWindow, ADeviceAnnouncingAnAddressOutsideTheLanGetsItsRowAndTheSentence) {
    if (!lab::InsideLabPc()) GTEST_SKIP() << "not inside the lab's PC namespace";
    CQAMO_IPDlg window(std::make_unique<HelperProbes>(ProbeHelperSource(QAMO_TEST_PROBE_HELPER)));
    window.show();
    QApplication::processEvents();
    for (int id : {1032, 1033}) FindControl<QCheckBox>(&window, id)->setChecked(true);
    FindControl<CIPAddressCtrl>(&window, 1020)->setText(QStringLiteral("192.168.1.1"));
    FindControl<CIPAddressCtrl>(&window, 1021)->setText(QStringLiteral("192.168.1.60"));
    auto* list = FindControl<CListCtrlEx>(&window, 1015);
    auto* status = FindControl<QLabel>(&window, 1026);
    auto* box = FindControl<QCheckBox>(&window, 1064);

    QString statusSeen;
    QString macSeen, nameSeen;
    std::chrono::milliseconds shownAfter{-1};
    std::vector<std::string> heldDuringWatch{"not looked at"};
    int pauses = 0;
    WatchSupport support;
    support.makeListener = [](Probes& probes,
                              const std::string& nearAddress) -> std::unique_ptr<WatchListener> {
        return std::make_unique<HelperWatchListener>(dynamic_cast<HelperProbes&>(probes), nearAddress);
    };
    support.localNetworks = LocalNetworksOfThisPc;
    support.wait = [&](std::chrono::milliseconds, std::stop_token) {
        if (++pauses > 1) return;
        // After the first sweep: the newcomer comes up and announces itself.
        EXPECT_TRUE(Lab("host-link 77 up"));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(Lab("announce -- eth0 02:3a:7d:00:00:77 192.168.77.9 kamera-77"));
        for (int poll = 0; poll < 200 && shownAfter.count() < 0; ++poll) {
            OnWindowThread(&window, [&] {
                const QString text = status->toolTip().isEmpty() ? status->text() : status->toolTip();
                for (int row = 0; row < list->GetItemCount(); ++row)
                    if (list->GetItemText(row, 2) == "192.168.77.9" &&
                        list->GetItemText(row, 5).contains("kamera-77")) {
                        macSeen = list->GetItemText(row, 3);
                        nameSeen = list->GetItemText(row, 5);
                        statusSeen = text;
                        shownAfter = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start);
                    }
                return 0;
            });
            std::this_thread::sleep_for(50ms);
        }
        // The helpers listen and sweep: the window holds no packet or raw socket.
        heldDuringWatch = OwnPacketOrRawSockets();
        // The user unticks the box.
        QMetaObject::invokeMethod(
            box, [box] { box->click(); }, Qt::QueuedConnection);
    };
    window.SetWatchSupport(support);
    box->click();  // returns once the watch has ended
    Lab("host-link 77 down");

    ASSERT_GE(shownAfter.count(), 0) << "the newcomer's row with its name did not show up";
    std::printf("the newcomer's row showed up %lld ms after its announcement\n",
                static_cast<long long>(shownAfter.count()));
    EXPECT_EQ(macSeen, "02:3A:7D:00:00:77");
    EXPECT_TRUE(nameSeen.startsWith(QStringLiteral("neu "))) << nameSeen.toStdString();
    EXPECT_TRUE(statusSeen.contains(
        QString::fromUtf8("meldet sich mit 192.168.77.9, außerhalb der Netze dieses PCs")))
        << statusSeen.toStdString();
    EXPECT_TRUE(heldDuringWatch.empty()) << heldDuringWatch.front();
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(status->text().startsWith(QString::fromUtf8("Beobachtung beendet:")))
        << status->text().toStdString();
}

}  // namespace
}  // namespace qamo::test
