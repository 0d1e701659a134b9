#pragma once

#include <QChar>
#include <QString>

#include <optional>

// The program writes every path the way its users know it: a drive letter, a colon and
// backslashes (C:\home\me\Pictures). These functions translate between that form and the
// host's paths through the current drive table (files/drivetable.h).
namespace files {

// The drive letter that a drive text or a path starts with, in upper case: "c:", "d: [DATA]",
// "D:\Photos" all give 'D'. Empty when the text does not start with a letter and a colon.
std::optional<QChar> driveLetter(const QString& text);

// The one spelling of a path: upper-case drive letter, repeated backslashes merged, "." and ".."
// resolved (never above the root), no backslash at the end except in a root ("C:\"). Names keep
// their case. Empty for text that is not a full path (no "X:\" at the start, a '/' or a NUL in it).
std::optional<QString> normalSystemPath(const QString& systemPath);

// The host path of a full path in the program's form. Empty when the text is not a full path or
// names a drive the table does not have. Whether the file exists is not checked.
std::optional<QString> toHostPath(const QString& systemPath);

// The program's form of an absolute host path, on the drive with the longest root that holds it.
// Empty for a relative path, a path outside every drive, or one whose names hold a backslash
// (such a name cannot be written in the program's form).
std::optional<QString> toSystemPath(const QString& hostPath);

// The process's current folder in the program's form. A folder that cannot be written in that
// form gives its nearest parent that can, and failing that the root of the first drive.
QString currentFolder();

// folder + '\' + name, with no second backslash after a drive root.
QString joinSystemPath(const QString& folder, const QString& name);

} // namespace files
