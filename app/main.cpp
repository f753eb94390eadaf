// qamo-ip: opens the main window.
#include "app/CQAMO_IPApp.h"
#include "net/SystemProbes.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qamo-ip"));
    CQAMO_IPApp app({}, [] { return std::make_unique<qamo::SystemProbes>(); });
    app.InitInstance();
    return 0;
}
