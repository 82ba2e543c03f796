#include "ShotFiles.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

bool SavePicture(const QPixmap& picture, const QString& path) {
    const bool saved = picture.save(path);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    std::fflush(stdout);
    // Under a real X server (scripts/xshots) the tool stops at the named shot and keeps its windows
    // up, so the window manager's frame and placement can be photographed from outside.
    const QString stopAt = qEnvironmentVariable("TORVEX_SHOT_STOP");
    if (!stopAt.isEmpty() && QFileInfo(path).fileName().endsWith(QLatin1Char('-') + stopAt + QLatin1String(".png"))) {
        QApplication::exec();
        std::exit(0);
    }
    return saved;
}

bool SaveWindowShot(QWidget* window, const QString& path, bool adjustSize) {
    window->show();
    if (adjustSize) {
        window->adjustSize();
    }
    QApplication::processEvents();
    const bool saved = SavePicture(window->grab(), path);
    window->hide();
    return saved;
}
