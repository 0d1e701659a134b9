#include "save.h"

#include "export_reasons.h"
#include "hostnames.h"
#include "imaging.h"
#include "sentences.h"
#include "texts.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {
namespace {

using texts::Fill;
using texts::Translate;

std::string SystemText(int error) {
    return std::strerror(error);
}

// The slash is added only when the folder lacks one: "/" and "a.bmp" give "/a.bmp", "pics" and
// "a.bmp" give "pics/a.bmp".
QString ShownFile(const QString& shownFolder, const std::string& name) {
    return shownFolder + (shownFolder.endsWith(u'/') ? QString() : QStringLiteral("/")) + Shown(name);
}

// The writer's words for a rename that failed.
Failure RenameFailure(int error, const QString& shownFolder, const std::string& name) {
    const QString file = ShownFile(shownFolder, name);
    // The kind matters beyond the wording: SaveUnderBytes looks for a sticky-bit refusal only when
    // it is NotWritable.
    switch (error) {
    case EISDIR:
    case ENOTEMPTY:
    case EEXIST:
        return {FailureKind::NameTaken, Fill(sentences::kIsAFolder, {file.toStdString()})};
    case EACCES:
    case EPERM:
    case EROFS:
        return {FailureKind::NotWritable, Fill(sentences::kNotWritable, {shownFolder.toStdString()})};
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
        return {FailureKind::NameRefused, Fill(sentences::kNameRefused, {ShownText(name)})};
    case ENOSPC:
    case EDQUOT:
        return {FailureKind::DiskFull, UI_TEXT("failures", "the disk is full.")};
    default:
        return {FailureKind::WriteError, Fill(sentences::kNotSaved, {SystemText(error)})};
    }
}

// SaveBmp24 with the folder named as the user knows it. The engine joins such a folder and a file's name with a
// backslash, the wizard's way (C:\Photos\x.bmp); the command line's user knows the host's way.
bool EngineSave(const QImage& image, const QString& hostPath, double dpi, const QString& shownFolder, Failure* why) {
    QString shown = shownFolder;
    // Trailing slashes go, so that the text searched for below is the folder exactly as the engine
    // was given it; a lone "/" is kept.
    while (shown.size() > 1 && shown.endsWith(u'/'))
        shown.chop(1);
    if (imaging::SaveBmp24(image, hostPath, dpi, dpi, why, shown))
        return true;
    // "pics\x.bmp" becomes "pics/x.bmp", and for the root "/\x.bmp" becomes "/x.bmp" without a
    // doubled slash. Only a backslash right after the folder is replaced, so one inside a file's
    // name stays.
    const QString hostJoin = shown.endsWith(u'/') ? shown : shown + u'/';
    why->sentence = QString::fromStdString(why->sentence).replace(shown + u'\\', hostJoin).toStdString();
    return false;
}

// In a folder with the sticky bit (as /tmp), a file of another user can be replaced only by its owner or the
// folder's, though the folder can be written to: the engine reads that refusal as a folder that cannot be written
// to. The reason that holds, when it is this.
std::optional<Failure> StickyRefusal(int folderFd, const std::string& name, const QString& shownFolder) {
    struct stat folder {
    }, file{};
    if (::fstat(folderFd, &folder) != 0 || !(folder.st_mode & S_ISVTX))
        return std::nullopt;
    // The entry itself is examined, not a link's target, since a rename replaces the link. With no
    // such entry, ownership cannot be the reason.
    if (::fstatat(folderFd, name.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    // Root, the file's owner and the folder's owner may all replace the file. With user 1000, a
    // file of 1001 and a folder of 0, none of the three holds and the refusal is explained.
    const uid_t me = ::geteuid();
    if (me == 0 || file.st_uid == me || folder.st_uid == me)
        return std::nullopt;
    return Failure{FailureKind::NotWritable,
                   Fill(Translate("quavrel-thumbnails", "the file %1 belongs to another user, and in this folder only "
                                                        "a file's owner may replace it."),
                        {ShownFile(shownFolder, name).toStdString()})};
}

// A name that Qt cannot carry is written under a stand-in name of plain letters, which then takes the real name:
// the same checks of what carries the name first, as the engine makes them.
bool SaveUnderBytes(const QImage& image, int folderFd, const std::string& name, const QString& shownFolder, double dpi,
                    Failure* why) {
    struct stat existing {};
    // A failed lookup is no error here: usually the name is simply free, and any real trouble
    // shows up in the write or the rename.
    if (::fstatat(folderFd, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            *why = RenameFailure(EISDIR, shownFolder, name);
            return false;
        }
        // A rename needs write permission on the folder, not on the file it replaces, so without
        // this test a read-only file would be overwritten. Mode 0444 & 0222 is 0 and refused; 0644
        // & 0222 is 0200 and passes.
        if (S_ISREG(existing.st_mode) && (existing.st_mode & 0222) == 0) {
            *why = {FailureKind::ReadOnly, Fill(sentences::kReadOnly, {ShownFile(shownFolder, name).toStdString()})};
            return false;
        }
    }
    const QString standIn = QStringLiteral(".thumbnail-%1.name").arg(QRandomGenerator::system()->generate64(), 0, 36);
    if (!EngineSave(image, DescriptorPath(folderFd, standIn), dpi, shownFolder, why))
        return false;
    const QByteArray standInBytes = standIn.toLatin1();
    if (::renameat(folderFd, standInBytes.constData(), folderFd, name.c_str()) != 0) {
        // Kept before the clean-up, because unlinkat may change errno.
        const int error = errno;
        ::unlinkat(folderFd, standInBytes.constData(), 0);
        *why = RenameFailure(error, shownFolder, name);
        if (why->kind == FailureKind::NotWritable)
            if (auto sticky = StickyRefusal(folderFd, name, shownFolder))
                *why = *sticky;
        return false;
    }
    return true;
}

} // namespace

OutputFolder OpenOutputFolder(const std::string& folder) {
    OutputFolder out;
    std::error_code made;
    // An error here does not end the attempt: whether the folder can be opened decides, and `made`
    // only helps to word the reason.
    std::filesystem::create_directories(std::filesystem::path(folder), made);
    out.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (out.fd >= 0)
        return out;
    const int error = errno;
    struct stat st {};
    // A folder that exists but will not open gets its own wording. Otherwise the error from making
    // it is preferred to the one from opening it, which may only say that the path is missing.
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        out.reason = Fill(Translate("quavrel-thumbnails", "the folder cannot be opened: %1"),
                          {AsSentenceEnd(SystemText(error))});
    else if (made)
        out.reason =
            Fill(Translate("quavrel-thumbnails", "the folder could not be made: %1"), {AsSentenceEnd(made.message())});
    else
        out.reason = Fill(Translate("quavrel-thumbnails", "the folder could not be made: %1"),
                          {AsSentenceEnd(SystemText(error))});
    return out;
}

// An empty result means that nothing was found against writing.
std::optional<std::string> CannotWriteInto(int folderFd) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name =
            ".thumbnail-" + QString::number(QRandomGenerator::system()->generate64(), 36).toStdString() + ".check";
        // O_EXCL makes the call fail on a name already taken, so the probe never opens or removes
        // a file that was there before.
        const int fd = ::openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlinkat(folderFd, name.c_str(), 0);
            return std::nullopt;
        }
        // Only a taken name is worth another try with a new random one; any other error is the
        // answer.
        if (errno != EEXIST)
            return Fill(Translate("quavrel-thumbnails", "the folder cannot be written to: %1"),
                        {AsSentenceEnd(SystemText(errno))});
    }
    return std::nullopt;
}

