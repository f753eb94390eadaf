// The two result lists of the main window: the coloured list 1015
// (CListCtrlEx) and the hidden plain list 1037. Their set-up (columns, widths,
// alignment, font, row height) and how a host record becomes a row are
// written here once, for the window's refill and for the tests of the list.
// Which records pass, their cell texts and colours come from present/ResultRow.
#pragma once

#include "present/ResultRow.h"
#include "scan/Palette.h"
#include "scan/ResultRows.h"

#include <QString>

namespace qamo {

class CListCtrlEx;
class ReportListView;

// Empties the plain list and gives it the five columns.
void InitPlainList(ReportListView& list);
// One text line per row, "Arial" at 10 points, the five columns, no rows.
void InitColourList(CListCtrlEx& list);
// Appends a row with text in column 0; its other cells are "0" and empty.
// Returns the new row, or -1 when the list refused it.
int AppendColourRow(CListCtrlEx& list, const QString& text);
// Gives the row its own background colour.
void SetColourRowBackground(CListCtrlEx& list, int row, Colorref colour);

// Appends rows at the end of both lists, in one batch painted once. Throws
// when a list cannot take a row (memory); the rows so far stay.
void AppendResultRows(ReportListView& plainList, CListCtrlEx& colourList, const std::vector<ResultRow>& rows);

}  // namespace qamo
