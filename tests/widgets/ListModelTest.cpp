// The result list's records: one per row and per further cell, item data,
// column slots, removing columns, Rebuild and the delete event, format bits.
#include "ListTestSupport.h"

#include <QFontInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <set>

namespace qamo {
namespace {

using test::AppendRow;
using test::Column;
using test::FreeProbe;

// Each column is appended at its own running index, so a count of 0 leaves the list without
// columns, a case the record tests use on purpose.
CListCtrlEx& WithColumns(CListCtrlEx& list, int count) {
    for (int i = 0; i < count; ++i) list.InsertColumn(i, Column("C", 40));
    return list;
}

// Appends at the current row count, so on success the result is the new row's index. param is put
// into the item in every case, but it is meant to count only when mask contains LVIF_PARAM;
// callers rely on that to test both sides.
int InsertPlainRow(CListCtrlEx& list, unsigned mask = LVIF_TEXT, std::intptr_t param = 0) {
    LvItem item;
    item.mask = mask;
    item.iItem = list.GetItemCount();
    item.text = QStringLiteral("row");
    item.lParam = param;
    return list.InsertItem(item);
}

TEST(ListRecords, EachRowGetsOneCellRecordPerFurtherColumn) {
    // The row record itself stands for column 0, so only the columns after it need a cell record:
    // 5 columns give 4, while 0 and 1 column both give none.
    const struct {
        int columns;
        std::size_t cellRecords;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {5, 4}};
    for (const auto& c : cases) {
        CListCtrlEx list;
        WithColumns(list, c.columns);
        const int row = InsertPlainRow(list);
        ASSERT_EQ(row, 0);
        const iLS_item* record = list.GetRowRecord(row);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->subItems.size(), c.cellRecords) << c.columns << " columns";
        for (const auto& cell : record->subItems) {
            ASSERT_NE(cell, nullptr);
            EXPECT_TRUE(cell->enabled);
            EXPECT_TRUE(cell->subItems.empty());
        }
    }
}

TEST(ListRecords, ItemDataGoesIntoTheRecordAndTheRowCarriesTheRecord) {
    CListCtrlEx list;
    WithColumns(list, 2);
    const int withParam = InsertPlainRow(list, LVIF_TEXT | LVIF_PARAM, 4711);
    // 99 is passed without LVIF_PARAM and must be ignored: userData stays 0, and hasUserData tells
    // this apart from a row that was given the value 0.
    const int withoutParam = InsertPlainRow(list, LVIF_TEXT, 99);

    const iLS_item* first = list.GetRowRecord(withParam);
    EXPECT_EQ(first->userData, 4711);
    EXPECT_TRUE(first->hasUserData);
    const iLS_item* second = list.GetRowRecord(withoutParam);
    EXPECT_EQ(second->userData, 0);
    EXPECT_FALSE(second->hasUserData);

    for (int row : {withParam, withoutParam}) {
        LvItem fetched;
        fetched.mask = LVIF_PARAM | LVIF_TEXT;
        fetched.iItem = row;
        ASSERT_TRUE(list.GetItem(fetched));
        // The row's lParam is taken up by the address of its record, so reading it back never
        // yields the caller's 4711; that number is found in userData.
        EXPECT_EQ(fetched.lParam, reinterpret_cast<std::intptr_t>(list.GetRowRecord(row)));
        EXPECT_EQ(fetched.text, QStringLiteral("row"));
    }
}

TEST(ListRecords, SubItemDataLandsOnTheRowRecord) {
    CListCtrlEx list;
    WithColumns(list, 3);
    const int row = InsertPlainRow(list);
    const iLS_item* record = list.GetRowRecord(row);

    LvItem cell;
    cell.mask = LVIF_TEXT | LVIF_PARAM;
    cell.iItem = row;
    // Column 2 belongs to subItems[1], the column index minus one. The text goes to that column,
    // but lParam goes to the row's record, which is why the cell record must still show 0 and no
    // user data below.
    cell.iSubItem = 2;
    cell.text = QStringLiteral("10.0.0.1");
    cell.lParam = 1234;
    EXPECT_TRUE(list.SetItem(cell));

    EXPECT_EQ(list.GetRowRecord(row), record) << "the row keeps its record";
    EXPECT_EQ(record->userData, 1234);
    EXPECT_TRUE(record->hasUserData);
    EXPECT_EQ(record->subItems[1]->userData, 0);
    EXPECT_FALSE(record->subItems[1]->hasUserData);
    EXPECT_EQ(list.GetItemText(row, 2), QStringLiteral("10.0.0.1"));
}

TEST(ListRecords, SetItemTextLeavesTheRecordsAlone) {
    CListCtrlEx list;
    WithColumns(list, 5);
    const int row = InsertPlainRow(list, LVIF_TEXT | LVIF_PARAM, 7);
    const iLS_item* record = list.GetRowRecord(row);
    EXPECT_TRUE(list.SetItemText(row, 3, QStringLiteral("02:3A:7D:00:00:01")));
    // With five columns the valid indexes are 0 to 4, so 5 is the first one refused. The refusal
    // must not add a cell record either: the count stays at 4.
    EXPECT_FALSE(list.SetItemText(row, 5, QStringLiteral("no such column")));
    EXPECT_EQ(list.GetItemText(row, 3), QStringLiteral("02:3A:7D:00:00:01"));
    EXPECT_EQ(list.GetRowRecord(row), record);
    EXPECT_EQ(record->userData, 7);
    EXPECT_EQ(record->subItems.size(), 4u);
}

TEST(ListColumns, FiveColumnsFromEmptyGiveSixEmptySlots) {
    CListCtrlEx list;
    WithColumns(list, 5);
    EXPECT_EQ(list.GetHeaderItemCount(), 5);
    // The slot vector is one longer than the number of columns, here 5 + 1 = 6. The removal test
    // (2 columns, 3 slots) and the Rebuild test check the same relation.
    ASSERT_EQ(list.m_columnItems.size(), 6u);
    for (const auto& slot : list.m_columnItems) EXPECT_EQ(slot, nullptr);
}

TEST(ListColumns, InsertingAColumnGivesEveryRowACellRecord) {
    CListCtrlEx list;
    WithColumns(list, 2);
    InsertPlainRow(list);
    InsertPlainRow(list);
    // The address is kept to compare identity later: the records are held by pointer, so growing
    // the vector may move the pointers but must not replace the existing record.
    iLS_item* firstCell = list.GetRowRecord(0)->subItems[0].get();
    list.InsertColumn(2, Column("X", 30));
    for (int row = 0; row < 2; ++row) EXPECT_EQ(list.GetRowRecord(row)->subItems.size(), 2u);
    // The new record goes in at the new column's index minus one.
    EXPECT_EQ(list.GetRowRecord(0)->subItems[0].get(), firstCell);
    EXPECT_NE(list.GetRowRecord(0)->subItems[1].get(), firstCell);
}

TEST(ListColumns, RemovingTheOnlyColumnDeletesRowsThenTheColumn) {
    CListCtrlEx list;
    WithColumns(list, 1);
    InsertPlainRow(list);
    InsertPlainRow(list);
    int freed = 0;
    int rowsAtFree = -1;
    // The probe sits on the second row, and its callback reads the row count at the moment of
    // freeing. The locals it captures are destroyed before list is, so the probe has to be freed
    // inside the test body.
    list.GetRowRecord(1)->cachedObject = new FreeProbe([&] {
        ++freed;
        rowsAtFree = list.GetItemCount();
    });
    // cachedObject is a plain pointer; this flag is what makes the record responsible for deleting
    // it.
    list.GetRowRecord(1)->cachedObjectOwned = true;

    list.RemoveFirstColumn();
    EXPECT_EQ(freed, 1);
    // The start value -1 would remain if the callback had not run, so 2 proves both that it ran
    // and that both rows were still in the list.
    EXPECT_EQ(rowsAtFree, 2) << "records are freed before the rows go";
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetHeaderItemCount(), 0);
}