bool SaveThumbnail(const QImage& image, int folderFd, const std::string& folder, const std::string& name,
                   const QString& shownFolder, double dpi, Failure* why) {
    const QString qtName = ForQt(name);
    if (!DescriptorPathsWork()) {
        // Without the proc file system the engine is given the path itself, which Qt must be able to carry.
        const QString path = ForQt(JoinPath(folder, name));
        // Both forms are tested, as the folder's part of the path may be what Qt cannot carry even
        // when the file's name is fine.
        if (path.isEmpty() || qtName.isEmpty()) {
            *why = {FailureKind::NameRefused,
                    Fill(Translate("quavrel-thumbnails", "the name %1 can be written only where /proc is mounted."),
                         {ShownText(name)})};
            return false;
        }
        return EngineSave(image, path, dpi, shownFolder, why);
    }
    if (qtName.isEmpty() || qtName.contains(u'/'))
        return SaveUnderBytes(image, folderFd, name, shownFolder, dpi, why);
    if (EngineSave(image, DescriptorPath(folderFd, qtName), dpi, shownFolder, why))
        return true;
    // Only this kind can hide a sticky-bit refusal; other reasons stay as the engine gave them.
    if (why->kind == FailureKind::NotWritable)
        if (auto sticky = StickyRefusal(folderFd, name, shownFolder))
            *why = *sticky;
    return false;
}

