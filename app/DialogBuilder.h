// Builds the widgets of a dialog template into a dialog: every control gets
// its numeric id as object name (the windows and the tests find controls by
// it), its text, its kind's widget class and its place converted from dialog
// units with the dialog font.
#pragma once

#include "layout/DialogTemplate.h"
#include "platform/DialogUnits.h"

#include <QString>
#include <QWidget>

namespace qamo {

// The installed faces that stand in, in this order, for the Windows sans
// faces the templates name.
QStringList SubstituteFaces();

// Sets the dialog's caption, font and size, and creates its controls.
void BuildDialog(const DialogTemplate& dialogTemplate, QWidget* dialog);

QString ControlName(int id);

// Stops the program with a message naming the id and the wanted class.
[[noreturn]] void ControlNotFound(const QWidget* dialog, int id, const char* className);

// The control with that id, which must be a Widget: a wrong id or class is a
// programming error and ends the program at once, with a message, instead of
// a null pointer that crashes later.
template <class Widget = QWidget>
Widget* FindControl(const QWidget* dialog, int id) {
    auto* control = dialog->findChild<Widget*>(ControlName(id), Qt::FindDirectChildrenOnly);
    if (control == nullptr) ControlNotFound(dialog, id, Widget::staticMetaObject.className());
    return control;
}

}  // namespace qamo
