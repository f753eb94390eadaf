// qamo-ip-render-icon: writes the application icon as PNG files for the
// hicolor icon theme, so the installed desktop entry shows the same icon the
// window draws in code (app/AppIcon.cpp is the only drawing of it).
//
// Usage: qamo-ip-render-icon OUTPUT_DIR SIZE...
// writes OUTPUT_DIR/<size>x<size>/apps/qamo-ip.png for each size.
// Runs without a display on Qt's offscreen platform.
#include "app/AppIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QString>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR SIZE...\n", argv[0]);
        return 2;
    }
    QGuiApplication application(argc, argv);
    const QIcon icon = qamo::MakeAppIcon();
    const QDir outputDir(QString::fromLocal8Bit(argv[1]));

    for (int i = 2; i < argc; ++i) {
        bool isNumber = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&isNumber);
        if (!isNumber || size <= 0) {
            std::fprintf(stderr, "not an icon size: %s\n", argv[i]);
            return 2;
        }
        const QString sizeDir = QStringLiteral("%1x%1/apps").arg(size);
        const QString path = outputDir.filePath(sizeDir + QStringLiteral("/qamo-ip.png"));
        // QIcon may hand back a smaller pixmap than asked for; the theme
        // directory promises exactly this size.
        const QPixmap pixmap = icon.pixmap(size, size);
        if (pixmap.width() != size || pixmap.height() != size) {
            std::fprintf(stderr, "icon came out %dx%d instead of %dx%d\n", pixmap.width(),
                         pixmap.height(), size, size);
            return 1;
        }
        if (!outputDir.mkpath(sizeDir) || !pixmap.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
