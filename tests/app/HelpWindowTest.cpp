// The help window: legend, server table per profile, the notes on the list
// and the search, its layout, closing keys.
#include "app/CDLGHelp.h"
#include "app/DialogBuilder.h"
#include "layout/ControlIds.h"
#include "layout/DialogTemplate.h"
#include "scan/ResultRows.h"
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

// The main window's text of a control, without its mnemonic marker.
QString MainWindowText(int id) {
    for (const ControlTemplate& control : MainDialogTemplate().controls)
        if (control.id == id) return QString::fromUtf8(control.text).remove(QLatin1Char('&'));
    ADD_FAILURE() << "no control " << id << " in the main window's template";
    return {};
}

QString ColumnHeader(ResultColumnIndex column) { return QString::fromUtf8(kResultColumns[column].header); }

// The notes name the main window's controls and columns by the texts that
// window shows, so a renamed control or column shows up here.
TEST_F(HelpFixture, NotesExplainColumnsVendorFiltersParallelStoppingAndWatching) {
    using namespace ids;
    struct Mention {
        int note;
        QString text;
    };
    const Mention mentions[] = {
        {kIdHelpNoteColumns, ColumnHeader(kColumnP) + QStringLiteral(" = 1")},
        {kIdHelpNoteColumns, ColumnHeader(kColumnS) + QStringLiteral(" = 1")},
        {kIdHelpNoteColumns, MainWindowText(kIdTestServiceCheck).trimmed()},
        {kIdHelpNoteVendorAndSorting, ColumnHeader(kColumnVendor)},
        {kIdHelpNoteVendorAndSorting, QString::fromUtf8("„lokal verwaltet“")},
        {kIdHelpNoteVendorAndSorting, QStringLiteral("Spaltenkopf")},
        {kIdHelpNoteFilters, MainWindowText(1029)},  // "Einstellung der Ausgaben"
        {kIdHelpNoteFilters, QStringLiteral("sofort")},
        {kIdHelpNoteFilters, QStringLiteral("Ohne Haken bleibt die Liste leer")},
        {kIdHelpNoteParallel, MainWindowText(kIdParallelCheck)},
        {kIdHelpNoteStopping, QString::fromUtf8("„Anhalten“")},
        {kIdHelpNoteStopping, QStringLiteral("behält")},
        {kIdHelpNoteStopping, MainWindowText(kIdCloseButton)},  // "Beenden"
        {kIdHelpNoteStopping, QStringLiteral("Esc")},
        {kIdHelpNoteWatch, QString::fromUtf8("„") + MainWindowText(kIdWatchCheck) + QString::fromUtf8("“")},
        {kIdHelpNoteWatch, QString::fromUtf8("„neu“")},
        {kIdHelpNoteWatch, QString::fromUtf8("„weg seit“")},
    };
    for (const Mention& m : mentions)
        EXPECT_TRUE(Label(m.note).contains(m.text)) << m.note << ": " << m.text.toStdString();
}

// Every control of the template lies inside the window, none covers
// another, and every label's text fits its control (wrapped notes: all their
// lines), with the value fields filled.
TEST_F(HelpFixture, NothingOverlapsAndNoTextIsCutOff) {
    Profiles()->setCurrentIndex(3);  // Prot178: the longest names
    std::vector<QWidget*> controls;
    for (const ControlTemplate& control : HelpDialogTemplate().controls)
        controls.push_back(FindControl<QWidget>(&window, control.id));
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const QRect place = controls[i]->geometry();
        const QString name = controls[i]->objectName();
        EXPECT_TRUE(window.rect().contains(place)) << name.toStdString();
        // Places and sizes are converted one by one: neighbours that touch in
        // dialog units may share a pixel row.
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(place.adjusted(0, 0, 0, -1).intersects(controls[j]->geometry()))
                << name.toStdString() << " and " << controls[j]->objectName().toStdString();
        const auto* label = qobject_cast<QLabel*>(controls[i]);
        if (!label || label->text().isEmpty()) continue;
        // One line is as high as the font: the dialog units' own measure.
        const QFontMetrics metrics = label->fontMetrics();
        const QSize needed = label->wordWrap()
                                 ? QSize(label->width(), label->heightForWidth(label->width()))
                                 : QSize(metrics.horizontalAdvance(label->text()), metrics.height());
        EXPECT_LE(needed.width(), label->width()) << name.toStdString();
        EXPECT_LE(needed.height(), label->height()) << name.toStdString();
    }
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
