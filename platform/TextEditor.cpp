/*
 * Shows a file in an external editor or in the built-in viewer and reports how that went.
 * OpenInTextEditor asks ChooseTextEditor for a command: with one, RunAndWait runs it as a child
 * process and turns its end into an EditorOutcome; without one, the viewer runs as a modal dialog.
 */
#include "platform/TextEditor.h"

#include "platform/TextViewer.h"

#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>

namespace qamo {

namespace {

// Desktop editors with the option that keeps the process alive until the
// user has closed the file, so that the file can be deleted afterwards.
struct KnownEditor {
    const char* program;
    const char* blockingOption;
};
// Listed by preference: ChooseTextEditor takes the first one it finds installed.
constexpr KnownEditor kDesktopEditors[] = {
    {"gnome-text-editor", "--standalone"},
    {"gedit", "--wait"},
    {"kate", "--block"},
    {"mousepad", "--disable-server"},
    {"featherpad", "--standalone"},
};

EditorOutcome RunAndWait(const EditorCommand& editor, const QString& path) {
    QProcess process;
    QStringList arguments = editor.arguments;
    arguments << path;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError error) {
        // After a failed start finished is not emitted, so this is what ends the loop then; a
        // crash emits finished as well.
        if (error == QProcess::FailedToStart) loop.quit();
    });
    process.start(editor.program, arguments);
    // -1 waits without a time limit. The process may already end during this wait, and quit() on a
    // loop that is not running yet is lost, so the state is checked before exec().
    if (!process.waitForStarted(-1)) return {EditorOutcome::NotStarted, editor.program, 0};
    // The caller keeps user input away from its window meanwhile.
    if (process.state() != QProcess::NotRunning) loop.exec();
    // A crash counts as a failure just like a nonzero exit code.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {EditorOutcome::Failed, editor.program, process.exitCode()};
    return {EditorOutcome::Shown, editor.program, 0};
}

}  // namespace

// Reads one character at a time, with quote and inWord as the state. For example, ed "a b"c gives
// the two words ed and a bc: the blank inside the quotes does not separate, and the closing quote
// does not end the word.
QStringList SplitEditorCommand(const QString& command) {
    QStringList words;
    QString word;
    // Kept apart from word, because "" begins a word without adding a character to it.
    bool inWord = false;
    QChar quote;  // '"' or '\'' while inside quotes
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command[i];
        if (quote == u'\'') {
            if (c == u'\'')
                quote = QChar();
            else
                word += c;
        } else if (quote == u'"') {
            if (c == u'"') {
                quote = QChar();
            } else if (c == u'\\' && i + 1 < command.size() &&
                       (command[i + 1] == u'"' || command[i + 1] == u'\\')) {
                // The extra step of i takes the escaped character along, so an escaped quote does
                // not close the quotes. Before other characters the backslash stays in the word.
                word += command[++i];
            } else {
                word += c;
            }
        } else if (c.isSpace()) {
            if (inWord) words << word;
            word.clear();
            inWord = false;
        } else {
            inWord = true;
            if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'\\' && i + 1 < command.size()) {
                // A backslash at the very end has nothing to escape and falls through to the
                // branch below, which keeps it as a character.
                word += command[++i];
            } else {
                word += c;
            }
        }
    }
    // No blank follows the last word, so it is added here, even when its closing quote is missing.
    if (inWord) words << word;
    return words;
}

std::optional<EditorCommand> ChooseTextEditor() {
    const QString configured = qEnvironmentVariable("QAMO_IP_EDITOR").trimmed();
    if (!configured.isEmpty()) {
        QStringList words = SplitEditorCommand(configured);
        if (!words.isEmpty()) {
            const QString program = words.takeFirst();
            return EditorCommand{program, words};
        }
    }
    // Desktop editors need a display; a configured command is taken above without this check, as
    // it may run in a terminal.
    if (qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
        for (const KnownEditor& editor : kDesktopEditors) {
            const QString found = QStandardPaths::findExecutable(QString::fromLatin1(editor.program));
            if (!found.isEmpty()) return EditorCommand{found, {QString::fromLatin1(editor.blockingOption)}};
        }
    }
    return std::nullopt;
}

EditorOutcome OpenInTextEditor(const QString& path, QWidget* parent) {
    if (const std::optional<EditorCommand> editor = ChooseTextEditor()) return RunAndWait(*editor, path);
    TextViewer viewer(path, parent);
    viewer.exec();
    // The default outcome stands for the viewer: Shown, no program name, exit code 0.
    return {};
}

}  // namespace qamo
