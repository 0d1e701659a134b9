// What an install holds, as Debian lays it out below the prefix /usr. The install test and the package test
// both check it.
#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

namespace layout {

// The user's commands, installed into bin/, each with its man page in man1/. A new command is one more line here.
inline const QStringList kPrograms = {
    QStringLiteral("quavrel-thumbnailer"),
    QStringLiteral("quavrel-help"),
    QStringLiteral("quavrel-thumbnails"),
};
// The programs that only the commands start, in the package's own folder below libexec/, without a man page.
inline const QString kHelperDir = QStringLiteral("libexec/quavrel-thumbnailer/");
inline const QStringList kHelpers = {
    QStringLiteral("quavrel-decoder"),
};

inline const QString kId = QStringLiteral("org.quavrel.Thumbnailer");
// The languages beside English, each with its catalogue and its help file.
inline const QStringList kLanguages = QStringLiteral(LANGUAGES).split(u',');
inline const QList<int> kIconSizes = {16, 24, 32, 48, 64, 128, 256};

inline const QString kDocDir = QStringLiteral("share/doc/quavrel-thumbnailer/");

// Every file below /usr, with the man pages and the README as given (a package compresses them with this suffix).
inline QStringList Files(const QString& compressedSuffix = QString()) {
    QStringList files;
    for (const QString& p : kPrograms) {
        files << QStringLiteral("bin/") + p;
        files << QStringLiteral("share/man/man1/") + p + QStringLiteral(".1") + compressedSuffix;
    }
    // The README with its screenshots, and the help files as links to the ones the programs read.
    files << kDocDir + QStringLiteral("README.md") + compressedSuffix;
    for (const QString& png : QDir(QStringLiteral(SOURCE_DIR "/docs")).entryList({QStringLiteral("*.png")}))
        files << kDocDir + QStringLiteral("docs/") + png;
    QStringList helpFiles{QStringLiteral("Quavrel_Thumbnailer.hlp")};
    for (const QString& language : kLanguages) {
        helpFiles << QStringLiteral("Quavrel_Thumbnailer_%1.hlp").arg(language);
        files << QStringLiteral("share/quavrel-thumbnailer/translations/quavrel-thumbnailer_%1.qm").arg(language);
    }
    for (const QString& help : helpFiles)
        files << kDocDir + help << QStringLiteral("share/quavrel-thumbnailer/") + help;
    for (const QString& p : kHelpers)
        files << kHelperDir + p;
    files << QStringLiteral("share/applications/") + kId + QStringLiteral(".desktop");
    files << QStringLiteral("share/metainfo/") + kId + QStringLiteral(".metainfo.xml");
    files << QStringLiteral("share/icons/hicolor/scalable/apps/") + kId + QStringLiteral(".svg");
    for (int size : kIconSizes)
        files << QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(size) + kId + QStringLiteral(".png");
    files << QStringLiteral("share/bash-completion/completions/quavrel-thumbnails");
    files << QStringLiteral("share/zsh/vendor-completions/_quavrel-thumbnails");
    files << QStringLiteral("share/fish/vendor_completions.d/quavrel-thumbnails.fish");
    return files;
}

} // namespace layout
