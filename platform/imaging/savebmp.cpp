// The thumbnail writer: a 24-bit bottom-up BMP with a BITMAPINFOHEADER, the form every viewer reads.
#include "internal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace imaging {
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
};

// The kind and the user's words for what the system said; each failed call of the save comes here with its errno.
Failure SystemFailure(int code, const Names& names) {
    switch (code) {
    case ENOSPC:
    case EDQUOT:
        return detail::Refused(FailureKind::DiskFull, QStringLiteral("The disk is full."));
    case EFBIG:
        return detail::Refused(
            FailureKind::DiskFull,
            QStringLiteral("The file %1 would be larger than the system lets a file grow.").arg(names.file));
    case ENOENT:
        return detail::Refused(FailureKind::FolderMissing,
                               QStringLiteral("The folder %1 does not exist.").arg(names.folder));
    case ENOTDIR:
        return detail::Refused(FailureKind::NotAFolder, QStringLiteral("%1 is not a folder.").arg(names.folder));
    case EISDIR:
        return detail::Refused(FailureKind::NameTaken, QStringLiteral("%1 is a folder.").arg(names.file));
    case EACCES:
    case EPERM:
    case EROFS:
        return detail::Refused(FailureKind::NotWritable,
                               QStringLiteral("The folder %1 cannot be written to.").arg(names.folder));
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
        return detail::Refused(
            FailureKind::NameRefused,
            QStringLiteral("The file system refuses the name %1.").arg(names.file.mid(names.folder.size() + 1)));
    case EIO:
        return detail::Refused(FailureKind::WriteError,
                               QStringLiteral("The disk could not be written to (an input or output error)."));
    default:
        return detail::Refused(
            FailureKind::WriteError,
            QStringLiteral("The thumbnail cannot be saved: %1.").arg(QString::fromLocal8Bit(std::strerror(code))));
    }
}

// Writes every byte the iovecs point to, going on after a partial write or an interrupted call; false with errno
// set. A write that takes nothing and reports nothing is a full disk. The iovecs are used up on the way.
bool WriteAll(int fd, iovec* iov, int count) {
    while (count > 0) {
        const ssize_t n = ::writev(fd, iov, count);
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

// A temporary file of a fresh name in the folder. O_EXCL with O_NOFOLLOW: a link or file that is already there
// under the name is never opened, so nothing outside the folder can be written through it.
int CreateTemporary(int dirFd, QByteArray* name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = ".thumbnail-" + QByteArray::number(QRandomGenerator::system()->generate64(), 36) + ".tmp";
        const int fd = ::openat(dirFd, name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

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
        temporary_ = std::move(other.temporary_);
        name_ = std::move(other.name_);
        shownFolder_ = std::move(other.shownFolder_);
        shownFile_ = std::move(other.shownFile_);
    }
    return *this;
}

void PendingBmp::Drop() {
    if (dirFd_ < 0)
        return;
    ::unlinkat(dirFd_, temporary_.constData(), 0);
    ::close(dirFd_);
    dirFd_ = -1;
}

bool PendingBmp::Commit(Failure* failure) {
    if (dirFd_ < 0) {
        if (failure)
            *failure = detail::Refused(FailureKind::Internal, QStringLiteral("There is no thumbnail to save."));
        return false;
    }
    // rename replaces what carries the name, a link included, and never follows it.
    if (::renameat(dirFd_, temporary_.constData(), dirFd_, name_.constData()) != 0) {
        if (failure)
            *failure = SystemFailure(errno, Names{shownFolder_, shownFile_});
        Drop();
        return false;
    }
    // The folder is not flushed: after a crash it holds the old thumbnail or the new one, either of them whole, and
    // a flush per thumbnail costs a disk's seek time for every picture of a run.
    ::close(dirFd_);
    dirFd_ = -1;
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
        why = detail::Refused(FailureKind::Internal, QStringLiteral("There is no picture to save."));
        return false;
    }
    const int w = image.width(), h = image.height();
    const qint64 stride = (qint64(w) * 3 + 3) / 4 * 4;
    const qint64 fileSize = 54 + stride * h;
    if (fileSize > 0xffffffffLL) {
        why = detail::Refused(FailureKind::TooLarge, QStringLiteral("The picture is too large for a BMP file."));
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

    const QFileInfo target(hostPath);
    const QString fileName = target.fileName();
    if (fileName.isEmpty()) {
        why = detail::Refused(FailureKind::NameRefused, QStringLiteral("The thumbnail has no file name."));
        return false;
    }
    Names names;
    names.folder = shownFolder.isEmpty() ? QDir::toNativeSeparators(target.absolutePath()) : shownFolder;
    const QChar separator = shownFolder.isEmpty() ? QDir::separator() : QLatin1Char('\\');
    names.file = names.folder + (names.folder.endsWith(separator) ? QString() : QString(separator)) + fileName;
    const QByteArray name = QFile::encodeName(fileName);

    // Every step works inside the folder opened once, so a folder renamed or replaced meanwhile changes nothing.
    const int dirFd = ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
            why = detail::Refused(FailureKind::ReadOnly, QStringLiteral("The file %1 is read-only.").arg(names.file));
            return false;
        }
    }
    // The file's rows are blue-green-red bytes: an image already in that form is written as it is, any other is
    // laid on white and converted once, by Qt's vectorised conversion.
    const QImage bgr = image.format() == QImage::Format_BGR888
                           ? image
                           : detail::LayOn(image, Qt::white).convertToFormat(QImage::Format_BGR888);
    if (bgr.isNull()) {
        why = detail::Refused(FailureKind::OutOfMemory, QStringLiteral("There is not enough memory to save it."));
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
    // thumbnail was; a failed flush or close is a failed save. The file's times need not be flushed with it.
    ok = ok && ::fdatasync(fd) == 0;
    int code = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        ::unlinkat(dirFd, temporary.constData(), 0);
        ::close(dirFd);
        why = SystemFailure(code, names);
        return false;
    }
    *pending = PendingBmp();
    pending->dirFd_ = dirFd;
    pending->temporary_ = temporary;
    pending->name_ = name;
    pending->shownFolder_ = names.folder;
    pending->shownFile_ = names.file;
    return true;
}

} // namespace imaging
