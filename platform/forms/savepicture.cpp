// Saving a picture box's image as a 24-bit BMP file: at once (SavePicture), or in turn (SavePictureInTurn), which
// takes the image and the path from the box now and leaves the writing to the saves queued in order
// (savequeue.cpp), so that the export run goes on with the next picture meanwhile.
#include "pictures_p.h"

#include "imaging.h"
#include "sentences.h"

#include <QFileInfo>

namespace forms {
using namespace detail;

namespace {
// What a save of the box's image takes from the box and the path now; false with the failure when there is
// nothing to save or nowhere to save it.
bool TakePictureSave(PictureWidget* w, const std::string& path, PictureSave* save, Failure* failure) {
    const auto host = toHostPath(path);
    if (!host) {
        if (failure)
            *failure = Failure{FailureKind::FolderMissing, texts::Fill(sentences::kFolderOfNotFound, {path})};
        return false;
    }
    const QImage& img = w->ensureImage();
    if (img.isNull() || img.width() == 0 || img.height() == 0) {
        if (failure)
            *failure = Failure{FailureKind::NoSize, UI_TEXT("failures", "the thumbnail has no pixels.")};
        return false;
    }
    save->image = img;
    save->hostPath = *host;
    // The sentence names the folder the way the user knows it.
    const auto shown = toSystemPath(host->left(std::max<qsizetype>(host->lastIndexOf(u'/'), 1)));
    save->shownFolder = shown ? qs(*shown) : QString();
    save->dpiX = screenDpiX();
    save->dpiY = screenDpiY();
    return true;
}
} // namespace

bool detail::writePictureSave(const PictureSave& save, Failure* failure) {
    return imaging::SaveBmp24(save.image, save.hostPath, save.dpiX, save.dpiY, failure, save.shownFolder);
}

bool SavePicture(const PictureBox& box, const std::string& path, Failure* failure) {
    PictureSave save;
    return TakePictureSave(box.impl().w, path, &save, failure) && writePictureSave(save, failure);
}

void SavePictureInTurn(const PictureBox& box, const std::string& path, std::function<void(const Failure&)> failed) {
    checkEnded();
    PictureSave save;
    Failure refused;
    if (TakePictureSave(box.impl().w, path, &save, &refused))
        queuePictureSave(std::move(save), Failure{}, std::move(failed));
    else
        queuePictureSave(std::nullopt, std::move(refused), std::move(failed));
}

} // namespace forms
