/*
 * Shows the help as a modal dialog whose contents are steered by m_rules, with the window as its
 * view. Showing the window and choosing a profile are reported to the rules; the view methods
 * below let them write texts, colours and choices by control id. CDLGHelp owns the palette and
 * builds one such window on its stack per call.
 */
#include "app/CDLGHelp.h"

#include "app/DialogBuilder.h"
#include "layout/ControlIds.h"
#include "widgets/CColorStatic.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace qamo {

using namespace ids;

// m_rules gets the window before BuildDialog has created a control. The view methods end the
// program if their control is missing, so they may be used only after that call.
HelpWindow::HelpWindow(const Palette& palette, QWidget* parent) : QDialog(parent), m_rules(*this, palette) {
    // Caption and frame, no system menu.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    BuildDialog(HelpDialogTemplate(), this);
    m_profileSelector = FindControl<QComboBox>(this, kIdHelpProfileCombo);

    auto* close = FindControl<QPushButton>(this, kIdCloseButton);
    close->setDefault(true);  // Enter closes the window, as Esc does
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_profileSelector, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        m_rules.OnProfileSelected();
        repaint();
    });
}

void HelpWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example after minimising; the rules
    // hear only of the program's own.
    if (!event->spontaneous()) m_rules.OnShowWindow();
}

void HelpWindow::SetText(int id, const std::string& text) {
    QWidget* control = FindControl(this, id);
    if (auto* legend = dynamic_cast<CColorStatic*>(control))
        legend->setText(QString::fromStdString(text));
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(QString::fromStdString(text));
}

void HelpWindow::SetLegendColours(int id, Colorref background, Colorref text) {
    FindControl<CColorStatic>(this, id)->SetColors(background, text);
}

void HelpWindow::SetChoices(int id, const std::vector<std::string>& items) {
    auto* combo = FindControl<QComboBox>(this, id);
    // Filling the list is no choice of the user's.
    const QSignalBlocker quiet(combo);
    // Clearing, adding and setting the index would each be able to emit currentIndexChanged, which
    // the constructor connects to OnProfileSelected; hence the blocker above, which lasts to the
    // end of the method.
    combo->clear();
    combo->clearEditText();
    for (const std::string& item : items) combo->addItem(QString::fromStdString(item));
    combo->setCurrentIndex(0);
    // lineEdit() is null for a combo box that is not editable, so this needs one built as
    // ComboDropDown.
    combo->lineEdit()->deselect();
}

int HelpWindow::Selection(int id) const { return FindControl<QComboBox>(this, id)->currentIndex(); }

}  // namespace qamo

CDLGHelp::CDLGHelp() : m_palette() {}

int CDLGHelp::DoModal(QWidget* parent) {
    qamo::HelpWindow window(m_palette, parent);
    return window.exec();
}
