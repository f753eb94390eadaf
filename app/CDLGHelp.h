// The help window: a colour legend for the result list and the server
// properties of each profile. The CDLGHelp object lives as long as the main
// window and holds the colour palette the main window copies; DoModal builds
// the window anew from its template each time help is asked for.
#pragma once

#include "scan/Palette.h"
#include "scan/ServerSettings.h"

#include <QDialog>

#include <vector>

class QComboBox;

namespace qamo {

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    HelpWindow(const Palette& palette, std::vector<ServerInfoRow> serverTable, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnShowWindow();
    void OnProfileSelected();
    void ShowServerRow(const ServerInfoRow& row);

    Palette m_palette;
    std::vector<ServerInfoRow> m_serverTable;
    QComboBox* m_profileSelector;
};

}  // namespace qamo

class CDLGHelp {
public:
    CDLGHelp();

    const qamo::Palette& GetPalette() const { return m_palette; }

    // Runs the help window modally; returns its result when it has closed.
    int DoModal(QWidget* parent);

private:
    qamo::Palette m_palette;
};
