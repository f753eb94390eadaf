// The coloured edit and static fields: what they answer to a colour request
// and what they actually paint.
#include "widgets/CColorStatic.h"
#include "widgets/CYellowEdit.h"
#include "widgets/ColorrefQt.h"

#include <QApplication>
#include <QEvent>
#include <QImage>

#include <gtest/gtest.h>

namespace qamo {
namespace {

// Checks the brush on its own as well as the background colour: it has to be solid and of that
// same colour, so a control that changes its background but keeps an older brush fails here.
void ExpectAnswer(const CtlColors& answer, Colorref text, Colorref background) {
    EXPECT_EQ(answer.text, text);
    EXPECT_EQ(answer.background, background);
    EXPECT_EQ(answer.brush.style(), Qt::SolidPattern);
    EXPECT_EQ(answer.brush.color(), ToQColor(background));
}

TEST(YellowEdit, FreshControlAnswersBlackOnPaleYellow) {
    CYellowEdit edit;
    // CtlColor() is asked twice on the same control, and the answer must be the same before and
    // after it becomes read-only.
    EXPECT_EQ(edit.m_shade, 50);
    ExpectAnswer(edit.CtlColor(), MakeRgb(0, 0, 0), MakeRgb(255, 255, 122));
    edit.setReadOnly(true);  // a read-only field gets the same answer
    ExpectAnswer(edit.CtlColor(), MakeRgb(0, 0, 0), MakeRgb(255, 255, 122));
}

// The text colour is written straight into m_textColor first, so black in the answer can come only
// from SetBkColor. A caller who wants another text colour has to set it after the background.
TEST(YellowEdit, SetBkColorReturnsTextToBlack) {
    CYellowEdit edit;
    edit.m_textColor = MakeRgb(200, 0, 0);
    edit.SetBkColor(MakeRgb(220, 255, 220));
    ExpectAnswer(edit.CtlColor(), MakeRgb(0, 0, 0), MakeRgb(220, 255, 220));
}

TEST(YellowEdit, ManyChangesLeaveOnlyTheLastColour) {
    CYellowEdit edit;
    // The last pass has i = 4999, and 4999 % 256 is 135, so the colour left at the end is (135,
    // 255, 120). An answer still holding the brush of an earlier pass would differ.
    for (unsigned i = 0; i < 5000; ++i) edit.SetBkColor(MakeRgb(i % 256, 255, 255 - i % 256));
    ExpectAnswer(edit.CtlColor(), MakeRgb(0, 0, 0), MakeRgb(4999 % 256, 255, 255 - 4999 % 256));
}

TEST(YellowEdit, ReadOnlyFieldPaintsItsOwnColours) {
    CYellowEdit edit;
    edit.setReadOnly(true);
    edit.resize(160, 24);
    edit.SetBkColor(MakeRgb(255, 220, 220));
    edit.update();
    // The centre pixel is read while the field is still empty; with text in it, a letter could
    // cover that point.
    const QImage image = edit.grab().toImage();
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(255, 220, 220));

    // The text colour returns to black with each background change.
    edit.setText(QStringLiteral("MMMMMMMMMMMMMMMMMMMM"));
    const QImage withText = edit.grab().toImage();
    // One pixel of pure black is enough. Smoothed letter edges blend with the background, so the
    // whole image is searched instead of testing a fixed point.
    bool blackText = false;
    for (int x = 0; x < withText.width() && !blackText; ++x)
        for (int y = 0; y < withText.height() && !blackText; ++y)
            blackText = withText.pixelColor(x, y) == Qt::black;
    EXPECT_TRUE(blackText) << "text drawn in m_textColor";
}

// Counts one kind of event a widget receives.
class EventCounter : public QObject {
public:
    // The counter sees events through an event filter on the watched widget, so it counts from its
    // construction on and misses whatever was sent before.
    EventCounter(QWidget* watched, QEvent::Type type) : m_type(type) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == m_type) ++count;
        // False lets the event go on to the widget. Returning true would swallow it, and the test
        // would no longer see the widget's normal behaviour.
        return false;
    }

