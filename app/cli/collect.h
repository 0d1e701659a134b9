// The pictures of a run: those named, and those found in the folders named (and below them with --recursive), each
// with the thumbnail it is to get below the destination; the clashes found before any picture is read.
#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace cli {

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator<(const FileId& other) const {
        return device != other.device ? device < other.device : inode < other.inode;
    }
    bool operator==(const FileId& other) const { return device == other.device && inode == other.inode; }
};

struct Picture {
    std::string path;           // as given, or a folder as given joined with the path below it
    std::string folder;         // the thumbnail's folder below the destination: "" for the destination itself
    std::string name;           // the thumbnail's file name
    std::string refusal;        // why it is not made, found before any picture is read; empty when it is to be made
    std::string target() const; // folder/name
};

struct Collected {
    std::vector<Picture> pictures;
    std::vector<std::pair<std::string, std::string>> failures; // a folder and why it gave no pictures
    std::vector<std::string> ownThumbnails; // left out: files of the thumbnails' names in the destination
};

// The names given in turn (pictures and folders), the destination opened as `output`.
Collected Collect(const std::vector<std::string>& names, bool recursive, FileId output);

// Drops a file named again for the same thumbnail, and refuses, with a reason that names the other pictures, every
// picture whose thumbnail another picture of the run would also get, and every one whose thumbnail would replace a
// picture the run reads. `outputFd` is the destination, `shownOutput` its name for the reasons.
void RefuseClashes(std::vector<Picture>& pictures, int outputFd, const std::string& shownOutput);

// Whether a file's name is of a picture a folder stands for: the five kinds, with the usual spellings of their
// extensions, letter case ignored.
bool IsFolderPicture(std::string_view name);

} // namespace cli
