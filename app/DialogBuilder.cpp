/*
 * Turns a dialog template into child widgets. BuildDialog sets the font first, because the
 * conversion from dialog units to pixels is measured with it, then creates each control through
 * CreateControl and gives it its name and place. FindControl in the header later looks controls up
 * by that name among the dialog's direct children, so a control placed inside another widget would
 * not be found.
 */
#include "app/DialogBuilder.h"

#include "widgets/CColorStatic.h"
#include "widgets/CIPAddressCtrl.h"
#include "widgets/CListCtrlEx.h"
#include "widgets/CYellowEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace qamo {

QStringList SubstituteFaces() {
    // Both faces of the templates are Windows' default sans faces; Liberation
    // Sans has their metrics family (it is metric-compatible with Arial).
    return {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans")};
}

// Decimal digits, so id 1030 becomes "1030". BuildDialog and FindControl both use this function
// and must keep agreeing on the form.
QString ControlName(int id) { return QString::number(id); }

void ControlNotFound(const QWidget* dialog, int id, const char* className) {
    // qFatal ends the program after the message, which is what lets the declaration promise
    // [[noreturn]].
    qFatal("no control %d of class %s in dialog \"%s\"", id, className, qPrintable(dialog->windowTitle()));
}

namespace {

// The dialog is each widget's parent and so deletes it. A kind without a case gets a bare QWidget,
// which still has an id and a place but fails a FindControl for a more specific class.
QWidget* CreateControl(const ControlTemplate& control, QWidget* dialog) {
    const QString text = QString::fromUtf8(control.text);
    switch (control.kind) {
    case ControlKind::PushButton: {
        auto* button = new QPushButton(text, dialog);
        // Enter never presses a button of these dialogs by itself.
        button->setAutoDefault(false);
        return button;
    }
    case ControlKind::Label: {
        auto* label = new QLabel(text, dialog);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    case ControlKind::WrappedLabel: {
        // A Windows static control breaks its lines at its width by itself.
        auto* label = new QLabel(text, dialog);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Plain text keeps QLabel from reading markup into the template's text.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        return label;
    }
    case ControlKind::Edit:
        return new QLineEdit(text, dialog);
    case ControlKind::ReadOnlyEdit: {
        auto* edit = new QLineEdit(text, dialog);
        edit->setReadOnly(true);
        return edit;
    }
    case ControlKind::DigitsEdit: {
        auto* edit = new QLineEdit(text, dialog);
        // The validator limits what the user types, not what setText() puts in. The "*" lets the
        // field be emptied again. The edit owns the validator.
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        return edit;
    }
    case ControlKind::ColouredEdit: {
        auto* edit = new CYellowEdit(dialog);
        edit->setReadOnly(true);
        edit->setText(text);
        return edit;
    }
    case ControlKind::ColourStatic: {
        auto* label = new CColorStatic(dialog);
        label->setText(text);
        return label;
    }
    case ControlKind::EtchedLine: {
        auto* line = new QFrame(dialog);
        // The longer side decides: 1 wide and 40 high gives a vertical line, and equal sides give
        // a horizontal one.
        line->setFrameShape(control.height > control.width ? QFrame::VLine : QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        return line;
    }
    case ControlKind::ComboDropDown: {
        auto* combo = new QComboBox(dialog);
        combo->setEditable(true);
        // By default an editable QComboBox adds typed text to its list on Enter; the list is to
        // hold only what the program puts there.
        combo->setInsertPolicy(QComboBox::NoInsert);
        return combo;
    }
    case ControlKind::ListView:
        return new ReportListView(dialog);
    case ControlKind::ColourListView:
        return new CListCtrlEx(dialog);
    case ControlKind::IpAddress:
        return new CIPAddressCtrl(dialog);
    case ControlKind::CheckBox:
        return new QCheckBox(text, dialog);
    }
    return new QWidget(dialog);
}

// The height a single-line control really has: a Windows combo box template
// gives the height of its open list, not of the closed box.
int VisibleHeight(const ControlTemplate& control, const DialogUnits& units) {
    // A template height of 80 units still gives a box 13 units high.
    if (control.kind == ControlKind::ComboDropDown) return units.ToPixelsY(13);
    return units.ToPixelsY(control.height);
}

}  // namespace

void BuildDialog(const DialogTemplate& dialogTemplate, QWidget* dialog) {
    const QFont font = MakeDialogFont(SubstituteFaces(), dialogTemplate.pointSize);
    dialog->setFont(font);
    dialog->setWindowTitle(QString::fromUtf8(dialogTemplate.caption));
    DialogUnits units(font);
    for (const ControlTemplate& control : dialogTemplate.controls) {
        QWidget* widget = CreateControl(control, dialog);
        widget->setObjectName(ControlName(control.id));
        widget->setProperty("controlId", control.id);
        widget->setGeometry(units.ToPixelsX(control.x), units.ToPixelsY(control.y),
                            units.ToPixelsX(control.width), VisibleHeight(control, units));
        // An explicitly hidden child stays hidden when the dialog itself is shown.
        if (control.hidden) widget->hide();
    }
    // The size is fixed at first; the main window lifts this in ArrangeResultList by setting its
    // own minimum and maximum.
    dialog->setFixedSize(units.ToPixelsX(dialogTemplate.width), units.ToPixelsY(dialogTemplate.height));
}

}  // namespace qamo
