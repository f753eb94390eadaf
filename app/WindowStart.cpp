/*
 * Checks for a display before Qt does, then constructs the QApplication under a temporary message
 * handler. That handler turns a fatal message into one line and exit status 1, and stores the
 * others in HeldMessages. StartApplication then puts the previous handler back and replays the
 * stored messages through it in their order.
 */
#include "app/WindowStart.h"

#include <QLibraryInfo>
#include <QLocale>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace qamo {
namespace {

struct HeldMessage {
    QtMsgType type;
    // The context's texts point into Qt's own storage of the call site.
    const char* file;
    int line;
    const char* function;
    const char* category;
    // The text is the message's own, so it is held as a QString of its own.
    QString text;
};

std::vector<HeldMessage>& HeldMessages() {
    static std::vector<HeldMessage> held;
    return held;
}

// Active only while the QApplication is being constructed.
void HoldStartMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        // Messages held so far are dropped, leaving this line as the only output. Returning
        // instead would let Qt abort the process; _Exit runs no destructors or exit handlers.
        std::fprintf(stderr, "qamo-ip: %s\n", NoDisplayText().c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    HeldMessages().push_back({type, context.file, context.line, context.function, context.category, text});
}

bool HasPlatformOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Qt takes its options with one or two dashes: "--platform=xcb" becomes "-platform=xcb"
        // and matches.
        if (arg.starts_with("--")) arg.remove_prefix(1);
        if (arg == "-platform" || arg.starts_with("-platform=")) return true;
    }
    return false;
}

}  // namespace

std::string NoDisplayText() {
    return "Das Fenster kann ohne Anzeige nicht geöffnet werden (DISPLAY oder WAYLAND_DISPLAY "
           "fehlt oder ist nicht erreichbar); ohne Anzeige: qamo-ip --help";
}

std::optional<std::string> WindowSystemProblem(int argc, char** argv) {
    // An explicitly chosen platform may need no display, "offscreen" for example, so the display
    // variables are not looked at.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || HasPlatformOption(argc, argv)) return std::nullopt;
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return std::nullopt;
    return NoDisplayText();
}

bool InstallGermanQtTexts(QTranslator& translator) {
    if (!translator.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

void StartApplication(std::optional<QApplication>& application, int& argc, char** argv) {
    const QtMessageHandler previous = qInstallMessageHandler(HoldStartMessages);
    application.emplace(argc, argv);
    // Restored before the replay; otherwise later messages would still be held, and a later fatal
    // one would be reported as a missing display.
    qInstallMessageHandler(previous);
    // The exchange empties the store, so no message is passed on twice.
    for (const HeldMessage& message : std::exchange(HeldMessages(), {})) {
        const QMessageLogContext context(message.file, message.line, message.function, message.category);
        if (previous)
            previous(message.type, context, message.text);
        else
            qt_message_output(message.type, context, message.text);
    }
}

}  // namespace qamo
