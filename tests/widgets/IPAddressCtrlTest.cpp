// The IPv4 address entry: dotted text in and out, blank fields, clamping,
// and typing with the dot moving on to the next field.
#include "widgets/CIPAddressCtrl.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace qamo {
namespace {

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
    EXPECT_EQ(control.field(2), -1);
    EXPECT_FALSE(control.isBlank());
    control.clear();
    EXPECT_TRUE(control.isBlank());
}

class IPAddressTyping : public ::testing::Test {
protected:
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
    Type(QStringLiteral("19x2168.999.1"));
    EXPECT_EQ(m_control.text(), QStringLiteral("192.168.255.1"));
}

TEST_F(IPAddressTyping, FieldsLeftBlankReadAsZero) {
    Type(QStringLiteral("172.16"));
    EXPECT_EQ(m_control.text(), QStringLiteral("172.16.0.0"));
}

}  // namespace
}  // namespace qamo
