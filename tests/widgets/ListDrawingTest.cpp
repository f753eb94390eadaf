// The result list as it appears: row fills, the strip right of the last
// column, the marked row, cell text placement, and the mouse. Every colour is
// read back from a grab of the list.
#include "ListTestSupport.h"
#include "present/ResultRow.h"
#include "widgets/ColorrefQt.h"
#include "widgets/ListCellDelegate.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QPalette>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace qamo {
namespace {

using test::AppendRow;
using test::ColourRow;

constexpr Colorref kFree = MakeRgb(220, 255, 220);
constexpr Colorref kOccupied = MakeRgb(255, 220, 220);

// A shown result list 420 px wide with four rows: free (green), plain,
// occupied (red), free; the columns end at 360 px.
class ListDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        m_list.resize(420, 220);
        test::SetUpResultColumns(m_list, {25, 25, 110, 110, 45, 45});
        AppendRow(m_list, {"0", "0", "192.168.1.1", "", "", ""});
        AppendRow(m_list, {"1", "0", "192.168.1.2", "02:3A:7D:00:00:02", "", "plain"});
        AppendRow(m_list, {"1", "0", "192.168.1.3", "00:11:22:33:44:55", "", "taken"});
        AppendRow(m_list, {"0", "0", "192.168.1.4", "", "", ""});
        ColourRow(m_list, 0, kFree);
        ColourRow(m_list, 2, kOccupied);
        ColourRow(m_list, 3, kFree);
        m_list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_list));
    }

    QImage Grab() { return m_list.grab().toImage(); }

    // A point of the list widget (the grab's coordinates) inside cell
    // (row, column), near its right edge, away from text and grid lines.
    QPoint InCell(int row, int column) const {
        const QRect cell = *m_list.GetSubItemRect(row, column);
        return ToWidget(QPoint(cell.right() - 3, cell.center().y()));
    }
    QPoint RightOfColumns(int row) const {
        const QRect bounds = *m_list.GetItemRect(row);
        return ToWidget(QPoint(bounds.right() + 20, bounds.center().y()));
    }
    QPoint ToWidget(QPoint viewportPoint) const { return m_list.viewport()->mapTo(&m_list, viewportPoint); }
    QColor Base() const { return m_list.palette().color(QPalette::Base); }

    CListCtrlEx m_list;
};

TEST_F(ListDrawing, ColouredRowIsFilledAcrossItsColumnsOnly) {
    const QImage image = Grab();
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(image.pixelColor(InCell(0, column)), ToQColor(kFree)) << "column " << column;
    EXPECT_EQ(image.pixelColor(RightOfColumns(0)), Base()) << "strip right of the last column";
    EXPECT_EQ(image.pixelColor(InCell(2, 3)), ToQColor(kOccupied));
    EXPECT_EQ(image.pixelColor(RightOfColumns(2)), Base());
}

TEST_F(ListDrawing, UncolouredRowShowsTheWindowColour) {
    m_list.setFocus();
    const QImage image = Grab();
    for (int column = 0; column < 5; ++column) EXPECT_EQ(image.pixelColor(InCell(1, column)), Base());
}

TEST_F(ListDrawing, MarkedRowIsFilledWithTheHighlightColour) {
    m_list.SetSelectionMark(2);
    m_list.viewport()->update();
    const QImage image = Grab();
    const QColor highlight = m_list.palette().color(QPalette::Highlight);
    for (int column = 0; column < 5; ++column) EXPECT_EQ(image.pixelColor(InCell(2, column)), highlight);
    EXPECT_EQ(image.pixelColor(RightOfColumns(2)), Base());
    EXPECT_EQ(image.pixelColor(InCell(0, 2)), ToQColor(kFree)) << "other rows keep their colour";
}

// Whether cell (row, column) has ink in exactly this colour.
bool CellHasInk(const QImage& image, const QRect& cell, const QColor& ink) {
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (image.pixelColor(x, y) == ink) return true;
    return false;
}

TEST_F(ListDrawing, MarkedSelectedRowHasHighlightTextOnlyWithFocus) {
    m_list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_list));
    m_list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetSelectionMark(2);
    const QColor highlightText = ToQColor(m_list.m_highlightTextColor);
    const QColor highlight = m_list.palette().color(QPalette::Highlight);
    ASSERT_NE(highlightText, highlight);
    QRect ipCell = *m_list.GetSubItemRect(2, 2);
    ipCell.translate(ToWidget({0, 0}));

    m_list.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(m_list.hasFocus());
    EXPECT_TRUE(CellHasInk(Grab(), ipCell, highlightText));

    m_list.clearFocus();
    QApplication::processEvents();
    const QImage unfocused = Grab();
    EXPECT_FALSE(CellHasInk(unfocused, ipCell, highlightText));
    EXPECT_TRUE(CellHasInk(unfocused, ipCell, Qt::black));
}

