// qamo-ip: with a command (scan, free, servers, addresses, --help, ...) it
// runs headless and needs no display; without one it opens the main window.
// Neither holds a privilege nor a raw or packet socket: the probe helper
// (qamo-ip-probe) sends the echo and ARP requests that need one.
#include "app/CQAMO_IPApp.h"
#include "app/WindowStart.h"
#include "cli/CommandLine.h"
#include "cli/HelperWatchListener.h"
#include "cli/RunCliWithHelper.h"
#include "net/HelperProbes.h"
#include "net/ProbeHelperLink.h"
#include "net/ProcessPrivileges.h"

#include <QApplication>

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    // No socket may take the place of a closed standard output.
    if (qamo::ReserveStandardDescriptors()) std::cout.setstate(std::ios::badbit);
    std::string error;

    // Decided from the shape of the arguments alone, before any QApplication
    // exists (Qt would refuse to start without a display).
    const bool commandLine = qamo::IsCommandLineInvocation(argc, argv);

    // Helpers that need this process's privilege (root) start now, before it
    // goes; without one they start when first needed, with the helper's own.
    // --help and "addresses" send nothing and start none; --version names
    // the helper's echo path. The window may watch: one more, that listens.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    qamo::ProbeHelperSource helpers =
        !commandLine || qamo::CommandNeedsProbeHelper(args)
            ? qamo::PrepareProbeHelpers(!commandLine || qamo::CommandListens(args) ? 3 : 2)
            : qamo::ProbeHelperSource(qamo::FindProbeHelper());

    // Neither front end keeps what it was started with: under sudo it becomes
    // the calling user, and every capability goes for good, before it reads
    // a variable, a file or a path the user names (--output, --compare,
    // QAMO_IP_IEEE_DATA; Qt's plugin folders).
    if (!qamo::BecomeSudoInvoker(error)) {
        std::cerr << "qamo-ip: Fehler: Benutzer nicht wechselbar: " << error << "\n";
        return 1;
    }
    if (!qamo::DropAllCapabilities(error)) {
        std::cerr << "qamo-ip: Fehler: Berechtigungen nicht abgebbar: " << error << "\n";
        return 1;
    }

    // Builds its own probes, so that Ctrl-C can cut a probe short; lets no
    // exception out.
    if (commandLine) return qamo::RunCommandLine(argc, argv, std::cout, std::cerr, std::move(helpers));

    if (const std::optional<std::string> problem = qamo::WindowSystemProblem(argc, argv)) {
        std::cerr << "qamo-ip: " << *problem << "\n";
        return 1;
    }

    std::optional<QApplication> application;
    qamo::StartApplication(application, argc, argv);
    QApplication::setApplicationName(QStringLiteral("qamo-ip"));
    // The window is German; so are Qt's own dialogs ("Speichern unter…").
    QTranslator qtTexts;
    qamo::InstallGermanQtTexts(qtTexts);
    const auto shared = std::make_shared<qamo::ProbeHelperSource>(std::move(helpers));
    // "Beobachten" listens through a helper of its own, as `qamo-ip watch` does.
    qamo::WatchSupport watch;
    watch.makeListener = [](qamo::Probes& probes,
                            const std::string& nearAddress) -> std::unique_ptr<qamo::WatchListener> {
        auto* helperProbes = dynamic_cast<qamo::HelperProbes*>(&probes);
        if (!helperProbes) return nullptr;
        return std::make_unique<qamo::HelperWatchListener>(*helperProbes, nearAddress);
    };
    watch.localNetworks = qamo::LocalNetworksOfThisPc;
    CQAMO_IPApp app(
        {}, [shared] { return std::make_unique<qamo::HelperProbes>(shared->Share()); }, watch);
    app.InitInstance();
    return 0;
}
