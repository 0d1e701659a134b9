#pragma once

#include <QCollator>
#include <QString>
#include <QStringList>

// What the folder and file lists read from a host folder.
namespace files::detail {

// The order a user expects of names: case-insensitive, numbers by value (photo2 before photo10), in the user's
// language (a dictionary's order in the C locale). For the lists and the command line alike.
QCollator userCollator();

// Sorts names the way a user expects, by userCollator().
void sortForUser(QStringList& names);

// Whether the host path names a folder (through a link, too).
bool isHostFolder(const QString& hostPath);

// The visible sub-folders of a host folder, sorted; empty when it cannot be read.
QStringList subFolders(const QString& hostFolder);

// The visible files of a host folder whose names match one of the patterns (case-insensitive), sorted.
QStringList matchingFiles(const QString& hostFolder, const QStringList& patterns);

// "*.jpg; *.bmp" -> {"*.jpg", "*.bmp"}; an empty pattern list matches every file.
QStringList splitPatterns(const QString& patternList);

} // namespace files::detail
