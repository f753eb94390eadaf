// Starting the window's QApplication without the abort Qt ends in when it
// finds no display: a missing or unreachable display becomes one line on
// standard error and exit status 1.
#pragma once

#include <QApplication>
#include <QTranslator>

#include <optional>
#include <string>

namespace qamo {

// Why no window can be opened here, checked before Qt is asked: no
// QT_QPA_PLATFORM and no -platform option, and neither DISPLAY nor
// WAYLAND_DISPLAY is set. nullopt when Qt may try.
std::optional<std::string> WindowSystemProblem(int argc, char** argv);

// Constructs the QApplication. When Qt cannot initialise its platform, prints
// one line on standard error and ends the process with exit status 1 instead.
// Qt's other start-up messages are passed on once the application exists.
void StartApplication(std::optional<QApplication>& application, int& argc, char** argv);

// Loads Qt's own German texts (file dialogs, message boxes: qtbase_de from
// Qt's translations folder) into translator and installs it; false when the
// file is missing (the dialogs stay English).
bool InstallGermanQtTexts(QTranslator& translator);

// The one line for a window that cannot be opened.
std::string NoDisplayText();

}  // namespace qamo
