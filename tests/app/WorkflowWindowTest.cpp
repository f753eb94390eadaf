// The Qt window's own part of the technician's workflow: the filter boxes
// reach the presenter when they change, a header click sorts, the list grows
// with the window, and "Speichern unter…" writes what the dialog named. The
// rules behind them are tested once over a fake view (tests/present/).
#include "WindowFixture.h"
#include "support/TemporaryDirectory.h"
#include "widgets/CIPAddressCtrl.h"
#include "widgets/CListCtrlEx.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace qamo::test {
namespace {

void ScriptLan(FakeProbes& probes) {
    probes.SetLocalAddresses("192.168.1.20");
    probes.Answering("192.168.1.2", "02:10:00:00:00:02", "zeta.lab.invalid");
    probes.Answering("192.168.1.10", "00:1a:2b:00:00:10", "alpha.lab.invalid");
}

// The tests read the list and the status line right after this returns, so they rely on click()
// carrying the whole scan through. Options that shape the scan itself, such as the name lookup,
// must be ticked before the call.
void ScanRange(const OpenWindow& open, const char* first, const char* last) {
    open.Control<CIPAddressCtrl>(1020)->setText(QString::fromLatin1(first));
    open.Control<CIPAddressCtrl>(1021)->setText(QString::fromLatin1(last));
    open.Control<QPushButton>(1025)->click();
}

// Cells come back in row order from top to bottom, so one comparison checks both which rows are
// shown and how they are sorted.
std::vector<QString> Column(const OpenWindow& open, int column) {
    auto* list = open.Control<CListCtrlEx>(1015);
    std::vector<QString> cells;
    for (int row = 0; row < list->GetItemCount(); ++row) cells.push_back(list->GetItemText(row, column));
    return cells;
}

TEST(WorkflowWindow, AFilterBoxAppliesWhenClicked) {
    const OpenWindow open = ShowMainWindow(ScriptLan);
    ScanRange(open, "192.168.1.1", "192.168.1.4");
    // The scan has run, but neither filter box is ticked, so no row passes and the status line
    // says why.
    EXPECT_TRUE(Column(open, 2).empty());
    EXPECT_EQ(open.Status(),
              QString::fromUtf8("Keine Ausgabe gewählt: Haken unter „Einstellung der Ausgaben“ setzen"));

    QTest::mouseClick(open.Control<QCheckBox>(1032), Qt::LeftButton);
    EXPECT_EQ(Column(open, 2), (std::vector<QString>{"192.168.1.2"})) << "without Liste neu anzeigen";
    QTest::mouseClick(open.Control<QCheckBox>(1033), Qt::LeftButton);
    // Both boxes together show the whole range .1 to .4: one reachable address (.2) and three free
    // ones. ScanRange is not called again, so the rows must come from the scan already done.
    EXPECT_EQ(Column(open, 2).size(), 4u);
}

TEST(WorkflowWindow, AHeaderClickSortsByThatColumn) {
    const OpenWindow open = ShowMainWindow(ScriptLan);
    // Box 1024 has to be ticked before the scan, or column 5 would have no names to sort by. With
    // 1032 as the only filter box ticked, just the two answering hosts are listed.
    for (int id : {1024, 1032}) open.Control<QCheckBox>(id)->setChecked(true);
    ScanRange(open, "192.168.1.1", "192.168.1.12");
    EXPECT_EQ(Column(open, 2), (std::vector<QString>{"192.168.1.2", "192.168.1.10"}));

    QHeaderView* header = open.Control<CListCtrlEx>(1015)->horizontalHeader();
    // Clicks the middle of the section, because a press near its edge would start a column resize
    // instead. The position is in viewport coordinates, so the event goes to the header's
    // viewport.
    const auto clickHeader = [&](int column) {
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    clickHeader(5);  // Name
    EXPECT_EQ(Column(open, 5), (std::vector<QString>{"alpha.lab.invalid", "zeta.lab.invalid"}));
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), 5);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    clickHeader(2);  // IP, numerically
    clickHeader(2);
    // The first click on a new column sorts ascending, the second descending. Sorted descending as
    // text, .2 would stay on top, so .10 in the first row proves the numeric comparison.
    EXPECT_EQ(Column(open, 2), (std::vector<QString>{"192.168.1.10", "192.168.1.2"}));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    clickHeader(2);
    EXPECT_FALSE(header->isSortIndicatorShown()) << "back to table order";
    // Table order here equals ascending address order, so the rows alone could not tell the two
    // apart; the hidden sort indicator does.
    EXPECT_EQ(Column(open, 2), (std::vector<QString>{"192.168.1.2", "192.168.1.10"}));
}

TEST(WorkflowWindow, TheListGrowsWithTheWindowAndTheButtonsKeepToTheCorner) {
    const OpenWindow open = ShowMainWindow(ScriptLan);
    QWidget* list = open.Control(1015);
    QWidget* close = open.Control(2);
    const QSize smallest = open.window->size();
    const QRect listBefore = list->geometry();
    const QRect closeBefore = close->geometry();
    const QRect boxBefore = open.Control(1024)->geometry();
    // The window opens at its minimum size, so the layout is never squeezed below the geometry
    // recorded here.
    EXPECT_EQ(open.window->minimumSize(), smallest);

    open.window->resize(smallest + QSize(300, 200));
    // adjusted() moves just the right and bottom edges, so the list keeps its top left corner and
    // gains 300 by 200, while translated() below shifts the button without changing its size.
    EXPECT_EQ(list->geometry(), listBefore.adjusted(0, 0, 300, 200));
    EXPECT_EQ(close->geometry(), closeBefore.translated(300, 200));
    EXPECT_EQ(open.Control(1024)->geometry(), boxBefore) << "the controls left of the list stay";

    open.window->resize(smallest);
    EXPECT_EQ(list->geometry(), listBefore);
}

TEST(WorkflowWindow, SpeichernUnterWritesTheFileTheDialogNamed) {
    // Declared before the window and the file stream, so it is destroyed after both.
    const TemporaryDirectory temporary;
    const std::filesystem::path& folder = temporary.Path();
    const OpenWindow open = ShowMainWindow(ScriptLan);
    open.Control<QCheckBox>(1032)->setChecked(true);
    ScanRange(open, "192.168.1.1", "192.168.1.4");
    EXPECT_EQ(open.Control<QPushButton>(1063)->text(), QString::fromUtf8("Speichern unter…"));

    std::vector<std::string> offered;
    // Stands in for the modal dialog, which would block the test. It returns the name "lan"
    // without an extension and format index 0, the CSV entry; the ".csv" in the status line is
    // therefore added from the chosen format.
    open.window->SetSaveDialog([&](const std::string&, const std::vector<MainView::SaveFormat>& formats) {
        for (const auto& format : formats) offered.push_back(format.label);
        return std::optional<MainView::SaveTarget>(MainView::SaveTarget{folder / "lan", 0});
    });
    open.Control<QPushButton>(1063)->click();
    EXPECT_EQ(offered, (std::vector<std::string>{"CSV (*.csv)", "JSON (*.json)", "Protokoll (*.txt)"}));
    EXPECT_EQ(open.Status(), "Gespeichert: lan.csv");
    std::ifstream file(folder / "lan.csv", std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(file), {});
    // The leading line break ties the match to the start of a row, and the comma after .2 keeps
    // longer addresses from matching. The file is read in binary mode so that "\r\n" arrives
    // unchanged on every platform.
    EXPECT_NE(text.find("\r\n192.168.1.2,1,"), std::string::npos) << text;
}

}  // namespace
}  // namespace qamo::test
