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
constexpr KnownEditor kDesktopEditors[] = {
    {"gnome-text-editor", "--standalone"},
    {"gedit", "--wait"},
    {"kate", "--block"},
    {"mousepad", "--disable-server"},
    {"featherpad", "--standalone"},
};

bool RunAndWait(const EditorCommand& editor, const QString& path) {
    QProcess process;
    QStringList arguments = editor.arguments;
    arguments << path;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop,
                     [&loop](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) loop.quit();
                     });
    process.start(editor.program, arguments);
    if (!process.waitForStarted(-1)) return false;
    if (process.state() != QProcess::NotRunning) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return true;
}

}  // namespace

std::optional<EditorCommand> ChooseTextEditor() {
    const QString configured = qEnvironmentVariable("QAMO_IP_EDITOR").trimmed();
    if (!configured.isEmpty()) {
        QStringList words = QProcess::splitCommand(configured);
        if (!words.isEmpty()) {
            const QString program = words.takeFirst();
            return EditorCommand{program, words};
        }
    }
    if (qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
        for (const KnownEditor& editor : kDesktopEditors) {
            const QString found = QStandardPaths::findExecutable(QString::fromLatin1(editor.program));
            if (!found.isEmpty()) return EditorCommand{found, {QString::fromLatin1(editor.blockingOption)}};
        }
    }
    return std::nullopt;
}

bool OpenInTextEditor(const QString& path, QWidget* parent) {
    if (const std::optional<EditorCommand> editor = ChooseTextEditor()) return RunAndWait(*editor, path);
    TextViewer viewer(path, parent);
    viewer.exec();
    return true;
}

}  // namespace qamo
