// qamo-ip-render-icon: writes the application icon as PNG files for the
// hicolor icon theme, so the installed desktop entry shows the same icon the
// window draws in code (app/AppIcon.cpp is the only drawing of it).
//
// Usage: qamo-ip-render-icon OUTPUT_DIR SIZE...
// writes OUTPUT_DIR/<size>x<size>/apps/qamo-ip.png for each size;
//        qamo-ip-render-icon --ico FILE SIZE...
// writes one Windows icon file holding a PNG image of each size (the
// resource icon of qamo-ip.exe, app/windows/qamo-ip.ico).
// Runs without a display on Qt's offscreen platform.
#include "app/AppIcon.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QString>

#include <cstdio>
#include <vector>

namespace {

void AppendLittleEndian(QByteArray& bytes, unsigned value, int size) {
    for (int i = 0; i < size; ++i) bytes.append(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

// An icon file: ICONDIR, one ICONDIRENTRY per image, then the PNG images.
int WriteIconFile(const QIcon& icon, const QString& path, const std::vector<int>& sizes) {
    std::vector<QByteArray> images;
    for (int size : sizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        const QPixmap pixmap = icon.pixmap(size, size);
        if (pixmap.width() != size || !pixmap.save(&buffer, "PNG")) {
            std::fprintf(stderr, "cannot render the %dx%d image\n", size, size);
            return 1;
        }
        images.push_back(png);
    }
    QByteArray file;
    AppendLittleEndian(file, 0, 2);  // reserved
    AppendLittleEndian(file, 1, 2);  // type: icon
    AppendLittleEndian(file, static_cast<unsigned>(images.size()), 2);
    unsigned offset = 6 + 16 * static_cast<unsigned>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const unsigned side = sizes[i] >= 256 ? 0 : static_cast<unsigned>(sizes[i]);  // 0 means 256
        AppendLittleEndian(file, side, 1);
        AppendLittleEndian(file, side, 1);
        AppendLittleEndian(file, 0, 1);   // no palette
        AppendLittleEndian(file, 0, 1);   // reserved
        AppendLittleEndian(file, 1, 2);   // colour planes
        AppendLittleEndian(file, 32, 2);  // bits per pixel
        AppendLittleEndian(file, static_cast<unsigned>(images[i].size()), 4);
        AppendLittleEndian(file, offset, 4);
        offset += static_cast<unsigned>(images[i].size());
    }
    for (const QByteArray& image : images) file.append(image);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR SIZE...\n", argv[0]);
        return 2;
    }
    QGuiApplication application(argc, argv);
    const QIcon icon = qamo::MakeAppIcon();
    if (QString::fromLocal8Bit(argv[1]) == QStringLiteral("--ico")) {
        std::vector<int> sizes;
        for (int i = 3; i < argc; ++i) {
            const int size = QString::fromLocal8Bit(argv[i]).toInt();
            if (size <= 0 || size > 256) {
                std::fprintf(stderr, "not an icon size: %s\n", argv[i]);
                return 2;
            }
            sizes.push_back(size);
        }
        if (sizes.empty()) return 2;
        return WriteIconFile(icon, QString::fromLocal8Bit(argv[2]), sizes);
    }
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
            std::fprintf(stderr, "icon came out %dx%d instead of %dx%d\n", pixmap.width(), pixmap.height(),
                         size, size);
            return 1;
        }
        if (!outputDir.mkpath(sizeDir) || !pixmap.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
