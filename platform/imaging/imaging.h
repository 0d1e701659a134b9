// The picture engine under the forms layer: reads the five kinds of picture the program offers (JPEG, BMP, GIF,
// icon, Windows metafile), stretches a picture onto a canvas and writes the canvas as a 24-bit BMP file.
//
// Every call is self-contained and returns a plain result (pixels, or a failure: its kind and a sentence a user can
// read), so that the
// decoding of a file can later move into a separate process that a hostile file cannot crash the program from.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include "failure.h"

namespace imaging {

struct PictureInfo {
    QSize ownSize;  // as a viewer shows it: EXIF rotation applied; a metafile's size at the screen's resolution
    QString format; // "jpeg", "bmp", "gif", "ico" or "wmf", found from the content, not from the name
};

struct Decoded {
    QImage image; // Format_RGB32, opaque; may be smaller than info.ownSize (a JPEG decoded at reduced scale)
    PictureInfo info;
    // Why the picture was refused, found where the engine found the fault: the kind for code, `error` the
    // sentence for the user (empty on success).
    FailureKind failure = FailureKind::None;
    QString error;
    // The part of `image`, in its own pixels from the top left corner, that holds the whole picture. It equals the
    // image's size except after a reduced-scale JPEG decode, whose last column and row cover only part of a pixel.
    QSizeF extent;
    bool ok() const { return failure == FailureKind::None; }
    // Takes the kind and the sentence of `why`; no failure leaves the result a success.
    void Refuse(const Failure& why) {
        failure = why.kind;
        error = QString::fromStdString(why.sentence);
    }
};

// Reads only what the header needs: the kind of picture by its content, its own size, and whether it can be held.
// Refuses, with `failure` and `error` set, a file that is not a picture, whose header is damaged, that is too large to
// hold (the reason gives its size) or that is a variant of its format this program cannot read. `image` stays null.
Decoded Inspect(const QString& hostPath, double screenDpiX, double screenDpiY);
// The same for a file the caller opened for reading (the decoding worker is handed its pictures this way): the
// file is read from its start, and the descriptor stays open.
Decoded Inspect(int fd, double screenDpiX, double screenDpiY);

// Decodes the whole picture for drawing at `needed` pixels (an empty size means the own size). A JPEG is decoded
// with the DCT scaling of libjpeg at the smallest scale that is at least three times `needed` on both axes (never above
// the own size, and never above what the image allocation limit allows); a metafile is drawn as vectors directly
// at `needed`. Transparent parts are laid on `background`. Damaged data is refused, not returned half grey.
Decoded Decode(const QString& hostPath, QSize needed, QColor background, double screenDpiX, double screenDpiY);

// Decodes and stretches in one pass onto a dst-sized image, the way an export needs it. For a JPEG the scaled
// decode streams straight into the filter, so the decoded picture is never held in memory as a whole.
Decoded DecodeStretched(const QString& hostPath, QSize dst, QColor background, double screenDpiX, double screenDpiY);

// DecodeStretched straight into `target`'s pixels (a Format_RGB32 or Format_BGR888 image of the size wanted, for
// instance over memory shared with another process): the result's image is `target`, filled. Nothing is copied on the
// way for a JPEG in its stored orientation, nor for any other picture the filter stretches, whose rows land in
// `target` as they are made; anything else (a picture already of the target's size) is copied in at the end.
Decoded DecodeStretchedInto(const QString& hostPath, QImage& target, QColor background, double screenDpiX,
                            double screenDpiY);
Decoded DecodeStretchedInto(int fd, QImage& target, QColor background, double screenDpiX, double screenDpiY);

// Stretches the whole source onto a dst-sized image, independently along each axis: a Lanczos filter when a side
// shrinks, smooth bicubic (Catmull-Rom) interpolation when both grow, edges included, no shift of half a pixel.
// The whole image is stretched: for a picture straight from Decode, use the overload below, which takes its extent.
// Returns a null image when `dst` is empty, the source is null, the source has a side above 65535 pixels or
// CanvasRefusal refuses `dst`: the filter is never set up for such sizes.
QImage Stretch(const QImage& source, QSize dst);
// The same for a decoded picture: only its `extent` is stretched onto dst.
QImage Stretch(const Decoded& picture, QSize dst);

// Writes a Windows BMP: 24 bits per pixel, uncompressed, bottom-up, a 40-byte BITMAPINFOHEADER whose resolution is
// the given dpi (in pixels per metre). Transparent parts of the image are laid on white. The write is atomic: a
// temporary file in the destination folder (unnamed where the file system allows, so that not even a crash leaves
// it behind), flushed, then given the file's name; on failure the old file is unchanged, no stray file is left and
// `failure` (if given) says why. Hidden temporary files that a killed run left in a folder are removed the first
// time a thumbnail is saved there. Nothing outside the folder is written:
// a symbolic link of the file's name is replaced, never followed. A folder or a read-only file of the name is
// refused. `shownFolder` is the folder as the user knows it, for the reason; empty: the host's path.
bool SaveBmp24(const QImage& image, const QString& hostPath, double dpiX, double dpiY, Failure* failure,
               const QString& shownFolder = QString());

// The same in two steps, for a writer that writes several files at once but lets them take their names in order:
// WriteBmp24 writes and flushes the file under a temporary name in the destination folder (the checks of the name
// included), and the PendingBmp it fills gives the file its name with Commit. A PendingBmp let go uncommitted
// removes its temporary file.
class PendingBmp {
public:
    PendingBmp() = default;
    ~PendingBmp();
    PendingBmp(PendingBmp&& other) noexcept;
    PendingBmp& operator=(PendingBmp&& other) noexcept;
    PendingBmp(const PendingBmp&) = delete;
    PendingBmp& operator=(const PendingBmp&) = delete;

