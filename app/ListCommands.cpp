// The result lists of the main window (button 1030 and the end of every
// search): both lists are rebuilt from m_hosts by the three filter check
// boxes. Which records pass, their cell texts and their colour are decided in
// scan/ResultRows; this file only puts them into the two list controls.
#include "app/CQAMO_IPDlg.h"

#include "app/DialogBuilder.h"
#include "platform/WaitCursor.h"
#include "scan/MacVendors.h"
#include "scan/ResultRows.h"
#include "widgets/CListCtrlEx.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

using qamo::FindControl;

void CQAMO_IPDlg::OnRefillLists() {
    if (m_commandRunning) return;
    CommandScope command(*this);
    RefillLists();
}

void CQAMO_IPDlg::RefillLists() {
    SetSearchButtonsEnabled(false);
    qamo::WaitCursor waitCursor;
    const qamo::ListFilter filter{IsChecked(1032), IsChecked(1033), IsChecked(1034)};
    InitPlainList();
    InitColourList();

    int row = 0;
    try {
        for (const qamo::HostRecord& host : m_hosts) {
            if (!qamo::PassesListFilter(host, filter)) continue;
            AddResultRow(host, row++);
        }
    } catch (const std::exception& error) {
        // A row the list could not take (memory): the rows so far stay.
        SetStatusText(QStringLiteral("Liste unvollständig: %1").arg(QString::fromLocal8Bit(error.what())));
    }

    SetSearchButtonsEnabled(true);
    waitCursor.Restore();
    FindControl<QCheckBox>(this, 1032)->setFocus();
}

void CQAMO_IPDlg::AddResultRow(const qamo::HostRecord& host, int row) {
    const qamo::RowTexts texts = qamo::RowTextsFor(host);
    const QString p = QString::fromStdString(texts.p);

    auto* plainRow = new QTreeWidgetItem(m_plainList, QStringList{p});
    if (!AppendColourRow(p)) {
        delete plainRow;
        throw std::runtime_error("Zeile nicht eingefügt");
    }
    auto setCell = [&](int column, const std::string& text) {
        plainRow->setText(column, QString::fromStdString(text));
        m_colourList->SetItemText(row, column, QString::fromStdString(text));
    };
    setCell(1, texts.s);
    setCell(2, texts.ip);
    if (texts.p == "1") {
        if (host.Has(qamo::HOST_MAC_KNOWN)) {
            setCell(3, texts.mac);
            // The vendor of the MAC as the cell's tooltip; no new column.
            const QString vendor = QString::fromStdString(qamo::MacVendorName(host.mac));
            plainRow->setToolTip(3, vendor);
            m_colourList->SetItemToolTip(row, 3, vendor);
        }
        if (host.Has(qamo::HOST_NAME_KNOWN)) setCell(4, texts.name);
    }
    for (qamo::RowColour colour : qamo::RowColourSteps(host.state))
        SetColourRowBackground(row, qamo::ColourFor(colour, m_palette));
}

void CQAMO_IPDlg::InitPlainList() {
    m_plainList->clear();
    QStringList headers;
    for (const qamo::ResultColumn& column : qamo::kResultColumns) headers << QString::fromUtf8(column.header);
    m_plainList->setColumnCount(static_cast<int>(headers.size()));
    m_plainList->setHeaderLabels(headers);
    for (int i = 0; i < static_cast<int>(qamo::kResultColumns.size()); ++i) {
        m_plainList->header()->resizeSection(i, qamo::kResultColumns[static_cast<std::size_t>(i)].width);
        m_plainList->headerItem()->setTextAlignment(i, Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void CQAMO_IPDlg::InitColourList() {
    m_colourList->m_rowLines = 1;
    m_colourList->m_fontPointSize = 100;
    m_colourList->SetFontName(QStringLiteral("Arial"));
    m_colourList->m_columns.clear();
    int subItem = 0;
    for (const qamo::ResultColumn& column : qamo::kResultColumns) {
        qamo::LvColumn definition;
        definition.mask = qamo::LVCF_FMT | qamo::LVCF_WIDTH | qamo::LVCF_TEXT | qamo::LVCF_SUBITEM;
        definition.fmt = qamo::LVCFMT_LEFT;
        definition.cx = column.width;
        definition.text = QString::fromUtf8(column.header);
        definition.subItem = subItem++;
        m_colourList->m_columns.push_back(definition);
    }
    m_colourList->Rebuild();
}

bool CQAMO_IPDlg::AppendColourRow(const QString& text) {
    qamo::LvItem item;
    item.mask = qamo::LVIF_TEXT | qamo::LVIF_PARAM;
    item.iItem = m_colourList->GetItemCount();
    item.iSubItem = 0;
    item.text = text;
    item.lParam = 0;
    const int row = m_colourList->InsertItem(item);
    if (row < 0) return false;
    for (int column = 1; column < static_cast<int>(qamo::kResultColumns.size()); ++column) {
        qamo::LvItem cell;
        cell.mask = qamo::LVIF_TEXT;
        cell.iItem = row;
        cell.iSubItem = column;
        cell.text = column == 1 ? QStringLiteral("0") : QString();
        m_colourList->SetItem(cell);
    }
    return true;
}

void CQAMO_IPDlg::SetColourRowBackground(int row, qamo::Colorref colour) {
    m_colourList->SetItemFormat(row, m_colourList->GetItemFormat(row) | qamo::ILSF_BKCOLOR);
    m_colourList->SetItemBkColor(row, colour);
}
