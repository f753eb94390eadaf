// The main window's start-up, address selector, layout and keys.
#include "WindowFixture.h"
#include "app/CQAMO_IPApp.h"
#include "platform/DialogUnits.h"
#include "widgets/CIPAddressCtrl.h"
#include "widgets/CListCtrlEx.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace qamo::test {
namespace {

// Checks the main window and the application's start-up against scripted FakeProbes. Text reads a
// control by its id whatever its widget class, and its fallback string makes a comparison with an
// unsuitable control fail visibly. Addresses and MACs are scripted in the callback given to
// ShowMainWindow, because the window has already filled its fields when that call returns. Where a
// modal window is expected, OnNextModal has to be set up before the call that opens it, since that
// call comes back only after the modal has closed.
QString Text(const OpenWindow& open, int id) {
    QWidget* control = FindControl(open.window.get(), id);
    if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
    if (auto* address = qobject_cast<CIPAddressCtrl*>(control)) return address->text();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    return QStringLiteral("<no text control>");
}

TEST(MainWindow, StartsWithThisPcsSingleAddressItsMacAndRange) {
    const OpenWindow open = ShowMainWindow([](FakeProbes& probes) {
        probes.SetLocalHostName("technik-pc");
        probes.SetLocalAddresses("192.168.1.20");
        probes.Host("192.168.1.20").mac = "02:00:C0:A8:01:14";
    });
    EXPECT_EQ(Text(open, 1014), "192.168.1.20");
    EXPECT_EQ(Text(open, 1005), "02:00:C0:A8:01:14");
    EXPECT_EQ(Text(open, 1020), "192.168.1.1");
    EXPECT_EQ(Text(open, 1021), "192.168.1.254");
    EXPECT_EQ(Text(open, 1026), "Programminfo");
    EXPECT_TRUE(open.Control<QLabel>(1026)->font().bold());
    EXPECT_EQ(Text(open, 1031), "Public");
    EXPECT_EQ(open.Control<QComboBox>(1031)->count(), 3);
    EXPECT_EQ(Text(open, 1017), "5");
    EXPECT_EQ(Text(open, 1008), "Test Varno offen");
    EXPECT_EQ(Text(open, 1009), "Test Ostrum offen");
    EXPECT_EQ(Text(open, 1010), "Test Download offen");
    EXPECT_EQ(open.window->focusWidget(), open.Control(1007));
    EXPECT_EQ(open.window->windowTitle(), "QAMO-IP");
    EXPECT_FALSE(open.window->windowIcon().isNull());
    // Stays empty until a search writes its description there.
    EXPECT_TRUE(open.window->State().m_workModeText.empty());
}

TEST(MainWindow, ChoosingTheSecondAddressShowsItsMacAndRange) {
    const OpenWindow open = ShowMainWindow([](FakeProbes& probes) {
        // The bar separates the addresses; each becomes one entry of the selector, in this order.
        probes.SetLocalAddresses("192.168.1.20|10.77.0.5");
        probes.Host("192.168.1.20").mac = "02:00:00:00:00:14";
        probes.Host("10.77.0.5").mac = "02:00:00:00:00:05";
    });
    auto* selector = open.Control<QComboBox>(1014);
    ASSERT_EQ(selector->count(), 2);
    selector->setCurrentIndex(1);
    // setCurrentIndex does not emit activated(), which Qt keeps for a choice made by the user, so
    // the test emits it itself to stand for that choice.
    emit selector->activated(1);
    EXPECT_EQ(Text(open, 1005), "02:00:00:00:00:05");
    EXPECT_EQ(Text(open, 1020), "10.77.0.1");
    EXPECT_EQ(Text(open, 1021), "10.77.0.254");
}

TEST(MainWindow, AnOwnAddressWithoutMacShowsAnEmptyMacField) {
    const OpenWindow open = ShowMainWindow([](FakeProbes& probes) {
        probes.SetLocalAddresses("192.168.1.20");  // no MAC scripted: the lookup fails
    });
    EXPECT_EQ(Text(open, 1014), "192.168.1.20");
    // A failed lookup clears the field. The zeros of the initial text stay only when there is no
    // own address at all, as in the next test.
    EXPECT_EQ(Text(open, 1005), "");
}

TEST(MainWindow, WithoutAnyAddressKeepsTheInitialTexts) {
    const OpenWindow open = ShowMainWindow();
    EXPECT_EQ(open.Control<QComboBox>(1014)->count(), 0);
    EXPECT_EQ(Text(open, 1005), "00:00:00:00:00:00");
    // With no address to derive a range from, both ends keep the same initial text.
    EXPECT_EQ(Text(open, 1020), "192.168.192.0");
    EXPECT_EQ(Text(open, 1021), "192.168.192.0");
}

TEST(MainWindow, OpensNarrowerWithTheColourListInThePlaceOfThePlainList) {
    const OpenWindow open = ShowMainWindow();
    // Built from the window's own font, so the expected width follows whatever font the test
    // machine has.
    const DialogUnits units(open.window->font());
    // The window loses the stretch between 244 and 501, which is 257 units. Both ends are
    // converted on their own and then subtracted, because converting 257 directly could round to a
    // different pixel count.
    EXPECT_EQ(open.window->width(), units.ToPixelsX(758) - (units.ToPixelsX(501) - units.ToPixelsX(244)));
    auto* colourList = open.Control<CListCtrlEx>(1015);
    auto* plainList = open.Control<ReportListView>(1037);
    EXPECT_TRUE(colourList->isVisible());
    EXPECT_FALSE(plainList->isVisible());
    EXPECT_EQ(colourList->geometry(), plainList->geometry());
    EXPECT_EQ(colourList->GetHeaderItemCount(), 0) << "no columns before the first refill";
    EXPECT_TRUE(open.window->rect().contains(colourList->geometry()));
}

TEST(MainWindow, EveryTemplateControlExistsWithItsIdInTabOrder) {
    const OpenWindow open = ShowMainWindow();
    std::vector<int> templateOrder;
    for (const ControlTemplate& control : MainDialogTemplate().controls) {
        ASSERT_NE(FindControl(open.window.get(), control.id), nullptr) << control.id;
        templateOrder.push_back(control.id);
    }
    // The focus chain visits the controls in template order.
    std::vector<int> chainOrder;
    // Qt's focus chain is a ring, so the walk ends when it is back at the window itself.
    for (QWidget* widget = open.window->nextInFocusChain(); widget != open.window.get();
         widget = widget->nextInFocusChain()) {
        bool isControl = false;
        // Controls carry their id as object name, so a name that is not a number rules a widget
        // out. The parent check below also drops the inner parts of compound controls, such as a
        // combo box's edit field.
        const int id = widget->objectName().toInt(&isControl);
        if (isControl && widget->parentWidget() == open.window.get()) chainOrder.push_back(id);
    }
    EXPECT_EQ(chainOrder, templateOrder);
    // Hidden controls still exist and keep their place in the chain compared above.
    EXPECT_FALSE(open.Control(1012)->isVisible());
    EXPECT_FALSE(open.Control(1036)->isVisible());
    EXPECT_EQ(open.Control<QPushButton>(2)->text(), "B&eenden");
}

TEST(MainWindow, TabVisitsEachControlOnceInTemplateOrder) {
    const OpenWindow open =
        ShowMainWindow([](FakeProbes& probes) { probes.SetLocalAddresses("192.168.1.20"); });
    // QApplication::focusWidget() reports a widget only while its window is active; without this
    // the key clicks would have no target.
    QApplication::setActiveWindow(open.window.get());
    // The control a focused widget belongs to (a combo box's edit field
    // belongs to the combo box, an address field to its address control).
    auto owner = [&](QWidget* widget) {
        while (widget && widget->parentWidget() != open.window.get()) widget = widget->parentWidget();
        // Climbing past the top without meeting the window gives -1, which matches no control and
        // so shows up in the comparison.
        return widget ? widget->objectName().toInt() : -1;
    };
    std::vector<int> expected;
    for (const ControlTemplate& control : MainDialogTemplate().controls) {
        QWidget* widget = open.Control(control.id);
        // Only controls Tab can really stop at are expected: the hidden 1012 and 1036, for
        // instance, are in the template but drop out here.
        if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus))
            expected.push_back(control.id);
    }
    // Keeps the test from passing on a nearly empty list, and front() below needs at least one
    // element.
    ASSERT_GT(expected.size(), 20u);

    open.Control(expected.front())->setFocus();
    std::vector<int> visited;
    // The focus is noted before each Tab, so as many presses as there are controls record each
    // stop and leave the focus one step further, back on the first control if Tab wraps.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        visited.push_back(owner(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(owner(QApplication::focusWidget()), expected.front()) << "Tab wraps round";
}