    // Renames the written file over its name; false with the reason (the temporary file is then removed).
    bool Commit(Failure* failure);

private:
    friend bool WriteBmp24(const QImage&, const QString&, double, double, PendingBmp*, Failure*, const QString&);
    void Drop();
    int dirFd_ = -1; // the destination folder, opened once for both steps
    int fd_ = -1;    // the written file while it has no name of its own (an unnamed temporary file)
    QByteArray temporary_, name_;
    QString shownFolder_, shownFile_, shownName_; // for the reasons
};
bool WriteBmp24(const QImage& image, const QString& hostPath, double dpiX, double dpiY, PendingBmp* pending,
                Failure* failure, const QString& shownFolder = QString());

// While one lives (a run of saves: an export, a command line's run), each destination folder is opened once, by the
// path it is first named by, and every later thumbnail of that path goes into the folder so opened: a folder
// replaced by a link or moved during the run does not send the rest of the run elsewhere, and one removed gives its
// reason. Without one, each save opens the folder anew.
class KeepFolders {
public:
    KeepFolders();
    ~KeepFolders();
    KeepFolders(const KeepFolders&) = delete;
    KeepFolders& operator=(const KeepFolders&) = delete;
};

// Why a canvas (the thumbnail drawn in memory) of `size` pixels is not made, or empty when it can be: the same
// limits as a picture decoded at its own size, its pixels and its sides (65535 pixels). Asked before the canvas is
// allocated; DecodeStretched asks it of its dst before it reads the file.
QString CanvasRefusal(QSize size);

// The DCT scale M (of M/8) a JPEG of `stored` pixels is decoded at for a picture of `needed` pixels, both in the
// file's stored orientation: the smallest at least three times `needed` on both axes, 8 when that is more than the
// photo or no size is needed. (At twice, the worst photo's colour channels fell to SSIM 0.996 at 10 % against a
// Lanczos reduce of the full decode.) The decoder may go lower still to stay within the image allocation limit.
int JpegScaleFor(QSize stored, QSize needed);

} // namespace imaging