private:
    QEvent::Type m_type;
};

// The palette is read right after construction and right after SetBkColor, before any painting, so
// the colours must be in it by then. The counter is installed after SetBkColor, which keeps that
// call's own palette change out of the count: what remains is what grab() causes, and that must be
// 0.
TEST(YellowEdit, ColoursReachThePaletteWhenTheyChangeNeverWhilePainting) {
    CYellowEdit edit;
    edit.resize(160, 24);
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(255, 255, 122));
    edit.SetBkColor(MakeRgb(220, 255, 220));
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(220, 255, 220));
    EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(0, 0, 0));

    // A palette change asks for one more paint; a paint must not cause one.
    EventCounter paletteChanges(&edit, QEvent::PaletteChange);
    const QImage image = edit.grab().toImage();
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(220, 255, 220));
    EXPECT_EQ(paletteChanges.count, 0);
}

TEST(ColorStatic, FreshControlAnswersButtonTextOnLavender) {
    CColorStatic field;
    // The expected text colour comes from the application palette, since it depends on the style
    // and platform the test runs under; the lavender is fixed.
    ExpectAnswer(field.CtlColor(), FromQColor(QApplication::palette().color(QPalette::ButtonText)),
                 MakeRgb(221, 221, 255));
}

// SetColors takes the background first and the text second, the reverse of ExpectAnswer's order.
// The second call uses other values for both, so a brush made once and kept would show.
TEST(ColorStatic, SetColorsChangesTextBackgroundAndBrush) {
    CColorStatic field;
    field.SetColors(MakeRgb(128, 255, 255), MakeRgb(0, 0, 0));
    ExpectAnswer(field.CtlColor(), MakeRgb(0, 0, 0), MakeRgb(128, 255, 255));
    field.SetColors(MakeRgb(255, 220, 220), MakeRgb(10, 20, 30));
    ExpectAnswer(field.CtlColor(), MakeRgb(10, 20, 30), MakeRgb(255, 220, 220));
}

TEST(ColorStatic, PaintsBackgroundAndTakesCrLfAsOneLineBreak) {
    CColorStatic windowsBreak;
    CColorStatic plainBreak;
    // Both fields get the same size and colours, so their images can differ only through the line
    // break in the text.
    for (CColorStatic* field : {&windowsBreak, &plainBreak}) {
        field->resize(180, 44);
        field->SetColors(MakeRgb(220, 255, 220), MakeRgb(0, 0, 0));
    }
    windowsBreak.setText(QStringLiteral("Derzeit freie oder\r\nnicht erreibare IP"));
    plainBreak.setText(QStringLiteral("Derzeit freie oder\nnicht erreibare IP"));
    EXPECT_EQ(windowsBreak.text(), plainBreak.text());

    const QImage image = windowsBreak.grab().toImage();
    EXPECT_EQ(image, plainBreak.grab().toImage());
    EXPECT_EQ(image.pixelColor(1, image.height() - 2), QColor(220, 255, 220));
    // Two lines of dark text, centred: ink in the upper and the lower half,
    // and none at the far left edge.
    auto inkInRows = [&](int top, int bottom) {
        // The background (220, 255, 220) has a lightness of about 237, far above the limit of 100,
        // so only dark letter pixels count as ink.
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).lightness() < 100) return true;
        return false;
    };
    const int lineHeight = windowsBreak.fontMetrics().height();
    EXPECT_TRUE(inkInRows(0, lineHeight));
    EXPECT_TRUE(inkInRows(lineHeight, 2 * lineHeight));
    for (int y = 0; y < image.height(); ++y) EXPECT_EQ(image.pixelColor(2, y), QColor(220, 255, 220));
}

}  // namespace
}  // namespace qamo
