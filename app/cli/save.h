// Thumbnails written by the engine's BMP writer into a folder the command line opened, under names kept as bytes.
#pragma once

#include "failure.h"

#include <QImage>
#include <QString>

#include <map>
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

// The destination and the folders below it that the thumbnails of a tree go into, each made when first needed and
// opened once, and kept open for the run: the engine is handed each folder as /proc/self/fd/N, and that path then
// stands for the one folder all run long, as the writer may remember folders by their paths. Links are never
// followed below the destination. Used by one thread.
class Destination {
public:
    Destination(int folderFd, std::string folder, QString shown);
    ~Destination();
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;

    // Writes the thumbnail `name` into the folder `below` the destination ("" for the destination itself).
    bool Save(const QImage& image, const std::string& below, const std::string& name, double dpi, Failure* why);
    // The folder below the destination as the user knows it.
    QString Shown(const std::string& below) const;

private:
    int Open(const std::string& below, Failure* why);

    int root_;
    std::string folder_;
    QString shown_;
    std::map<std::string, int> open_; // folders below, by their path below the destination
};

} // namespace cli