TEST(MainWindow, EnterKeepsTheWindowOpenAndEscClosesIt) {
    const OpenWindow open = ShowMainWindow();
    QTest::keyClick(open.window.get(), Qt::Key_Return);
    // Key_Enter is the keypad's key, Key_Return the main one. This one goes to a button instead of
    // the window, so both ways in are covered.
    QTest::keyClick(open.Control(1007), Qt::Key_Enter);
    EXPECT_TRUE(open.window->isVisible());
    QTest::keyClick(open.window.get(), Qt::Key_Escape);
    EXPECT_FALSE(open.window->isVisible());
    EXPECT_EQ(open.window->result(), QDialog::Rejected);
}

TEST(MainWindow, TheCloseButtonEndsTheWindow) {
    const OpenWindow open = ShowMainWindow();
    open.Control<QPushButton>(2)->click();
    EXPECT_FALSE(open.window->isVisible());
}

TEST(MainWindow, F1OpensTheHelpWindowAndReturnsWhenItCloses) {
    const OpenWindow open = ShowMainWindow();
    QApplication::setActiveWindow(open.window.get());
    QString caption;
    // Set up first because the F1 key click below returns only when the help window is closed;
    // caption is filled in meanwhile.
    OnNextModal([&](QWidget* help) { caption = help->windowTitle(); });
    QTest::keyClick(open.Control(1007), Qt::Key_F1);
    EXPECT_EQ(caption, "HILFE");
    EXPECT_TRUE(open.window->isVisible());
}

