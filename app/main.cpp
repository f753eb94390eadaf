// qamo-ip: with a command (scan, free, servers, addresses, --help, ...) it
// runs headless and needs no display; without one it opens the main window.
#include "app/CQAMO_IPApp.h"
#include "app/WindowStart.h"
#include "cli/CommandLine.h"
#include "cli/RunCli.h"
#include "net/ProcessPrivileges.h"
#include "net/RawSockets.h"
#include "net/SystemProbes.h"

#include <QApplication>

#include <iostream>
#include <optional>

int main(int argc, char* argv[]) {
    // No socket may take the place of a closed standard output.
    if (qamo::ReserveStandardDescriptors()) std::cout.setstate(std::ios::badbit);
    std::string error;

    // Decided from the shape of the arguments alone, before any QApplication
    // exists (Qt would refuse to start without a display).
    if (qamo::IsCommandLineInvocation(argc, argv)) {
        // Nothing but CAP_NET_RAW stays, before the arguments are parsed.
        if (!qamo::KeepOnlyRawSocketCapability(error)) {
            std::cerr << "qamo-ip: Fehler: Berechtigungen nicht einschränkbar: " << error << "\n";
            return 1;
        }
        // Builds its own probes, so that Ctrl-C can cut a probe short; lets
        // no exception out.
        return qamo::RunCommandLine(argc, argv, std::cout, std::cerr);
    }

    // The window runs Qt, which loads plugins from folders the user names:
    // the raw sockets are opened now, and every capability goes for good.
    qamo::KeepRawSockets();
    if (!qamo::DropAllCapabilities(error)) {
        std::cerr << "qamo-ip: Fehler: Berechtigungen nicht abgebbar: " << error << "\n";
        return 1;
    }
    if (const std::optional<std::string> problem = qamo::WindowSystemProblem(argc, argv)) {
        std::cerr << "qamo-ip: " << *problem << "\n";
        return 1;
    }

    std::optional<QApplication> application;
    qamo::StartApplication(application, argc, argv);
    QApplication::setApplicationName(QStringLiteral("qamo-ip"));
    CQAMO_IPApp app({}, [] { return std::make_unique<qamo::SystemProbes>(); });
    app.InitInstance();
    return 0;
}