TEST(ListColumns, RemovingTheFirstOfSeveralColumnsDropsTheFirstCellRecord) {
    CListCtrlEx list;
    WithColumns(list, 3);
    InsertPlainRow(list);
    // With three columns, subItems holds the records of columns 1 and 2. Once column 0 goes,
    // column 1 becomes the first and needs no cell record any more, so its record is dropped and
    // the one for column 2 moves to index 0.
    iLS_item* secondCell = list.GetRowRecord(0)->subItems[1].get();
    list.RemoveFirstColumn();
    EXPECT_EQ(list.GetHeaderItemCount(), 2);
    ASSERT_EQ(list.GetRowRecord(0)->subItems.size(), 1u);
    EXPECT_EQ(list.GetRowRecord(0)->subItems[0].get(), secondCell);
    EXPECT_EQ(list.m_columnItems.size(), 3u);
}

TEST(ListColumns, SaveColumnWidthsCopiesTheCurrentWidths) {
    CListCtrlEx list;
    test::SetUpResultColumns(list);
    // This changes the width of the live column; the definition in m_columns follows only with
    // SaveColumnWidths. Column 0 is checked as well, to show that an untouched column keeps its
    // 25.
    list.SetColumnWidth(2, 111);
    list.SaveColumnWidths();
    EXPECT_EQ(list.m_columns[2].cx, 111);
    EXPECT_EQ(list.m_columns[0].cx, 25);
}

