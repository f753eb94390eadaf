// The IPv4 address entry: dotted text in and out, blank fields, clamping,
// and typing with the dot moving on to the next field.
#include "widgets/CIPAddressCtrl.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace qamo {
namespace {

// One control serves all cases, so each setText must also clear what the last one left: the empty
// text follows 10..3.4 and still has to read 0.0.0.0. Values over 255 are clamped field by field,
// and leading zeros do not mean octal: 010 reads as 10, not 8.
TEST(IPAddressCtrl, TextRoundTripsAndBlankFieldsReadAsZero) {
    const struct {
        const char* given;
        const char* read;
    } cases[] = {
        {"192.168.192.0", "192.168.192.0"},
        {"192.168.1.", "192.168.1.0"},
        {"10..3.4", "10.0.3.4"},
        {"", "0.0.0.0"},
        {"300.1.2.999", "255.1.2.255"},
        {"010.001.2.3", "10.1.2.3"},
        {"a.b.c.d", "0.0.0.0"},
    };
    CIPAddressCtrl control;
    for (const auto& c : cases) {
        control.setText(QString::fromLatin1(c.given));
        EXPECT_EQ(control.text(), QString::fromLatin1(c.read)) << c.given;
    }
    control.setText(QStringLiteral("1.2..4"));
    // field() counts from 0 and tells a blank field (-1) from a typed zero, a difference text()
    // does not show.
    EXPECT_EQ(control.field(2), -1);
    EXPECT_EQ(control.field(3), 4);
}

class IPAddressTyping : public ::testing::Test {
protected:
    // The focus is set only once the window is active, because QApplication::focusWidget(), on
    // which Type relies, reports nothing while no window of the application is active.
    void SetUp() override {
        m_control.resize(m_control.sizeHint());
        m_control.show();
        m_control.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_control));
        m_control.setFocus();
    }
    // Each key goes where the focus is at that moment, as on a keyboard.
    void Type(const QString& keys) {
        for (QChar key : keys) {
            // Asked again for every key, since a dot or a full field moves the focus between two
            // keys. The control itself never receives keys by name, so a wrong focus move puts
            // digits in the wrong field.
            QWidget* target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            QTest::keyClick(target, key.toLatin1());
        }
    }
    CIPAddressCtrl m_control;
};

TEST_F(IPAddressTyping, DotMovesToTheNextField) {
    Type(QStringLiteral("10.0.3.7"));
    EXPECT_EQ(m_control.text(), QStringLiteral("10.0.3.7"));
}

TEST_F(IPAddressTyping, DigitsOnlyFullFieldsMoveOnAndValuesClamp) {
    // The x is dropped, so 19 and 2 make 192, which is full and lets 168 go to the second field
    // without a dot. The dot after 168 must not skip a field on top of that move. 999 is clamped
    // to 255 and the 1 ends up in the fourth field.
    Type(QStringLiteral("19x2168.999.1"));
    EXPECT_EQ(m_control.text(), QStringLiteral("192.168.255.1"));
}

TEST_F(IPAddressTyping, FieldsLeftBlankReadAsZero) {
    Type(QStringLiteral("172.16"));
    EXPECT_EQ(m_control.text(), QStringLiteral("172.16.0.0"));
}

// A small dialog [edit, address, address, button]: each address control is one
// Tab stop, whichever of its fields has the focus when Tab is pressed.
class IPAddressTabOrder : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&m_dialog);
        for (QWidget* control : m_chain) layout->addWidget(control);
        m_dialog.show();
        QApplication::setActiveWindow(&m_dialog);
        m_dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_dialog));
    }
    // Which control of the chain holds the focus, -1 for none of them.
    int FocusedControl() const {
        // While an address control is in use the focus may sit on one of its inner fields, so
        // ancestors count too: the third field of m_first gives 1, just as its first field does.
        QWidget* focus = QApplication::focusWidget();
        for (std::size_t i = 0; i < m_chain.size(); ++i)
            if (focus && (focus == m_chain[i] || m_chain[i]->isAncestorOf(focus))) return int(i);
        return -1;
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
    }
    void Type(const char* keys) {
        for (const char* key = keys; *key; ++key) QTest::keyClick(QApplication::focusWidget(), *key);
    }

    // Declared before the controls because they take it as parent while the members are
    // initialised in order. It owns and deletes them. They are created in the order of the chain,
    // which is also Qt's default Tab order, and m_chain comes last because it copies their
    // pointers.
    QWidget m_dialog;
    QLineEdit* m_edit = new QLineEdit(&m_dialog);
    CIPAddressCtrl* m_first = new CIPAddressCtrl(&m_dialog);
    CIPAddressCtrl* m_last = new CIPAddressCtrl(&m_dialog);
    QPushButton* m_button = new QPushButton(QStringLiteral("OK"), &m_dialog);
    std::vector<QWidget*> m_chain{m_edit, m_first, m_last, m_button};
};

TEST_F(IPAddressTabOrder, TabVisitsEachControlOnceInOrder) {
    m_edit->setFocus();
    // Starts at the edit (0); the last Tab wraps round from the button to the edit.
    for (int expected : {1, 2, 3, 0}) {
        Press(Qt::Key_Tab);
        EXPECT_EQ(FocusedControl(), expected);
    }
}

TEST_F(IPAddressTabOrder, ShiftTabVisitsEachControlOnceBackwards) {
    m_button->setFocus();
    for (int expected : {2, 1, 0, 3}) {
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(FocusedControl(), expected);
    }
    m_button->setFocus();
    // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift held. The first loop sends the
    // one form, this one the other, and both must go backwards.
    for (int expected : {2, 1, 0}) {
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(FocusedControl(), expected);
    }
}

TEST_F(IPAddressTabOrder, TabEntersTheFirstFieldAndLeavesFromAnyField) {
    m_edit->setFocus();
    Press(Qt::Key_Tab);
    Type("10.1.2");  // the focus is now in the third field
    EXPECT_EQ(m_first->text(), QStringLiteral("10.1.2.0"));
    // Pressed in the third of four fields: Tab has to leave the whole control, not step to the
    // fourth field.
    Press(Qt::Key_Tab);
    EXPECT_EQ(FocusedControl(), 2);
    Type("7");
    EXPECT_EQ(m_last->text(), QStringLiteral("7.0.0.0")) << "Tab enters the first field";
    // The dot moves to the second field of m_last, so the next Shift+Tab starts from a field that
    // is not the first and must still reach m_first in one press.
    Type(".8");
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(FocusedControl(), 1) << "Shift+Tab from the second field leaves backwards";
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(FocusedControl(), 0);
}

}  // namespace
}  // namespace qamo
