// Shows a text file to the user and returns only when the user has closed it.
//
// The editor is, in this order: the command in QAMO_IP_EDITOR (split like a
// shell would split words, but run without a shell; the file is appended as an
// argument of its own), else the first installed desktop editor of a short
// list started in its blocking mode, else a built-in read-only viewer window.
// While an external editor runs, the calling window keeps repainting but takes
// no input.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace qamo {

struct EditorCommand {
    QString program;
    QStringList arguments;  // the file path is appended after these
};

// Splits a command into words as a POSIX shell does (blanks separate words;
// '...' and "..." quote, a backslash escapes the next character, and inside
// "..." a " or a backslash), without any expansion. An empty quoted word ("")
// stays a word.
QStringList SplitEditorCommand(const QString& command);

// The external editor to use; none when none is configured or installed
// (then the built-in viewer is used).
std::optional<EditorCommand> ChooseTextEditor();

struct EditorOutcome {
    enum Kind {
        Shown,       // the editor (or the built-in viewer) showed the file and ended
        NotStarted,  // the editor could not be started (a misspelt QAMO_IP_EDITOR)
        Failed,      // the editor ended with a failure status
    };
    Kind kind = Shown;
    QString program;  // the external editor, empty for the viewer
    int exitCode = 0;
};

// Starts the editor on path and waits until it has ended.
EditorOutcome OpenInTextEditor(const QString& path, QWidget* parent);

}  // namespace qamo
