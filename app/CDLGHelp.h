// The help window: a colour legend for the result list, the server
// properties of each profile, and short notes on the list and the search
// (static texts of the help template). The CDLGHelp object lives as long as
// the main window and holds the colour palette the main window copies;
// DoModal builds the window anew from its template each time help is asked
// for.
#pragma once

#include "present/HelpRules.h"
#include "present/HelpView.h"
#include "scan/Palette.h"

#include <QDialog>

#include <vector>

class QComboBox;

namespace qamo {

class HelpWindow : public QDialog, private HelpView {
    Q_OBJECT
public:
    HelpWindow(const Palette& palette, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The help view primitives (present/HelpView.h).
    void SetText(int id, const std::string& text) override;
    void SetLegendColours(int id, Colorref background, Colorref text) override;
    void SetChoices(int id, const std::vector<std::string>& items) override;
    int Selection(int id) const override;

    HelpRules m_rules;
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
