// The Qt window's part of the row actions: its row menu (opened by the menu
// key and the mouse), Ctrl+C into the clipboard, the double click, the
// browser hook, and the status line that shows a long text cut with its
// tooltip. The rules behind them are tested in tests/present.
#include "WindowFixture.h"
#include "widgets/CIPAddressCtrl.h"
#include "widgets/CListCtrlEx.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace qamo::test {
namespace {

// 192.168.1.1-3: .2 a PC, .3 a device with its service; shown reachable and free.
OpenWindow ScannedWindow(std::vector<QUrl>* opened) {
    OpenWindow open = ShowMainWindow([](FakeProbes& probes) {
        probes.SetLocalAddresses("192.168.1.20");
        probes.Host("192.168.1.20").mac = "02:10:00:00:00:20";
        probes.Answering("192.168.1.2", "02:10:00:00:00:02", "buero-pc.lab.invalid");
        probes.Answering("192.168.1.3", "02:3A:7D:00:00:03").openPorts = {"60117"};
    });
    open.window->SetBrowserOpener([opened](const QUrl& url) {
        opened->push_back(url);
        return true;
    });
    for (int id : {1032, 1033, 1024, 1027}) open.Control<QCheckBox>(id)->setChecked(true);
    open.Control<CIPAddressCtrl>(1020)->setText(QStringLiteral("192.168.1.1"));
    open.Control<CIPAddressCtrl>(1021)->setText(QStringLiteral("192.168.1.3"));
    open.Control<QPushButton>(1025)->click();
    return open;
}

CListCtrlEx* List(const OpenWindow& open) { return open.Control<CListCtrlEx>(1015); }

void SelectRows(const OpenWindow& open, std::initializer_list<int> rows) {
    CListCtrlEx* list = List(open);
    list->clearSelection();
    list->selectionModel()->setCurrentIndex(list->model()->index(*rows.begin(), 0),
                                            QItemSelectionModel::NoUpdate);
    for (int row : rows)
        list->selectionModel()->select(list->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

struct MenuSeen {
    QStringList texts;
    std::vector<bool> enabled;
};

// Opens the row menu with the menu key, reads it, and picks item `choose`
// with the keyboard (-1: closes it with Esc).
MenuSeen OpenMenuAndChoose(const OpenWindow& open, int choose) {
    MenuSeen seen;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            seen.texts << action->text();
            seen.enabled.push_back(action->isEnabled());
        }
        if (choose < 0) {
            QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
        menu->setActiveAction(menu->actions().at(choose));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    CListCtrlEx* list = List(open);
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), list->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(list, &event);
    return seen;
}

TEST(RowActionsWindow, TheMenuKeyOpensTheRowMenuAndItsChoiceRuns) {
    std::vector<QUrl> opened;
    const OpenWindow open = ScannedWindow(&opened);
    ASSERT_EQ(List(open)->GetItemCount(), 3);

    SelectRows(open, {0});
    MenuSeen seen = OpenMenuAndChoose(open, -1);
    EXPECT_EQ(
        seen.texts,
        (QStringList{QString::fromUtf8("Im Browser öffnen"), QString::fromUtf8("Im Browser öffnen (https)"),
                     "IP kopieren", "MAC kopieren", "Zeilen kopieren", QString::fromUtf8("Erneut prüfen")}));
    EXPECT_EQ(seen.enabled, (std::vector<bool>{true, true, true, false, true, true}))
        << "a free row has no MAC";

    SelectRows(open, {1});
    OpenMenuAndChoose(open, 3);
    EXPECT_EQ(QApplication::clipboard()->text(), "02:10:00:00:00:02");
    EXPECT_EQ(open.Status(), "Kopiert: 02:10:00:00:00:02");

    OpenMenuAndChoose(open, 1);
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl("https://192.168.1.2/")}));

    // "Erneut prüfen": the device has gone meanwhile.
    open.probes->Host("192.168.1.3").ping = 0;
    SelectRows(open, {2});
    OpenMenuAndChoose(open, 5);
    EXPECT_EQ(List(open)->GetItemText(2, kColumnP), "0");
    EXPECT_EQ(open.Status(), "Erneut geprüft: 192.168.1.3 frei");
    EXPECT_EQ(List(open)->selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(open.Control(1025)->isEnabled());
}

TEST(RowActionsWindow, CtrlCCopiesTheSelectedRowsAndADoubleClickOpensTheBrowser) {
    std::vector<QUrl> opened;
    const OpenWindow open = ScannedWindow(&opened);
    SelectRows(open, {1, 2});
    QApplication::clipboard()->clear();
    QTest::keyClick(List(open), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              "1\t0\t192.168.1.2\t02:10:00:00:00:02\tbuero-pc.lab.invalid\n"
              "1\t1\t192.168.1.3\t02:3A:7D:00:00:03\t\n");
    EXPECT_EQ(open.Status(), "Kopiert: 2 Zeilen");

    // Sorted by IP descending, the copy follows the list.
    QHeaderView* header = List(open)->horizontalHeader();
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(kColumnIp) + 5, header->height() / 2));
    ASSERT_EQ(List(open)->GetItemText(0, kColumnIp), "192.168.1.3");
    SelectRows(open, {0});
    QTest::keyClick(List(open), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "1\t1\t192.168.1.3\t02:3A:7D:00:00:03\t\n");

    const QRect row = List(open)->visualRect(List(open)->model()->index(2, kColumnIp));
    // The press before the double click, as a real double click brings it.
    QTest::mouseClick(List(open)->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(List(open)->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl("http://192.168.1.1/")}));
    EXPECT_EQ(open.Status(), QString::fromUtf8("Im Browser geöffnet: http://192.168.1.1/"));
}

}  // namespace
}  // namespace qamo::test
