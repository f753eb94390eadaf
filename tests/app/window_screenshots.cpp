// Takes PNG pictures of the main window and the help window, for the README
// and for looking at the layout. Run it inside the lab (it uses the real
// probes): tests/lab/with-lab.sh -- build/tests/app/qamo-ip-screenshots DIR
// With --scan FIRST LAST it first scans that range with names and service
// test and shows reachable and free addresses.
#include "app/CDLGHelp.h"
#include "app/CQAMO_IPDlg.h"
#include "app/DialogBuilder.h"
#include "net/SystemProbes.h"
#include "tools/lab/LabEnvironment.h"
#include "widgets/CIPAddressCtrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s DIR [--scan FIRST LAST] [--servers]\n", argv[0]);
        return 2;
    }
    // It probes for real: only ever inside the lab.
    if (!qamo::lab::InsideLabPc()) {
        std::fprintf(stderr, "%s: runs only inside the lab (tests/lab/with-lab.sh -- ...)\n", argv[0]);
        return 2;
    }
    const QDir out(args[1]);
    QDir().mkpath(out.path());

    CQAMO_IPDlg window(std::make_unique<qamo::SystemProbes>());
    window.show();
    QApplication::processEvents();

    const int scanAt = static_cast<int>(args.indexOf(QStringLiteral("--scan")));
    if (scanAt > 0 && scanAt + 2 < args.size()) {
        qamo::FindControl<qamo::CIPAddressCtrl>(&window, 1020)->setText(args[scanAt + 1]);
        qamo::FindControl<qamo::CIPAddressCtrl>(&window, 1021)->setText(args[scanAt + 2]);
        for (int id : {1024, 1027, 1032}) qamo::FindControl<QCheckBox>(&window, id)->setChecked(true);
        window.OnScanRange();
    }
    if (args.contains(QStringLiteral("--servers"))) window.OnTestServers();
    QApplication::processEvents();
    window.grab().save(out.filePath(QStringLiteral("main-window.png")));

    QTimer::singleShot(100, [&] {
        if (QWidget* help = QApplication::activeModalWidget()) {
            help->grab().save(out.filePath(QStringLiteral("help-window.png")));
            help->close();
        }
    });
    window.OnHelpInfo();
    std::printf("%s\n", qPrintable(out.absolutePath()));
    return 0;
}
