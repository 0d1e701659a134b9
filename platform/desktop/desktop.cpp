#include "desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>

namespace desktop {

QIcon ProgramIcon() {
    // Each size of the theme's folders (16x16/apps/... up to 256x256/apps/...).
    QIcon installed;
    const QDir icons(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(PROGRAM_ICON_DIR)));
    for (const QString& size : icons.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString png = icons.filePath(size + QStringLiteral("/apps/") + kProgramId + QStringLiteral(".png"));
        if (QFileInfo(png).isFile())
            installed.addFile(png, QImageReader(png).size());
    }
    return QIcon::fromTheme(kProgramId, installed);
}

void Identify() {
    QCoreApplication::setApplicationName(kWindowClass);
    QGuiApplication::setDesktopFileName(kProgramId);
    QGuiApplication::setWindowIcon(ProgramIcon());
}

} // namespace desktop
