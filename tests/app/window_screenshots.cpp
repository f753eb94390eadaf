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
#include "widgets/CListCtrlEx.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s DIR [--scan FIRST LAST] [--servers] [--menu]\n", argv[0]);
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

    // With --menu: the row menu of the first reachable row, drawn into the
    // window's picture where it opens (the menu is a window of its own).
    if (args.contains(QStringLiteral("--menu"))) {
        auto* list = qamo::FindControl<qamo::CListCtrlEx>(&window, 1015);
        int row = 0;
        while (row < list->GetItemCount() && list->GetItemText(row, 0) != QStringLiteral("1")) ++row;
        if (row < list->GetItemCount()) {
            list->selectRow(row);
            const QRect cell = list->visualRect(list->model()->index(row, 2));
            const QPoint at = list->viewport()->mapToGlobal(cell.center());
            QTimer::singleShot(100, [&] {
                if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                    QPixmap picture = window.grab();
                    QPainter painter(&picture);
                    painter.drawPixmap(window.mapFromGlobal(menu->pos()), menu->grab());
                    painter.end();
                    picture.save(out.filePath(QStringLiteral("main-window-menu.png")));
                    menu->close();
                }
            });
            QContextMenuEvent event(QContextMenuEvent::Mouse, list->viewport()->mapFromGlobal(at), at);
            QApplication::sendEvent(list->viewport(), &event);
        }
    }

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
