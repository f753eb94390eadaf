// The result lists of the main window (button 1030 and the end of every
// search): both lists are rebuilt from m_hosts by the three filter check
// boxes. Which records pass, their cell texts and their colour are decided in
// scan/ResultRows; this file only puts them into the two list controls.
#include "app/windows/CQAMO_IPDlg.h"
#include "app/windows/ListViewText.h"
#include "app/windows/WaitCursor.h"
#include "app/windows/WideText.h"
#include "layout/ControlIds.h"
#include "scan/ResultRows.h"

#include <commctrl.h>

using namespace qamo::ids;

void CQAMO_IPDlg::OnRefillLists() {
    // The check is here and not in RefillLists, so that RefillLists can also be called from within
    // a running command.
    if (m_commandRunning) return;
    CommandScope command(*this);
    RefillLists();
}

void CQAMO_IPDlg::RefillLists() {
    SetSearchButtonsEnabled(false);
    {
        qamo::WaitCursor waitCursor;
        // Read once before the loop, so all rows follow the same filter even though the lists are
        // filled one record at a time.
        const qamo::ListFilter filter{IsChecked(kIdShowReachableCheck), IsChecked(kIdShowFreeCheck),
                                      IsChecked(kIdDevicesOnlyCheck)};
        InitPlainList();
        InitColourList();
        int row = 0;
        try {
            for (const qamo::HostRecord& host : m_state.m_hosts) {
                if (!qamo::PassesListFilter(host, filter)) continue;
                // The row number grows only for records that pass: if the second of three is
                // filtered out, the others get rows 0 and 1, without a gap.
                AddResultRow(host, row++);
            }
        } catch (const std::exception& error) {
            // A row the list could not take (memory): the rows so far stay.
            SetStatusText(std::string("Liste unvollständig: ") + error.what());
        }
    }
    SetSearchButtonsEnabled(true);
    ::SetFocus(::GetDlgItem(m_hWnd, kIdShowReachableCheck));
}

// Adds one record to both lists under the same row number. Throws when either list refuses the
// row, which ends the loop in RefillLists.
void CQAMO_IPDlg::AddResultRow(const qamo::HostRecord& host, int row) {
    const qamo::RowTexts texts = qamo::RowTextsFor(host);

    const int plainRow = qamo::InsertListRow(m_plainList, row, texts.p);
    const int colourRow = m_colourList.InsertItem(row, texts.p);
    if (plainRow < 0 || colourRow < 0) {
        // Takes back the plain list's row when the colour list refused its own, so the plain list
        // does not run ahead.
        if (plainRow >= 0) ListView_DeleteItem(m_plainList, plainRow);
        throw std::runtime_error("Zeile nicht eingefügt");
    }
    // Writes a cell in both lists, so their texts cannot differ; column 0 was already filled by
    // the insert.
    auto setCell = [&](int column, const std::string& text) {
        qamo::SetListCellText(m_plainList, row, column, text);
        m_colourList.SetItemText(row, column, text);
    };
    setCell(1, texts.s);
    setCell(2, texts.ip);
    // Address and name need both a "1" in the first column and their own known flag; otherwise the
    // cells stay empty.
    if (texts.p == "1") {
        if (host.Has(qamo::HOST_MAC_KNOWN)) setCell(3, texts.mac);
        if (host.Has(qamo::HOST_NAME_KNOWN)) setCell(4, texts.name);
    }
    for (qamo::RowColour colour : qamo::RowColourSteps(host.state)) {
        // The bit is or-ed into the current format so that the row's other format bits stay.
        m_colourList.SetItemFormat(row, m_colourList.GetItemFormat(row) | qamo::ILSF_BKCOLOR);
        m_colourList.SetItemBkColor(row, qamo::ColourFor(colour, m_palette));
    }
}

void CQAMO_IPDlg::InitPlainList() {
    ListView_DeleteAllItems(m_plainList);
    // Deletes the first column until that fails, so the number of old columns need not be known.
    while (ListView_DeleteColumn(m_plainList, 0)) {}
    int index = 0;
    for (const qamo::ResultColumn& column : qamo::kResultColumns) {
        // A named string, since pszText wants a writable buffer that lives until the message has
        // been handled.
        std::wstring header = qamo::WideFromUtf8(column.header);
        LVCOLUMNW definition{};
        definition.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        definition.fmt = LVCFMT_LEFT;
        definition.cx = column.width;
        definition.pszText = header.data();
        // Position and subitem are the same number, so the column numbers in AddResultRow are
        // places in kResultColumns.
        definition.iSubItem = index;
        ::SendMessageW(m_plainList, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(&definition));
        ++index;
    }
}

// Passes on the same headers and widths in the same order as the plain list, so that one column
// number fits both.
void CQAMO_IPDlg::InitColourList() {
    std::vector<std::pair<std::string, int>> columns;
    columns.reserve(std::size(qamo::kResultColumns));
    for (const qamo::ResultColumn& column : qamo::kResultColumns)
        columns.emplace_back(column.header, column.width);
    m_colourList.SetColumns(columns);
}