TEST(ListRebuild, FreesEveryRecordWhileTheDeleteEventIsSetThenResetsIt) {
    CListCtrlEx list;
    test::SetUpResultColumns(list);
    for (int i = 0; i < 3; ++i)
        AppendRow(list, {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("10.0.0.%1").arg(i)});

    int freed = 0;
    // Both flags start true and are combined with && at each free, so a single record freed at the
    // wrong moment turns them false for good.
    bool eventSetEachTime = true;
    bool rowsStillThere = true;
    for (int row = 0; row < 3; ++row) {
        // One probe on each row record, one on a cell record.
        for (iLS_item* record : {list.GetRowRecord(row), list.GetRowRecord(row)->subItems[3].get()}) {
            // Two probes on each of three rows make the 6 frees expected below. This member is a
            // unique_ptr, so unlike cachedObject it needs no ownership flag.
            record->secondCachedObject = std::make_unique<FreeProbe>([&] {
                ++freed;
                eventSetEachTime = eventSetEachTime && list.m_deleteEvent->IsSet();
                rowsStillThere = rowsStillThere && list.GetItemCount() == 3;
            });
        }
    }

    list.Rebuild();
    EXPECT_EQ(freed, 6);
    EXPECT_TRUE(eventSetEachTime);
    EXPECT_TRUE(rowsStillThere);
    EXPECT_FALSE(list.m_deleteEvent->IsSet());
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetHeaderItemCount(), int(kResultColumnCount));
    EXPECT_EQ(list.m_columnItems.size(), kResultColumnCount + 1);
    EXPECT_EQ(list.GetColumnWidth(2), kResultColumns[2].width);
    // Masking with the two styles leaves any other style bit out of the comparison; both must have
    // survived the rebuild.
    EXPECT_EQ(list.GetExtendedStyle() & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT),
              LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    ASSERT_TRUE(list.m_font.has_value());
    EXPECT_EQ(list.font().pointSizeF(), 10.0);
    EXPECT_EQ(list.font().family(), QStringLiteral("Arial"));
}

TEST(ListDeleteEvent, StartsSetIsSharedByNameAndEndsResetAfterDeleting) {
    CListCtrlEx first;
    CListCtrlEx second;
    EXPECT_EQ(first.m_deleteEvent, second.m_deleteEvent);
    EXPECT_EQ(first.m_deleteEvent, NamedEvent::Open(kListDeleteEventName, false));
    EXPECT_TRUE(first.m_deleteEvent->IsSet()) << "created set";
    // The second list is empty, yet deleting its items still runs the event through to reset, and
    // the first list sees it because they share the event.
    second.DeleteAllItems();
    EXPECT_FALSE(first.m_deleteEvent->IsSet());
}

TEST(ListFormat, StyledFollowsTheLowFormatBits) {
    CListCtrlEx list;
    WithColumns(list, 2);
    const int row = InsertPlainRow(list);
    // The expected values fit a test of the low four bits: 0x21 & 0x0F is 1, so styled; 0x20 &
    // 0x0F and 0x1000 & 0x0F are 0, so not.
    const struct {
        std::uint32_t format;
        bool styled;
    } cases[] = {{0x20, false}, {0x21, true}, {0x08, true}, {0x1000, false}, {0x0F | 0x20, true}};
    for (const auto& c : cases) {
        // The same row takes every format in turn, so styled must also fall back to false, as from
        // 0x08 to 0x1000.
        list.SetItemFormat(row, c.format);
        EXPECT_EQ(list.GetItemFormat(row), c.format);
        EXPECT_EQ(list.GetRowRecord(row)->styled, c.styled) << std::hex << c.format;
    }
}

