/*
 * Finds the help file and loads it whole as UTF-8 Markdown. Every failure comes back as a
 * translated sentence in the same text field with markdown false, so a caller can show the result
 * either way.
 */
#include "helpcontent.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

HelpContent LoadHelpContent(const QString& path) {
    if (path.isEmpty())
        return {QCoreApplication::translate("HelpContent", "No help file was named."), false};
    const QFileInfo info(path);
    const QString name = info.fileName();
    // Links are followed, so a link whose target is gone counts as not found.
    if (!info.exists())
        return {QCoreApplication::translate("HelpContent",
                                            "The help file %1 cannot be found. Reinstall the program to get it back.")
                    .arg(name),
                false};
    if (info.isDir())
        return {QCoreApplication::translate("HelpContent", "The help file %1 is a folder, not a file.").arg(name),
                false};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QCoreApplication::translate("HelpContent", "The help file %1 cannot be opened: %2.")
                    .arg(name, file.errorString().toLower()),
                false};
    const QByteArray bytes = file.readAll();
    // A file of nothing but white space counts as empty, and so does a read that yields no bytes.
    if (bytes.trimmed().isEmpty())
        return {QCoreApplication::translate("HelpContent",
                                            "The help file %1 is empty. Reinstall the program to get it back.")
                    .arg(name),
                false};
    // The help file is Markdown; its top is the table of contents.
    return {QString::fromUtf8(bytes), true};
}

QString DefaultHelpFile() {
    const QString name = QStringLiteral("Quavrel_Thumbnailer.hlp");
    const QDir program(QCoreApplication::applicationDirPath());
    // The first regular file wins, so a copy beside the program hides the shared one. When neither
    // exists, the empty path makes LoadHelpContent answer that no file was named.
    for (const QString& path :
         {program.filePath(name), QDir::cleanPath(program.filePath(QStringLiteral(PROGRAM_SHARE_DIR "/") + name))})
        if (QFileInfo(path).isFile())
            return path;
    return {};
}