// With several rows selected only the mark row gets the highlight fill, so
// only there the text takes the highlight-text colour; every other selected
// row keeps the text colour of its own fill, in a light and in a dark palette.
TEST_F(ListDrawing, EverySelectedRowStaysReadable) {
    QPalette dark = m_list.palette();
    dark.setColor(QPalette::Base, QColor(32, 32, 32));
    dark.setColor(QPalette::Text, QColor(224, 224, 224));
    dark.setColor(QPalette::Highlight, QColor(42, 95, 160));
    const struct {
        const char* name;
        QPalette palette;
        QColor plainRowInk;  // the uncoloured row: the palette's text colour
    } cases[] = {{"light", m_list.palette(), m_list.palette().color(QPalette::Text)},
                 {"dark", dark, QColor(224, 224, 224)}};
    m_list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_list));
    for (int row : {0, 1, 3}) m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    m_list.SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetSelectionMark(3);
    m_list.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(m_list.hasFocus());
    const QColor highlightText = ToQColor(m_list.m_highlightTextColor);
    auto ipCell = [&](int row) {
        QRect cell = *m_list.GetSubItemRect(row, 2);
        cell.translate(ToWidget({0, 0}));
        return cell;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_list.setPalette(c.palette);
        QApplication::processEvents();
        const QImage image = Grab();
        EXPECT_EQ(image.pixelColor(InCell(0, 2)), ToQColor(kFree)) << "selected, not the mark: own fill";
        EXPECT_TRUE(CellHasInk(image, ipCell(0), Qt::black));
        EXPECT_FALSE(CellHasInk(image, ipCell(0), highlightText));
        EXPECT_EQ(image.pixelColor(InCell(1, 2)), c.palette.color(QPalette::Base));
        EXPECT_TRUE(CellHasInk(image, ipCell(1), c.plainRowInk));
        EXPECT_EQ(image.pixelColor(InCell(3, 2)), c.palette.color(QPalette::Highlight)) << "the mark";
        EXPECT_TRUE(CellHasInk(image, ipCell(3), highlightText));
    }
}

// Bounds of the dark ink inside a rectangle of the image.
QRect InkBounds(const QImage& image, const QRect& area) {
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).lightness() < 110) ink |= QRect(x, y, 1, 1);
    return ink;
}

TEST_F(ListDrawing, CellTextStartsFourPixelsInAtTheTop) {
    const QImage image = Grab();
    QRect cell = *m_list.GetSubItemRect(0, 2);
    cell.translate(ToWidget({0, 0}));
    const QRect ink = InkBounds(image, cell.adjusted(0, 0, -2, -2));
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.left() - cell.left(), 4);
    EXPECT_LE(ink.left() - cell.left(), 6);
    EXPECT_LE(ink.top() - cell.top(), cell.height() / 3);
}

TEST_F(ListDrawing, ColumnFormatAlignsTheText) {
    enum class Where { Left, Right, Centre };
    const struct {
        int fmt;
        Where where;
    } cases[] = {{LVCFMT_LEFT, Where::Left},
                 {LVCFMT_RIGHT, Where::Right},
                 {LVCFMT_CENTER, Where::Centre},
                 {LVCFMT_RIGHT | LVCFMT_CENTER, Where::Centre}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fmt);
        m_list.m_columns[2].fmt = c.fmt;
        m_list.viewport()->update();
        QRect cell = *m_list.GetSubItemRect(0, 2);
        cell.translate(ToWidget({0, 0}));
        const QRect ink = InkBounds(Grab(), cell.adjusted(0, 0, -2, -2));
        ASSERT_FALSE(ink.isNull());
        const int leftGap = ink.left() - cell.left();
        const int rightGap = cell.right() - ink.right();
        switch (c.where) {
        case Where::Left:
            EXPECT_LE(leftGap, 6);
            break;
        case Where::Right:
            EXPECT_LE(rightGap, 7);
            break;
        case Where::Centre:
            EXPECT_LE(std::abs(leftGap - rightGap), 4);
            break;
        }
    }
}