TEST(ListFormat, SetItemFormatDropsOwnedCachedObjectsOnly) {
    CListCtrlEx list;
    WithColumns(list, 1);
    const int row = InsertPlainRow(list);
    iLS_item* record = list.GetRowRecord(row);
    int freed = 0;
    // This probe lives on the stack, so a delete by the record would be undefined behaviour; its
    // callback is empty so that its own end does not count in freed.
    FreeProbe borrowed([] {});
    record->cachedObject = &borrowed;
    record->cachedObjectOwned = false;
    record->secondCachedObject = std::make_unique<FreeProbe>([&] { ++freed; });

    list.SetItemFormat(row, ILSF_BKCOLOR);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(record->secondCachedObject, nullptr);
    EXPECT_EQ(record->cachedObject, &borrowed) << "not ours to destroy";
    // The pointer is taken out by hand, since the record does not own the object, before the field
    // is used for one it does own.
    record->cachedObject = nullptr;

    record->cachedObject = new FreeProbe([&] { ++freed; });
    record->cachedObjectOwned = true;
    // Even format 0 drops the owned object, raising freed from 1 to 2. Pointer and flag are
    // cleared together, so that nothing is left to delete a second time.
    list.SetItemFormat(row, 0);
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(record->cachedObject, nullptr);
    EXPECT_FALSE(record->cachedObjectOwned);
}

TEST(ListFormat, BackgroundColourIsKeptInTheRowRecord) {
    CListCtrlEx list;
    test::SetUpResultColumns(list);
    const int row = AppendRow(list, {QStringLiteral("0")});
    test::ColourRow(list, row, MakeRgb(220, 255, 220));
    EXPECT_EQ(list.GetItemFormat(row), ILSF_BKCOLOR);
    EXPECT_EQ(list.GetRowRecord(row)->color, MakeRgb(220, 255, 220));
    EXPECT_EQ(list.RowBackground(row), MakeRgb(220, 255, 220));
}

// What the model tells its views about a row: the texts, and the row's own
// colour with a text colour readable on it only while ILSF_BKCOLOR is set.
TEST(ListModelRoles, ColoursComeFromTheRecord) {
    CListCtrlEx list;
    test::SetUpResultColumns(list);
    const struct {
        std::uint32_t format;
        Colorref colour;
        bool coloured;
        QColor text;
    } cases[] = {
        {0, 0, false, {}},
        {0, MakeRgb(220, 255, 220), false, {}},  // a colour without the bit is no background
        {ILSF_BKCOLOR, MakeRgb(220, 255, 220), true, Qt::black},
        {ILSF_BKCOLOR | 0x01, MakeRgb(128, 255, 255), true, Qt::black},
        {ILSF_BKCOLOR, MakeRgb(20, 20, 60), true, Qt::white},
    };
    for (const auto& c : cases) {
        // Rows pile up in one list, so the row number equals the index of the case, and the trace
        // below names the failing case by it.
        const int row =
            test::AppendRow(list, {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("10.0.0.1")});
        list.SetItemFormat(row, c.format);
        list.SetItemBkColor(row, c.colour);
        SCOPED_TRACE(row);
        const QModelIndex cell = list.model()->index(row, 2);
        EXPECT_EQ(cell.data(Qt::DisplayRole).toString(), QStringLiteral("10.0.0.1"));
        EXPECT_EQ(cell.data(Qt::BackgroundRole).isValid(), c.coloured);
        EXPECT_EQ(cell.data(Qt::ForegroundRole).isValid(), c.coloured);
        if (c.coloured) {
            EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QColor>(),
                      QColor(int(RedOf(c.colour)), int(GreenOf(c.colour)), int(BlueOf(c.colour))));
            EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QColor>(), c.text);
        }
        EXPECT_FALSE(cell.data(SelectionFillRole).isValid()) << "no selection style: the palette's highlight";
    }
}

