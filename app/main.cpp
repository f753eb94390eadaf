// qamo-ip: with a command (scan, free, servers, addresses, --help, ...) it
// runs headless and needs no display; without one it opens the main window.
#include "app/CQAMO_IPApp.h"
#include "cli/CommandLine.h"
#include "cli/RunCli.h"
#include "net/SystemProbes.h"

#include <QApplication>

#include <iostream>

int main(int argc, char* argv[]) {
    // Decided before any QApplication exists: Qt would refuse to start
    // without a display.
    if (qamo::IsCommandLineInvocation(argc, argv)) {
        // Builds its own probes, so that Ctrl-C can cut a probe short; lets
        // no exception out.
        return qamo::RunCommandLine(argc, argv, std::cout, std::cerr);
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qamo-ip"));
    CQAMO_IPApp app({}, [] { return std::make_unique<qamo::SystemProbes>(); });
    app.InitInstance();
    return 0;
}