TEST_F(ListDrawing, LineBreakDrawsASecondLineWhenTheRowHoldsTwo) {
    // A big list font laid out for two lines per row.
    m_list.m_rowLines = 2;
    m_list.m_fontPointSize = 280;
    m_list.Rebuild();
    AppendRow(m_list, {"1", "0", "HHHH\r\nHHHH"});
    AppendRow(m_list, {"1", "0", "HHHH"});
    QApplication::processEvents();
    const QImage image = Grab();
    // Rows of the cell with ink, as runs: two lines give two runs.
    auto inkRuns = [&](int row) {
        QRect cell = *m_list.GetSubItemRect(row, 2);
        cell.translate(ToWidget({0, 0}));
        int runs = 0;
        bool inRun = false;
        for (int y = cell.top(); y < cell.bottom() - 1; ++y) {
            bool ink = false;
            for (int x = cell.left(); x < cell.right() - 2; ++x)
                ink = ink || image.pixelColor(x, y).lightness() < 128;
            if (ink && !inRun) ++runs;
            inRun = ink;
        }
        return runs;
    };
    EXPECT_EQ(inkRuns(0), 2);
    EXPECT_EQ(inkRuns(1), 1);
}

TEST_F(ListDrawing, CellFontShrinksUntilALineFitsALowRow) {
    m_list.m_rowLines = 1;
    m_list.m_fontPointSize = 280;
    m_list.Rebuild();
    // Rows lower than one line of the list font, as a tighter layout would give.
    constexpr int kRowHeight = 14;
    m_list.verticalHeader()->setDefaultSectionSize(kRowHeight);
    ASSERT_GT(QFontMetrics(m_list.font()).height(), 2 * kRowHeight);
    AppendRow(m_list, {"1", "0", "HHHH"});
    QApplication::processEvents();
    const QImage image = Grab();
    // The text is clipped to its cell, so a font too big shows as letters cut
    // off at the cell's lower edge: a wide, flat strip of ink. Whole letters
    // "HHHH" are about four times as wide as high.
    QRect cell = *m_list.GetSubItemRect(0, 2);
    cell.translate(ToWidget({0, 0}));
    const QRect ink = InkBounds(image, QRect(cell.left(), cell.top(), cell.width() - 2, 4 * kRowHeight));
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.top(), cell.top());
    EXPECT_LT(ink.bottom(), cell.bottom() - 1) << "room below the letters: not cut off";
    EXPECT_LT(ink.width(), 6 * ink.height()) << "whole letters";
    EXPECT_GE(ink.height(), kRowHeight / 2) << "shrunk to fit, not further";
}

// The arrow keys move the mark; the old and the new mark row are repainted
// at once, across all their columns (read from what the screen shows).
TEST_F(ListDrawing, ArrowKeysMoveTheMarkAndRepaintBothRows) {
    m_list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_list));
    m_list.setFocus();
    QTest::mouseClick(m_list.viewport(), Qt::LeftButton, {}, m_list.GetSubItemRect(0, 2)->center());
    ASSERT_EQ(m_list.GetSelectionMark(), 0);
    const QColor highlight = m_list.palette().color(QPalette::Highlight);
    auto shown = [&] {
        QTest::qWait(20);
        return m_list.screen()->grabWindow(m_list.winId()).toImage();
    };
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int oldMark;
        QColor oldFill;
        int newMark;
    };
    const Step steps[] = {
        {Qt::Key_Down, Qt::NoModifier, 0, ToQColor(kFree), 1},
        {Qt::Key_Down, Qt::NoModifier, 1, Base(), 2},
        {Qt::Key_Up, Qt::NoModifier, 2, ToQColor(kOccupied), 1},
        // Ctrl moves the mark and leaves the selection as it is.
        {Qt::Key_Down, Qt::ControlModifier, 1, Base(), 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.newMark);
        QTest::keyClick(&m_list, step.key, step.modifiers);
        EXPECT_EQ(m_list.GetSelectionMark(), step.newMark);
        const QImage image = shown();
        for (int column = 0; column < 5; ++column) {
            EXPECT_EQ(image.pixelColor(InCell(step.oldMark, column)), step.oldFill)
                << "old mark, column " << column;
            EXPECT_EQ(image.pixelColor(InCell(step.newMark, column)), highlight)
                << "new mark, column " << column;
        }
    }
}

TEST_F(ListDrawing, DeleteEventSetLeavesThePlainDrawing) {
    m_list.m_deleteEvent->Set();
    m_list.viewport()->update();
    const QImage plain = Grab();
    m_list.m_deleteEvent->Reset();
    EXPECT_NE(plain.pixelColor(InCell(0, 2)), ToQColor(kFree));
    m_list.viewport()->update();
    EXPECT_EQ(Grab().pixelColor(InCell(0, 2)), ToQColor(kFree));
}

