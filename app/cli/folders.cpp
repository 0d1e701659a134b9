#include "folders.h"

#include "files/hosttext.h"
#include "files/listing_p.h"

#include <cerrno>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace cli {

namespace {

// The wizard's order of names, by the very sort of its file list (the names go to it as the host's text, which
// gives their bytes back).
void SortForUser(std::vector<std::string>& names) {
    QStringList texts;
    texts.reserve(qsizetype(names.size()));
    for (const std::string& name : names)
        texts.append(files::HostText(name));
    files::detail::sortForUser(texts);
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = files::HostBytes(texts[qsizetype(i)]).toStdString();
}

} // namespace

Listing ListFolder(const std::string& folder, const std::function<bool(std::string_view)>& isPicture) {
    Listing listing;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        listing.error = errno;
        if (fd >= 0)
            ::close(fd);
        return listing;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> closer(dir, ::closedir);
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            listing.error = errno;
            break;
        }
        const std::string_view name = entry->d_name;
        if (name.empty() || name.front() == '.')
            continue;
        unsigned char type = entry->d_type;
        struct stat st {};
        if (type == DT_UNKNOWN) {
            if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : S_ISREG(st.st_mode) ? DT_REG : 0;
        }
        if (type == DT_DIR) {
            listing.folders.emplace_back(name);
            continue;
        }
        if (!isPicture(name))
            continue;
        // A link is taken for the file it leads to; a link to a folder, or one that leads nowhere, is neither.
        if (type == DT_LNK && (::fstatat(fd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)))
            continue;
        if (type == DT_REG || type == DT_LNK)
            listing.files.emplace_back(name);
    }
    SortForUser(listing.files);
    SortForUser(listing.folders);
    return listing;
}

} // namespace cli