TEST(Startup, AFailingStartupStepShowsItsMessageAndEndsWithoutAWindow) {
    struct Case {
        bool socketsFail;
        const char* message;
    };
    // The component step fails in both cases. The first case still expects the socket message,
    // which shows that the socket step comes first and that its failure ends the start-up before
    // the second step can report.
    const Case cases[] = {
        {true, "Fehler beim Initialisieren der Windows-Sockets."},
        {false,
         "OLE-Initialisierungsfehler. Stellen Sie sicher, dass die OLE-Bibliotheken in der "
         "richtigen Version vorliegen."},
    };
    for (const Case& c : cases) {
        bool windowMade = false;
        CQAMO_IPApp::StartupSteps steps;
        steps.startSocketLibrary = [&] { return !c.socketsFail; };
        steps.startComponentLibraries = [] { return false; };
        // The factory only runs if the start-up gets as far as needing probes, so the flag shows
        // whether it stopped early enough.
        CQAMO_IPApp app(steps, [&] {
            windowMade = true;
            return std::make_unique<FakeProbes>();
        });
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        OnNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            // Leaves just this lambda when it fails; the checks on text and icon after
            // InitInstance still run and fail as well.
            ASSERT_NE(box, nullptr);
            text = box->text();
            icon = box->icon();
        });
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(text, QString::fromUtf8(c.message));
        EXPECT_EQ(icon, QMessageBox::Warning);
        EXPECT_FALSE(windowMade);
    }
}

}  // namespace
}  // namespace qamo::test