TEST_F(ListDrawing, ClickRightOfTheLastColumnSelectsThatRow) {
    m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    const QRect bounds = *m_list.GetItemRect(2);
    QTest::mouseClick(m_list.viewport(), Qt::LeftButton, {},
                      QPoint(bounds.right() + 30, bounds.center().y()));
    EXPECT_EQ(m_list.GetSelectionMark(), 2);
    EXPECT_EQ(m_list.GetItemState(2, LVIS_SELECTED), LVIS_SELECTED);
    EXPECT_EQ(m_list.GetItemState(0, LVIS_SELECTED), 0u);
    const QImage image = Grab();
    EXPECT_EQ(image.pixelColor(InCell(2, 4)), m_list.palette().color(QPalette::Highlight));
}

TEST_F(ListDrawing, ClickBelowTheRowsChangesNoMark) {
    m_list.SetSelectionMark(1);
    const QRect last = *m_list.GetItemRect(3);
    QTest::mouseClick(m_list.viewport(), Qt::LeftButton, {}, QPoint(40, last.bottom() + 30));
    EXPECT_EQ(m_list.GetSelectionMark(), 1);
}

TEST_F(ListDrawing, RightButtonChangesNothing) {
    m_list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetSelectionMark(1);
    const QImage before = Grab();
    const QRect cell = *m_list.GetSubItemRect(3, 2);
    QTest::mouseClick(m_list.viewport(), Qt::RightButton, {}, cell.center());
    QTest::mouseDClick(m_list.viewport(), Qt::RightButton, {}, cell.center());
    EXPECT_EQ(m_list.GetSelectionMark(), 1);
    EXPECT_EQ(m_list.GetItemState(1, LVIS_SELECTED), LVIS_SELECTED);
    EXPECT_EQ(m_list.GetItemState(3, LVIS_SELECTED), 0u);
    EXPECT_EQ(Grab(), before);
}

// A picture of the list to look at: saved only when QAMO_SCREENSHOT_DIR names
// a directory for it.
TEST_F(ListDrawing, SnapshotForTheEye) {
    // Three rows selected; the occupied row 2 is the mark.
    for (int row : {0, 3}) m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    m_list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetSelectionMark(2);
    m_list.setFocus();
    QApplication::processEvents();
    const QImage image = Grab();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), m_list.size() * m_list.devicePixelRatio());
    const QString directory = qEnvironmentVariable("QAMO_SCREENSHOT_DIR");
    if (!directory.isEmpty()) {
        EXPECT_TRUE(image.save(QDir(directory).filePath(QStringLiteral("list.png"))));
    }
}

// A cell text wider than its cell is cut at a whole character and ends in
// "…", line by line; a text that fits stays as it is.
TEST(CellText, LongTextIsElidedLineByLine) {
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    const QString longName = QStringLiteral("a-very-long-host-name-that-never-fits.ägypten.example.lan");
    const int width = 90;
    ASSERT_GT(metrics.horizontalAdvance(longName), width);

    const QString fitted = ListCellDelegate::FittedText(longName, font, width);
    EXPECT_TRUE(fitted.endsWith(QChar(0x2026))) << fitted.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(fitted), width);
    EXPECT_TRUE(longName.startsWith(fitted.chopped(1)));

    EXPECT_EQ(ListCellDelegate::FittedText(QStringLiteral("nas"), font, width), QStringLiteral("nas"));
    EXPECT_EQ(ListCellDelegate::FittedText(QString(), font, width), QString());

    const QStringList lines = ListCellDelegate::FittedText(QStringLiteral("nas\n") + longName, font, width)
                                  .split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("nas"));
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
}

// The window's rows keep the whole name as the Name cell's text and tooltip
// in both lists, however narrow the column.
TEST(CellText, NameCellTooltipHoldsTheWholeName) {
    ReportListView plainList;
    CListCtrlEx colourList;
    InitPlainList(plainList);
    InitColourList(colourList);
    const std::string longName = "a-very-long-host-name-that-never-fits.ägypten.example.lan";
    ResultRow named;
    named.cells = {"1", "0", "192.168.1.2", "00:11:22:33:44:55", "", longName};
    named.toolTips[kColumnName] = longName;
    ResultRow unnamed;
    unnamed.cells = {"1", "0", "192.168.1.3", "", "", ""};
    AppendResultRows(plainList, colourList, {named, unnamed});

    const QString whole = QString::fromStdString(longName);
    EXPECT_EQ(colourList.GetItemText(0, kColumnName), whole);
    const QModelIndex colourName = colourList.model()->index(0, kColumnName);
    EXPECT_EQ(colourName.data(Qt::ToolTipRole).toString(), whole);
    EXPECT_EQ(plainList.model()->index(0, kColumnName).data(Qt::ToolTipRole).toString(), whole);
    EXPECT_FALSE(colourList.model()->index(1, kColumnName).data(Qt::ToolTipRole).isValid())
        << "no name, no tooltip";
}

}  // namespace
}  // namespace qamo
