// The help window: legend, server table per profile, closing keys.
#include "app/CDLGHelp.h"
#include "app/DialogBuilder.h"
#include "widgets/CColorStatic.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace qamo::test {
namespace {

struct HelpFixture : ::testing::Test {
    CDLGHelp help;
    HelpWindow window{help.GetPalette(), nullptr};

    void SetUp() override { window.show(); }
    QString Label(int id) { return FindControl<QLabel>(&window, id)->text(); }
    QComboBox* Profiles() { return FindControl<QComboBox>(&window, 1058); }
    QStringList ValueFields() {
        return {Label(1060), Label(1054), Label(1055), Label(1062), Label(1056), Label(1057)};
    }
};

TEST_F(HelpFixture, OpensOnThePublicRowWithItsPorts) {
    EXPECT_EQ(window.windowTitle(), "HILFE");
    EXPECT_EQ(Profiles()->currentText(), "Public");
    EXPECT_EQ(Profiles()->count(), 4);
    // A copy: the table is returned by value.
    const ServerInfoRow row = HelpServerTable()[0];
    EXPECT_EQ(ValueFields(),
              (QStringList{QString::fromStdString(row.varnoName), QString::fromStdString(row.varnoAddress),
                           "9553", QString::fromStdString(row.ostrumName),
                           QString::fromStdString(row.ostrumAddress), "9547"}));
}

TEST_F(HelpFixture, ChoosingAProfileShowsItsRow) {
    Profiles()->setCurrentIndex(1);  // Priv192
    EXPECT_EQ(Label(1060), Label(1062)) << "one name for both services";
    EXPECT_TRUE(Label(1060).endsWith(" Test"));
    EXPECT_EQ(Label(1055), "9548");
    EXPECT_EQ(Label(1057), "9547");

    Profiles()->setCurrentIndex(3);  // Prot178: only the help window has it
    EXPECT_EQ(Profiles()->currentText(), "Prot178");
    EXPECT_TRUE(Label(1060).endsWith(" Intern"));
    EXPECT_EQ(Label(1054), Label(1056));
    EXPECT_EQ(Label(1055), "9553");
}

TEST_F(HelpFixture, TypingIntoTheProfileBoxChangesNoValueField) {
    const QStringList before = ValueFields();
    QTest::keyClicks(Profiles()->lineEdit(), "Priv");
    EXPECT_EQ(ValueFields(), before);
}

TEST_F(HelpFixture, LegendFieldsCarryTheRowColoursAndTexts) {
    const Palette palette;
    struct Expected {
        int id;
        Colorref background;
    };
    for (const Expected& e :
         {Expected{1039, palette.ColourFree}, Expected{1041, palette.ColourOccupied},
          Expected{1042, palette.ColourDevice}, Expected{1043, palette.ColourDeviceService}}) {
        auto* field = FindControl<CColorStatic>(&window, e.id);
        EXPECT_EQ(field->CtlColor().background, e.background) << e.id;
        EXPECT_EQ(field->CtlColor().text, palette.ColourLegendText) << e.id;
    }
    EXPECT_EQ(FindControl<CColorStatic>(&window, 1041)->text(), "Derzeit besetzte IP");
    EXPECT_TRUE(FindControl<CColorStatic>(&window, 1042)
                    ->text()
                    .startsWith(QString::fromUtf8("Erreichbares Qamo Gerät")));
}

TEST_F(HelpFixture, EscAndEnterAndTheButtonCloseIt) {
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    window.show();
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
    window.show();
    FindControl<QWidget>(&window, 2)->setFocus();
    QTest::mouseClick(FindControl<QWidget>(&window, 2), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(HelpFixture, ReopeningStartsOnPublicAgain) {
    Profiles()->setCurrentIndex(2);
    window.hide();
    window.show();
    EXPECT_EQ(Profiles()->currentText(), "Public");
    EXPECT_EQ(Profiles()->count(), 4);
}

}  // namespace
}  // namespace qamo::test
