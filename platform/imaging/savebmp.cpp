// The thumbnail writer: a 24-bit bottom-up BMP with a BITMAPINFOHEADER, the form every viewer reads.
#include "internal.h"

#include "files/hosttext.h"

#include <QDir>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <utility>

#include <dirent.h>
#include <sys/file.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace imaging {

namespace detail {
WriterCalls SystemWriterCalls() {
    return WriterCalls{[](int dirFd) { return ::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666); },
                       ::writev, ::fdatasync, ::close};
}

WriterCalls& BmpWriterCalls() {
    static WriterCalls calls = SystemWriterCalls();
    return calls;
}
} // namespace detail

namespace {

void Put16(uchar*& p, uint32_t v) {
    *p++ = uchar(v);
    *p++ = uchar(v >> 8);
}

void Put32(uchar*& p, uint32_t v) {
    Put16(p, v & 0xffff);
    Put16(p, v >> 16);
}

uint32_t PixelsPerMetre(double dpi) {
    return dpi > 0 ? uint32_t(std::lround(dpi / 0.0254)) : 0;
}

// Names the target as the user knows it: the folder in the program's form when the caller gives it.
struct Names {
    QString folder; // as shown
    QString file;   // as shown: the folder and the file's name
    QString name;   // the file's name alone
};

// The kind and the user's words for what the system said; each failed call of the save comes here with its errno.
Failure SystemFailure(int code, const Names& names) {
    switch (code) {
    case ENOSPC:
    case EDQUOT:
        return detail::Refused(FailureKind::DiskFull, UI_TEXT("failures", "the disk is full."));
    case EFBIG:
        return detail::Refused(FailureKind::DiskFull, sentences::kFileWouldGrowTooLarge, {names.file});
    case ENOENT:
        return detail::Refused(FailureKind::FolderMissing, sentences::kFolderMissing, {names.folder});
    case ENOTDIR:
        return detail::Refused(FailureKind::NotAFolder, sentences::kNotAFolder, {names.folder});
    case EISDIR:
        return detail::Refused(FailureKind::NameTaken, sentences::kIsAFolder, {names.file});
    case EACCES:
    case EPERM:
    case EROFS:
        return detail::Refused(FailureKind::NotWritable, sentences::kNotWritable, {names.folder});
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
        return detail::Refused(FailureKind::NameRefused, sentences::kNameRefused, {names.name});
    case EIO:
        return detail::Refused(FailureKind::WriteError,
                               UI_TEXT("failures", "the disk could not be written to (an input or output error)."));
    default:
        return detail::Refused(FailureKind::WriteError, sentences::kNotSaved,
                               {QString::fromLocal8Bit(std::strerror(code))});
    }
}

// Writes every byte the iovecs point to, going on after a partial write or an interrupted call; false with errno
// set. A write that takes nothing and reports nothing is a full disk. The iovecs are used up on the way.
bool WriteAll(int fd, iovec* iov, int count) {
    while (count > 0) {
        const ssize_t n = detail::BmpWriterCalls().writev(fd, iov, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        size_t taken = size_t(n);
        while (count > 0 && taken >= iov->iov_len) {
            taken -= iov->iov_len;
            ++iov;
            --count;
        }
        if (taken > 0) {
            iov->iov_base = static_cast<uchar*>(iov->iov_base) + taken;
            iov->iov_len -= taken;
        }
    }
    return true;
}

// The rows' padding in the file: up to three zero bytes, the same for every row.
const uchar kZeros[4] = {};

// The prefix and ending of a named temporary file, on a file system without unnamed ones.
constexpr char kTemporaryPrefix[] = ".thumbnail-";
constexpr char kTemporarySuffix[] = ".tmp";

QByteArray FreshName() {
    return kTemporaryPrefix + QByteArray::number(QRandomGenerator::system()->generate64(), 36) + kTemporarySuffix;
}

// The file a thumbnail is written to before it takes its name. Where the file system can, an unnamed file in the
// folder (O_TMPFILE), which no crash can leave behind: it is linked in only when it is whole. Elsewhere a hidden
// file of a fresh name, O_EXCL with O_NOFOLLOW so that nothing already there is opened, locked while it is written
// so that a later run can tell it from one in progress and remove it (RemoveLeftovers).
int CreateTemporary(int dirFd, QByteArray* name) {
    name->clear();
    const int unnamed = detail::BmpWriterCalls().openUnnamed(dirFd);
    if (unnamed >= 0)
        return unnamed;
    const int refused = errno;
    // A folder removed meanwhile is missing, whatever the file system answered for it.
    struct stat st {};
    if (::fstat(dirFd, &st) == 0 && st.st_nlink == 0) {
        errno = ENOENT;
        return -1;
    }
    if (refused != EOPNOTSUPP && refused != EISDIR && refused != EINVAL) {
        errno = refused;
        return -1;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = FreshName();
        const int fd = ::openat(dirFd, name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0)
            ::flock(fd, LOCK_EX | LOCK_NB);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Hidden temporary files that no live run holds (their lock is free): left by a run that was killed before it could
// remove them. Called only by OpenFolder, under keptMutex, which guards `looked` too.
void RemoveLeftovers(int dirFd, const QString& path) {
    // Once per folder and process outside a run (a folder of many files is not listed again for every thumbnail),
    // the folder known by its path and its identity (a new folder of an old path is looked at again).
    static std::set<std::tuple<QString, dev_t, ino_t>> looked;
    struct stat st {};
    if (::fstat(dirFd, &st) != 0)
        return;
    if (!looked.insert({path, st.st_dev, st.st_ino}).second)
        return;
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(kTemporaryPrefix) || !name.endsWith(kTemporarySuffix))
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// The folders kept open while a KeepFolders lives, by the path they were first opened by.
std::mutex keptMutex;
int keepers = 0;
std::map<QString, int> kept;

// The destination folder as a descriptor of its own (to close), or -1 with errno set. While folders are kept, the
// folder first opened by a path stays the one its thumbnails go to, whatever the path comes to name.
int OpenFolder(const QString& path) {
    std::lock_guard lock(keptMutex);
    if (keepers > 0)
        if (const auto it = kept.find(path); it != kept.end())
            return ::fcntl(it->second, F_DUPFD_CLOEXEC, 0);
    const int fd = ::open(files::HostBytes(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    RemoveLeftovers(fd, path);
    if (keepers > 0)
        kept.emplace(path, ::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    return fd;
}

// The absolute folder of a host path, as QFileInfo::absolutePath gives it, without asking Qt's file system layer,
// which cannot name a folder that is not UTF-8.
QString AbsoluteFolderOf(const QString& hostPath) {
    const QString path = QDir::cleanPath(files::AbsoluteHostPath(hostPath));
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

KeepFolders::KeepFolders() {
    std::lock_guard lock(keptMutex);
    ++keepers;
}

KeepFolders::~KeepFolders() {
    std::lock_guard lock(keptMutex);
    if (--keepers == 0) {
        for (const auto& [path, fd] : kept)
            if (fd >= 0)
                ::close(fd);
        kept.clear();
    }
}


PendingBmp::~PendingBmp() {
    Drop();
}

PendingBmp::PendingBmp(PendingBmp&& other) noexcept {
    *this = std::move(other);
}

PendingBmp& PendingBmp::operator=(PendingBmp&& other) noexcept {
    if (this != &other) {
        Drop();
        std::swap(dirFd_, other.dirFd_);
        std::swap(fd_, other.fd_);
        temporary_ = std::move(other.temporary_);
        name_ = std::move(other.name_);
        shownFolder_ = std::move(other.shownFolder_);
        shownFile_ = std::move(other.shownFile_);
        shownName_ = std::move(other.shownName_);
    }
    return *this;
}

void PendingBmp::Drop() {
    if (fd_ >= 0)
        ::close(fd_); // an unnamed file goes with its last descriptor
    fd_ = -1;
    if (dirFd_ < 0)
        return;
    if (!temporary_.isEmpty())
        ::unlinkat(dirFd_, temporary_.constData(), 0);
    ::close(dirFd_);
    dirFd_ = -1;
}

bool PendingBmp::Commit(Failure* failure) {
    if (dirFd_ < 0) {
        if (failure)
            *failure = detail::Refused(FailureKind::Internal, UI_TEXT("failures", "there is no thumbnail to save."));
        return false;
    }
    // An unnamed file is linked in under a fresh hidden name first (a link cannot replace), then renamed.
    if (temporary_.isEmpty()) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
        int linked = -1;
        for (int attempt = 0; attempt < 100 && linked != 0; ++attempt) {
            temporary_ = FreshName();
            linked = ::linkat(AT_FDCWD, self.constData(), dirFd_, temporary_.constData(), AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno != EEXIST)
                break;
        }
        if (linked != 0) {
            const int code = errno;
            temporary_.clear();
            if (failure)
                *failure = SystemFailure(code, Names{shownFolder_, shownFile_, shownName_});
            Drop();
            return false;
        }
    }
    // Closed while the file has only its hidden name: a close that fails (the disk is not well) fails the save
    // before the file replaces the old thumbnail, as a failed close of a named temporary file does.
    const int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && detail::BmpWriterCalls().close(fd) != 0 && errno != EINTR) {
        if (failure)
            *failure = SystemFailure(errno, Names{shownFolder_, shownFile_, shownName_});
        Drop();
        return false;
    }
    // rename replaces what carries the name, a link included, and never follows it.
    if (::renameat(dirFd_, temporary_.constData(), dirFd_, name_.constData()) != 0) {
        if (failure)
            *failure = SystemFailure(errno, Names{shownFolder_, shownFile_, shownName_});
        Drop();
        return false;
    }
    // The folder is not flushed: after a crash it holds the old thumbnail or the new one, either of them whole, and
    // a flush per thumbnail costs a disk's seek time for every picture of a run.
    ::close(dirFd_);
    dirFd_ = -1;
    temporary_.clear();
    return true;
}

bool SaveBmp24(const QImage& image, const QString& hostPath, double dpiX, double dpiY, Failure* failure,
               const QString& shownFolder) {
    PendingBmp pending;
    return WriteBmp24(image, hostPath, dpiX, dpiY, &pending, failure, shownFolder) && pending.Commit(failure);
}

bool WriteBmp24(const QImage& image, const QString& hostPath, double dpiX, double dpiY, PendingBmp* pending,
                Failure* failure, const QString& shownFolder) {
    Failure ignored;
    Failure& why = failure ? *failure : ignored;
    if (image.isNull()) {
        why = detail::Refused(FailureKind::Internal, UI_TEXT("failures", "there is no picture to save."));
        return false;
    }
    const int w = image.width(), h = image.height();
    const qint64 stride = (qint64(w) * 3 + 3) / 4 * 4;
    const qint64 fileSize = 54 + stride * h;
    if (fileSize > 0xffffffffLL) {
        why = detail::Refused(FailureKind::TooLarge, UI_TEXT("failures", "the picture is too large for a BMP file."));
        return false;
    }

    uchar header[54];
    uchar* p = header;
    *p++ = 'B';
    *p++ = 'M';
    Put32(p, uint32_t(fileSize));
    Put32(p, 0);  // reserved
    Put32(p, 54); // offset of the pixels
    Put32(p, 40); // BITMAPINFOHEADER
    Put32(p, uint32_t(w));
    Put32(p, uint32_t(h)); // positive: bottom-up
    Put16(p, 1);           // planes
    Put16(p, 24);
    Put32(p, 0); // BI_RGB
    Put32(p, uint32_t(stride * h));
    Put32(p, PixelsPerMetre(dpiX));
    Put32(p, PixelsPerMetre(dpiY));
    Put32(p, 0); // colours used
    Put32(p, 0); // colours important

    // The path is taken apart as text (files/hosttext.h): a name that is not UTF-8 keeps its bytes to the file.
    const QString fileName = hostPath.mid(hostPath.lastIndexOf(u'/') + 1);
    if (fileName.isEmpty()) {
        why = detail::Refused(FailureKind::NameRefused, UI_TEXT("failures", "the thumbnail has no file name."));
        return false;
    }
    const QString folder = AbsoluteFolderOf(hostPath);
    // The reasons show a byte that is no text as a replacement character.
    Names names;
    names.folder = files::Shown(shownFolder.isEmpty() ? folder : shownFolder);
    const QChar separator = shownFolder.isEmpty() ? QLatin1Char('/') : QLatin1Char('\\');
    names.name = files::Shown(fileName);
    names.file = names.folder + (names.folder.endsWith(separator) ? QString() : QString(separator)) + names.name;
    const QByteArray name = files::HostBytes(fileName);

    // Every step works inside the folder opened once (once for a whole run while folders are kept), so a folder
    // renamed or replaced by a link meanwhile changes nothing.
    const int dirFd = OpenFolder(folder);
    if (dirFd < 0) {
        why = SystemFailure(errno, names);
        return false;
    }
    struct stat existing {};
    if (::fstatat(dirFd, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        // A link is replaced as a link; a folder or a read-only file of the name is left alone, as Windows does.
        if (S_ISDIR(existing.st_mode)) {
            ::close(dirFd);
            why = SystemFailure(EISDIR, names);
            return false;
        }
        if (S_ISREG(existing.st_mode) && (existing.st_mode & 0222) == 0) {
            ::close(dirFd);
            why = detail::Refused(FailureKind::ReadOnly, sentences::kReadOnly, {names.file});
            return false;
        }
    }
    // The file's rows are blue-green-red bytes: an image already in that form is written as it is, any other is
    // laid on white and converted once, by Qt's vectorised conversion.
    const QImage bgr = image.format() == QImage::Format_BGR888
                           ? image
                           : detail::LayOn(image, Qt::white).convertToFormat(QImage::Format_BGR888);
    if (bgr.isNull()) {
        why = detail::Refused(FailureKind::OutOfMemory, UI_TEXT("failures", "there is not enough memory to save it."));
        ::close(dirFd);
        return false;
    }
    QByteArray temporary;
    const int fd = CreateTemporary(dirFd, &temporary);
    if (fd < 0) {
        why = SystemFailure(errno, names);
        ::close(dirFd);
        return false;
    }
    // The rows go out bottom row first, straight from the image's memory: each row's pixels, then its padding.
    int y = h - 1;
    bool ok = true;
    iovec iov[IOV_MAX];
    const size_t rowBytes = size_t(w) * 3;
    const size_t padding = size_t(stride) - rowBytes;
    const int perRow = padding > 0 ? 2 : 1;
    int count = 0;
    iov[count++] = iovec{header, sizeof header};
    while (ok && y >= 0) {
        for (; y >= 0 && count + perRow <= IOV_MAX; --y) {
            iov[count++] = iovec{const_cast<uchar*>(bgr.constScanLine(y)), rowBytes};
            if (padding > 0)
                iov[count++] = iovec{const_cast<uchar*>(kZeros), padding};
        }
        ok = WriteAll(fd, iov, count);
        count = 0;
    }
    // The data must be on the disk before the name points to it, or a crash could leave an empty file where the old
    // thumbnail was; a failed flush or close is a failed save. The file's times need not be flushed with it. An
    // unnamed file stays open until it is linked in; a named one is closed now (its lock goes with it).
    ok = ok && detail::BmpWriterCalls().fdatasync(fd) == 0;
    int code = ok ? 0 : errno;
    int keptFd = fd;
    if (!temporary.isEmpty()) {
        keptFd = -1;
        if (detail::BmpWriterCalls().close(fd) != 0 && ok) {
            ok = false;
            code = errno;
        }
    }
    if (!ok) {
        if (keptFd >= 0)
            ::close(keptFd);
        if (!temporary.isEmpty())
            ::unlinkat(dirFd, temporary.constData(), 0);
        ::close(dirFd);
        why = SystemFailure(code, names);
        return false;
    }
    *pending = PendingBmp();
    pending->dirFd_ = dirFd;
    pending->fd_ = keptFd;
    pending->temporary_ = temporary;
    pending->name_ = name;
    pending->shownFolder_ = names.folder;
    pending->shownFile_ = names.file;
    pending->shownName_ = names.name;
    return true;
}

} // namespace imaging
