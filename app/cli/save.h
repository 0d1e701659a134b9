// Thumbnails written by the engine's BMP writer into a folder the command line opened, under names kept as bytes.
#pragma once

#include "failure.h"

#include <QImage>
#include <QString>

#include <optional>
#include <string>

namespace cli {

// The destination folder, made when missing (with every folder on the way) and opened; or why it cannot be used:
// a reason to follow the folder's name ("the folder could not be made: Permission denied.").
struct OutputFolder {
    int fd = -1;
    std::string reason; // set when fd < 0
};
OutputFolder OpenOutputFolder(const std::string& folder);

// Whether a file can be made in the folder, found by making one (and removing it at once): the folder's mode, an
// access list, a read-only mount or a full quota all say no. The reason, when it cannot.
std::optional<std::string> CannotWriteInto(int folderFd);

// Writes `image` as the BMP file `name` in the folder open as `folderFd` (whose path is `folder`), as the engine's
// SaveBmp24 writes it (a temporary file renamed over the name, a link of the name replaced and never followed).
// `shownFolder` names the folder in the reasons.
bool SaveThumbnail(const QImage& image, int folderFd, const std::string& folder, const std::string& name,
                   const QString& shownFolder, double dpi, Failure* why);

} // namespace cli
