/*
 * Turns drive-letter paths into host paths and back, working on the text alone except where the
 * process's current folder is asked for. Normalising a path and finding its host path share one
 * helper that splits it into names, so two spellings of one path end at the same place. The way
 * back picks a drive by its root folder, and the search for the current folder tries that on one
 * parent after another. Each translation reads the drive table anew, so a result holds only while
 * the table stays as it is.
 */
#include "files/paths.h"

#include "files/drivetable.h"
#include "files/hosttext.h"

#include <QDir>
#include <QStringList>

namespace files {

namespace {

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Parts of a normal path below its root.
std::optional<QStringList> namesBelowRoot(const QString& systemPath) {
    if (systemPath.size() < 3 || !isAsciiLetter(systemPath[0]) || systemPath[1] != u':' || systemPath[2] != u'\\')
        return std::nullopt;
    if (systemPath.contains(u'/') || systemPath.contains(QChar(0)))
        return std::nullopt;
    QStringList names;
    for (const QString& name : systemPath.mid(3).split(u'\\', Qt::SkipEmptyParts)) {
        if (name == u".")
            continue;
        if (name == u"..") {
            if (!names.isEmpty())
                names.removeLast();
            continue;
        }
        names.append(name);
    }
    return names;
}

bool isBelowHostFolder(const QString& path, const QString& folder) {
    if (folder == u"/")
        return true;
    // The added slash keeps a neighbour out: "/media/usb2/a" starts with "/media/usb" but does not
    // lie below it.
    return path == folder || path.startsWith(folder + u'/');
}

} // namespace

std::optional<QChar> driveLetter(const QString& text) {
    if (text.size() < 2 || !isAsciiLetter(text[0]) || text[1] != u':')
        return std::nullopt;
    return text[0].toUpper();
}

std::optional<QString> normalSystemPath(const QString& systemPath) {
    const std::optional<QStringList> names = namesBelowRoot(systemPath);
    if (!names)
        return std::nullopt;
    return QString(systemPath[0].toUpper()) + QStringLiteral(":\\") + names->join(u'\\');
}

std::optional<QString> toHostPath(const QString& systemPath) {
    const std::optional<QStringList> names = namesBelowRoot(systemPath);
    if (!names)
        return std::nullopt;
    const std::optional<Drive> drive = driveTable().drive(systemPath[0]);
    if (!drive)
        return std::nullopt;
    if (names->isEmpty())
        return drive->hostRoot;
    QString host = drive->hostRoot;
    if (!host.endsWith(u'/'))
        host += u'/';
    return host + names->join(u'/');
}

std::optional<QString> toSystemPath(const QString& hostPath) {
    if (!hostPath.startsWith(u'/'))
        return std::nullopt;
    const QString path = QDir::cleanPath(hostPath);
    if (path.contains(u'\\'))
        return std::nullopt;
    // Nested volumes: the innermost drive holding the path names it.
    std::optional<Drive> best;
    for (const Drive& d : driveTable().drives()) {
        // With drives at "/" and "/media/usb", the path "/media/usb/a" lies below both; the longer
        // root wins, whatever the order of the table.
        if (isBelowHostFolder(path, d.hostRoot) && (!best || d.hostRoot.size() > best->hostRoot.size()))
            best = d;
    }
    if (!best)
        return std::nullopt;
    // The root "/" is itself the separator, so one character goes; any other root is followed by a
    // slash that goes too. A path equal to its root leaves nothing, and the result is the bare
    // drive root.
    QString rest = best->hostRoot == u"/" ? path.mid(1) : path.mid(best->hostRoot.size() + 1);
    rest.replace(u'/', u'\\');
    return best->rootPath() + rest;
}

QString currentFolder() {
    QString host = HostCurrentFolder();
    for (;;) {
        if (const std::optional<QString> system = toSystemPath(host))
            return *system;
        if (host == u"/" || host.isEmpty())
            break;
        host = QDir::cleanPath(host + QStringLiteral("/.."));
    }
    const QList<Drive> drives = driveTable().drives();
    return drives.isEmpty() ? QStringLiteral("C:\\") : drives.first().rootPath();
}

QString joinSystemPath(const QString& folder, const QString& name) {
    if (folder.endsWith(u'\\'))
        return folder + name;
    return folder + u'\\' + name;
}

} // namespace files