Destination::Destination(int folderFd, std::string folder, QString shown)
    : root_(folderFd), folder_(std::move(folder)), shown_(std::move(shown)) {}

// Closes the folders opened below the root. root_ never enters open_, so its descriptor stays with
// whoever passed it in.
Destination::~Destination() {
    for (const auto& [below, fd] : open_)
        ::close(fd);
}

QString Destination::Shown(const std::string& below) const {
    return below.empty() ? shown_ : cli::Shown(JoinPath(folder_, below));
}

// Returns a descriptor that the Destination keeps owning, or -1 with *why set. Parents are opened
// first by recursion: "a/b" asks for "a", which asks for "" and gets root_; then "a" and "a/b" are
// made, opened and remembered in turn.
int Destination::Open(const std::string& below, Failure* why) {
    if (below.empty())
        return root_;
    if (const auto it = open_.find(below); it != open_.end())
        return it->second;
    const std::size_t slash = below.rfind('/');
    const std::string parentBelow = slash == std::string::npos ? std::string() : below.substr(0, slash);
    const std::string name = slash == std::string::npos ? below : below.substr(slash + 1);
    const int parent = Open(parentBelow, why);
    if (parent < 0)
        return -1;
    const QString shown = Shown(below);
    // An existing entry is accepted here whatever it is; the open below sorts out files and links.
    // The umask narrows the 0777.
    if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) {
        *why = {FailureKind::FolderMissing,
                Fill(Translate("quavrel-thumbnails", "the folder %1 could not be made (%2)."),
                     {shown.toStdString(), std::strerror(errno)})};
        return -1;
    }
    // Each step opens a single name relative to its parent, so O_NOFOLLOW guards every level below
    // the destination and not just the last one of a longer path.
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat st {};
        // The error number alone does not tell a link from a plain file when O_DIRECTORY and
        // O_NOFOLLOW are combined, so the entry is looked at again.
        if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            *why = {FailureKind::NotAFolder,
                    Fill(Translate("quavrel-thumbnails",
                                   "the path %1 is a link, and thumbnails are written only inside the destination."),
                         {shown.toStdString()})};
        else if (error == ENOTDIR)
            *why = {FailureKind::NotAFolder, Fill(sentences::kNotAFolder, {shown.toStdString()})};
        else
            *why = {FailureKind::FolderMissing,
                    Fill(Translate("quavrel-thumbnails", "the folder %1 cannot be opened (%2)."),
                         {shown.toStdString(), std::strerror(error)})};
        return -1;
    }
    // Only successes are remembered, so a folder that failed is tried afresh for the next picture.
    open_.emplace(below, fd);
    return fd;
}

bool Destination::Save(const QImage& image, const std::string& below, const std::string& name, double dpi,
                       Failure* why) {
    const int fd = Open(below, why);
    if (fd < 0)
        return false;
    // The joined path serves the route without descriptor paths; the other routes write through
    // fd.
    return SaveThumbnail(image, fd, below.empty() ? folder_ : JoinPath(folder_, below), name, Shown(below), dpi, why);
}

} // namespace cli
