#include "collect.h"

#include "export_reasons.h"
#include "folders.h"
#include "hostnames.h"
#include "texts.h"
#include "thumbnail_rules.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include <sys/stat.h>

namespace cli {
namespace {

using texts::Fill;
using texts::Translate;

std::optional<FileId> IdOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// Whether the folder is the destination or lies below it, found from its real path upwards.
bool AtOrBelow(const std::string& folder, FileId output) {
    char* real = ::realpath(folder.c_str(), nullptr);
    if (!real)
        return false;
    std::string path(real);
    std::free(real);
    for (;;) {
        if (IdOf(path) == output)
            return true;
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos || path == "/")
            return false;
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
}

class Walk {
public:
    Walk(bool recursive, FileId output, Collected& into) : recursive_(recursive), output_(output), into_(into) {}

    // Gives the number of pictures found in the folder (and below it); nullopt for a folder already read.
    std::optional<std::size_t> Folder(const std::string& path, const std::string& below, bool inDestination) {
        const auto id = IdOf(path);
        if (id && !seen_.insert(*id).second)
            return std::nullopt; // a folder met twice (named twice, or a bind mount) is read once
        inDestination = inDestination || (id && *id == output_);
        const Listing listing = ListFolder(path, IsFolderPicture);
        if (listing.error != 0) {
            into_.failures.emplace_back(path, Fill(Translate("quavrel-thumbnails", "the folder cannot be read: %1"),
                                                   {AsSentenceEnd(std::strerror(listing.error))}));
            return 0;
        }
        std::size_t found = 0;
        for (const std::string& name : listing.files) {
            const std::string file = JoinPath(path, name);
            if (inDestination && IsThumbnailFileName(name)) {
                into_.ownThumbnails.push_back(file);
                continue;
            }
            into_.pictures.push_back(Picture{file, below, AnyThumbnailFileName(name), {}});
            ++found;
        }
        if (recursive_)
            for (const std::string& name : listing.folders)
                found += Folder(JoinPath(path, name), below.empty() ? name : JoinPath(below, name), inDestination)
                             .value_or(0);
        return found;
    }

private:
    bool recursive_;
    FileId output_;
    Collected& into_;
    std::set<FileId> seen_;
};

} // namespace

std::string Picture::target() const {
    return folder.empty() ? name : JoinPath(folder, name);
}

bool IsFolderPicture(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return false;
    std::string extension(name.substr(dot + 1));
    for (char& c : extension)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    static const std::set<std::string, std::less<>> kExtensions = {"jpg", "jpeg", "jpe", "jfif", "bmp",
                                                                   "dib", "gif",  "ico", "wmf"};
    return kExtensions.count(extension) > 0;
}

Collected Collect(const std::vector<std::string>& names, bool recursive, FileId output) {
    Collected collected;
    Walk walk(recursive, output, collected);
    for (const std::string& name : names) {
        struct stat st {};
        if (::stat(name.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            collected.pictures.push_back(Picture{name, {}, AnyThumbnailFileName(BaseName(name)), {}});
            continue;
        }
        const std::size_t failuresBefore = collected.failures.size();
        if (walk.Folder(name, {}, AtOrBelow(name, output)) == std::size_t(0) &&
            collected.failures.size() == failuresBefore)
            collected.failures.emplace_back(
                std::string(), Fill(Translate("quavrel-thumbnails", "no pictures in %1"), {ShownText(name)}));
    }
    return collected;
}

void RefuseClashes(std::vector<Picture>& pictures, int outputFd, const std::string& shownOutput) {
    // Each picture's identity, read once: none for a file that cannot be reached.
    std::vector<std::optional<FileId>> ids;
    ids.reserve(pictures.size());
    for (const Picture& picture : pictures)
        ids.push_back(IdOf(picture.path));
    // One file named twice for one thumbnail is one picture: the later mentions go.
    std::set<std::pair<FileId, std::string>> named;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (ids[i] && !named.emplace(*ids[i], pictures[i].target()).second)
            continue;
        if (kept != i) {
            pictures[kept] = std::move(pictures[i]);
            ids[kept] = ids[i];
        }
        ++kept;
    }
    pictures.erase(pictures.begin() + std::ptrdiff_t(kept), pictures.end());
    ids.resize(kept);
    // Two pictures with one thumbnail: neither is made, since either would replace the other's.
    std::map<std::string, std::vector<std::size_t>> byTarget;
    for (std::size_t i = 0; i < pictures.size(); ++i)
        byTarget[pictures[i].target()].push_back(i);
    for (const auto& [target, group] : byTarget) {
        if (group.size() < 2)
            continue;
        for (const std::size_t i : group) {
            const std::size_t other = group[i == group.front() ? 1 : 0];
            const std::string thumbnail = ShownText(JoinPath(shownOutput, target));
            const std::string from = ShownText(pictures[other].path);
            const std::string more = std::to_string(group.size() - 2);
            std::string reason;
            if (group.size() == 3)
                reason =
                    Fill(Translate("quavrel-thumbnails", "its thumbnail %1 would also be made from %2 and %3 other "
                                                         "picture; none is made."),
                         {thumbnail, from, more});
            else if (group.size() > 3)
                reason =
                    Fill(Translate("quavrel-thumbnails", "its thumbnail %1 would also be made from %2 and %3 other "
                                                         "pictures; none is made."),
                         {thumbnail, from, more});
            else
                reason = Fill(
                    Translate("quavrel-thumbnails", "its thumbnail %1 would also be made from %2; neither is made."),
                    {thumbnail, from});
            pictures[i].refusal = reason;
        }
    }
    // A thumbnail that would replace a picture of the run (the same file, also through a link): the picture whose
    // thumbnail it is fails, naming the other, and the other is read as it is.
    std::map<FileId, std::size_t> read;
    for (std::size_t i = 0; i < pictures.size(); ++i)
        if (ids[i])
            read.emplace(*ids[i], i);
    for (Picture& picture : pictures) {
        struct stat st {};
        if (!picture.refusal.empty() || ::fstatat(outputFd, picture.target().c_str(), &st, 0) != 0)
            continue;
        const auto other = read.find(FileId{st.st_dev, st.st_ino});
        if (other == read.end())
            continue;
        picture.refusal = Fill(Translate("quavrel-thumbnails",
                                         "its thumbnail would replace %1, which this run also reads; it is not made."),
                               {ShownText(pictures[other->second].path)});
    }
}

} // namespace cli
