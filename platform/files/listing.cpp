#include "listing_p.h"

#include "files/hosttext.h"

#include <QCollator>
#include <QDir>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace files::detail {

namespace {

// A name with a backslash cannot be written in the program's form: it is not listed. Dot-names are hidden, as a
// file manager hides them. A name that is not UTF-8 is listed like any other (files/hosttext.h keeps its bytes).
bool isListable(const char* name) {
    return name[0] != '.' && std::strchr(name, '\\') == nullptr;
}

// A folder's identity and times, which tell whether it is unchanged since it was listed.
struct FolderState {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{}, changed{};
    bool operator==(const FolderState& o) const {
        return device == o.device && inode == o.inode && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

std::optional<FolderState> stateOf(const QString& hostFolder) {
    struct stat st {};
    if (stat(HostBytes(hostFolder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return FolderState{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
}

// The last listings made, kept while their folder is unchanged: at start-up the program lists the same folder
// several times over (the file list made, its pattern set, its drive and its folder chosen), a tenth of a second
// each for a folder of 30,000 files. Adding, removing or renaming an entry changes the folder's times; but a
// file system with coarse times (FAT's two seconds) may give a change right after the listing the same time, so
// a listing is kept only when the folder's modification time was then at least two seconds old. A listing with a link in it
// is not kept: what a link points to may change without the folder.
class Listings {
public:
    std::optional<QStringList> find(const QString& folder, QDir::Filters filters, const QStringList& patterns,
                                     const FolderState& state) {
        std::lock_guard lock(mutex_);
        for (const Entry& e : entries_)
            if (e.folder == folder && e.filters == filters && e.patterns == patterns && e.state == state)
                return e.names;
        return std::nullopt;
    }
    void keep(const QString& folder, QDir::Filters filters, const QStringList& patterns, const FolderState& state,
              const QStringList& names) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        if (now.tv_sec - state.modified.tv_sec < 2)
            return;
        std::lock_guard lock(mutex_);
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                      [&](const Entry& e) {
                                          return e.folder == folder && e.filters == filters && e.patterns == patterns;
                                      }),
                       entries_.end());
        entries_.insert(entries_.begin(), Entry{folder, filters, patterns, state, names});
        if (entries_.size() > kKept)
            entries_.pop_back();
    }

private:
    static constexpr size_t kKept = 8;
    struct Entry {
        QString folder;
        QDir::Filters filters;
        QStringList patterns;
        FolderState state;
        QStringList names;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

Listings& listings() {
    static Listings kept;
    return kept;
}

QStringList listableEntries(const QString& hostFolder, QDir::Filters filters, const QStringList& nameFilters) {
    const std::optional<FolderState> before = stateOf(hostFolder);
    if (before)
        if (std::optional<QStringList> kept = listings().find(hostFolder, filters, nameFilters, *before))
            return *kept;
    QStringList names;
    bool links = false;
    // Read with readdir, which gives each name's bytes as the file system holds them (Qt's listing turns bytes
    // that are not UTF-8 into replacement characters, a name no call can open). Every link is followed, and seen;
    // only files or only folders are listed, as the filter asks. Patterns match as Qt's name filters do, ignoring
    // case, with a byte that is no text as one character.
    const bool wantDirs = filters.testFlag(QDir::Dirs);
    // One expression for all patterns, so that each name is matched once.
    QStringList alternatives;
    // A pattern that makes no expression (an unclosed "[") matches nothing, and leaves the others as they are.
    for (const QString& p : nameFilters)
        if (const QString rx = QRegularExpression::wildcardToRegularExpression(p); QRegularExpression(rx).isValid())
            alternatives.append(QStringLiteral("(?:%1)").arg(rx));
    const QRegularExpression patterns(alternatives.join(u'|'), QRegularExpression::CaseInsensitiveOption);
    DIR* dir = opendir(HostBytes(hostFolder).constData());
    if (!dir)
        return names;
    const int fd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        if (!isListable(entry->d_name))
            continue;
        const QString name = HostText(entry->d_name);
        if (!nameFilters.isEmpty() && (alternatives.isEmpty() || !patterns.match(Shown(name)).hasMatch()))
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat st {};
            if (type == DT_LNK || (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)))
                links = true;
            // A link to nothing is neither.
            if (fstatat(fd, entry->d_name, &st, 0) != 0)
                continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == (wantDirs ? DT_DIR : DT_REG))
            names.append(name);
    }
    closedir(dir);
    sortForUser(names);
    // Kept only when the folder did not change while it was read.
    if (before && !links && stateOf(hostFolder) == before)
        listings().keep(hostFolder, filters, nameFilters, *before, names);
    return names;
}

} // namespace

QCollator userCollator() {
    // The C locale collates by code point (photo10 before photo2, Élan after zeta); a user of it
    // still expects the order of a dictionary.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

void sortForUser(QStringList& names) {
    const QCollator collator = userCollator();
    // Keys once per name: a folder may hold tens of thousands of files. Names equal to the
    // collator (a.jpg and A.jpg) still get one fixed order.
    struct Keyed {
        QCollatorSortKey key;
        QString name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(names.size());
    // By the name as shown: a byte that is no text is a replacement character to the collator too.
    for (const QString& name : std::as_const(names))
        keyed.push_back({collator.sortKey(Shown(name)), name});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        const int order = a.key.compare(b.key);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    for (qsizetype i = 0; i < names.size(); ++i)
        names[i] = std::move(keyed[size_t(i)].name);
}

bool isHostFolder(const QString& hostPath) {
    return stateOf(hostPath).has_value();
}

QStringList subFolders(const QString& hostFolder) {
    return listableEntries(hostFolder, QDir::Dirs, {});
}

QStringList matchingFiles(const QString& hostFolder, const QStringList& patterns) {
    // The patterns ignore case, so Photo.JPG matches *.jpg.
    return listableEntries(hostFolder, QDir::Files, patterns);
}

QStringList splitPatterns(const QString& patternList) {
    QStringList patterns;
    for (const QString& p : patternList.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = p.trimmed();
        // As on the program's home system, "*.*" means every file, with or without a dot.
        if (!trimmed.isEmpty())
            patterns.append(trimmed == u"*.*" ? QStringLiteral("*") : trimmed);
    }
    return patterns;
}

} // namespace files::detail