// With the redraw off, rows exist at once but reach the views only when the
// redraw is on again, in one insertion, with everything set meanwhile.
TEST(ListBatch, RowsAddedWithoutRedrawArriveInOneInsertion) {
    CListCtrlEx list;
    test::SetUpResultColumns(list);
    QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);
    // Announcing three rows creates none: the first append below still gets index 0, and the count
    // is 3 afterwards, not 6.
    list.SetItemCount(3);
    list.SetRedraw(false);
    for (int i = 0; i < 3; ++i) {
        const int row = test::AppendRow(
            list, {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("10.0.0.%1").arg(i)});
        ASSERT_EQ(row, i);
        test::ColourRow(list, row, MakeRgb(220, 255, 220));
    }
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.model()->rowCount(), 0) << "not shown yet";
    EXPECT_FALSE(list.GetItemRect(0).has_value());
    EXPECT_EQ(list.GetItemText(2, 2), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(list.GetItemFormat(1), ILSF_BKCOLOR);

    list.SetRedraw(true);
    ASSERT_EQ(inserted.count(), 1);
    // Arguments 1 and 2 of rowsInserted are the first and last new row, so 0 and 2 describe all
    // three rows as one span.
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 2);
    EXPECT_EQ(changed.count(), 0) << "nothing to repaint row by row";
    EXPECT_EQ(list.model()->rowCount(), 3);
    EXPECT_EQ(list.RowBackground(2), MakeRgb(220, 255, 220));

    // With the redraw on, a row is shown at once.
    test::AppendRow(list, {QStringLiteral("1")});
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(list.model()->rowCount(), 4);
}

// Enough rows to fill several chunks of the record pool, freed and made
// again: every row keeps its own record.
TEST(ListRecords, ManyRowsKeepTheirOwnRecords) {
    CListCtrlEx list;
    WithColumns(list, 2);
    constexpr int kRows = 30000;
    for (int round = 0; round < 2; ++round) {
        list.SetRedraw(false);
        // Adding round shifts the data by one in the second pass: row 0 holds 0 at first and must
        // then hold 1, so a value left over in a reused record would show.
        for (int i = 0; i < kRows; ++i) InsertPlainRow(list, LVIF_TEXT | LVIF_PARAM, i + round);
        list.SetRedraw(true);
        // A set keeps equal addresses once, so two rows sharing a record would make it smaller
        // than kRows.
        std::set<const iLS_item*> records;
        for (int row = 0; row < kRows; ++row) {
            const iLS_item* record = list.GetRowRecord(row);
            ASSERT_EQ(record->userData, row + round);
            records.insert(record);
        }
        EXPECT_EQ(records.size(), std::size_t(kRows));
        // Emptying the list makes the next round start at row 0 again, because InsertPlainRow
        // appends at the current count.
        list.DeleteAllItems();
    }
}

TEST(ListErrors, BadIndexesRaiseTheInvalidArgumentError) {
    CListCtrlEx noColumns;
    // A row can be inserted without any column, but its format cannot be read: index 0 is refused
    // although the row exists.
    InsertPlainRow(noColumns);
    EXPECT_THROW(noColumns.GetItemFormat(0), ListInvalidArgument);
    EXPECT_THROW(noColumns.RemoveFirstColumn(), ListInvalidArgument);

    CListCtrlEx list;
    WithColumns(list, 2);
    InsertPlainRow(list);
    EXPECT_THROW(list.GetItemFormat(5), ListInvalidArgument);
    EXPECT_THROW(list.SetItemBkColor(-1, 0), ListInvalidArgument);
    EXPECT_THROW(list.GetCellRecord(0, 3), ListInvalidArgument);
    EXPECT_NO_THROW(list.GetCellRecord(0, 1));
    // Also usable as the standard error it derives from.
    EXPECT_THROW(list.GetColumnRecord(-1), std::invalid_argument);
}

TEST(ListErrors, ARefusedRowReturnsMinusOneAndLeavesNoRow) {
    CListCtrlEx list;
    WithColumns(list, 2);
    LvItem item;
    item.mask = LVIF_TEXT;
    item.iItem = 0;
    item.iSubItem = 1;  // a new row cannot start at a sub-item
    // A refused insertion is reported by the return value, not by an exception as the bad indexes
    // above are.
    EXPECT_EQ(list.InsertItem(item), -1);
    EXPECT_EQ(list.GetItemCount(), 0);
}

}  // namespace
}  // namespace qamo
