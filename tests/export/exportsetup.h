// Brings a fresh program to the settings page with pictures selected, as the selection page leaves it, and
// makes pictures whose corners show whether a thumbnail holds the whole picture.
#pragma once

#include "forms_testing.h"
#include "frmExport.h"
#include "frmMain.h"
#include "programfixture.h"
#include "wizard_state.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QtTest>

namespace exporttest {

// The run time loads the main window; its welcome box is answered by the fixture.
inline frmMain& startProgram() {
    frmMain& main = forms::Instance<frmMain>();
    main.Load();
    return main;
}

// What the selection page's Next leaves behind: the pictures of one folder below C:, and the settings page shown.
inline void selectPictures(frmMain& main, const ProgramFixture& fx, const QString& folder, const QStringList& names) {
    modGlobals.BeginRebuild();
    const std::string systemFolder = FolderWithSeparator(fx.systemPath(folder));
    for (const QString& name : names)
        modGlobals.AddImage(ImageEntry{systemFolder, name.toStdString()});
    main.fraBrowse.SetVisible(false);
    main.fraSettings.SetVisible(true);
}

inline void chooseScale(frmMain& main, const QString& entry) {
    main.optScale.SetValue(true);
    for (int i = 0; i < main.lstScales.ListCount(); ++i)
        if (main.lstScales.List(i) == entry.toStdString())
            main.lstScales.SetListIndex(i);
}

// A size given by hand, in twips, as the size boxes store it.
inline void chooseManualSize(frmMain& main, int32_t widthTwips, int32_t heightTwips, bool keepProportions) {
    main.optManually.SetValue(true);
    main.chkRatio.SetValue(keepProportions ? 1 : 0);
    modGlobals.TargetWidthTwips = widthTwips;
    modGlobals.TargetHeightTwips = heightTwips;
}

// `folder` below C: ("" for the drive's root); made first, as the folder list only opens existing folders.
inline void chooseDestination(frmMain& main, const ProgramFixture& fx, const QString& folder) {
    QDir().mkpath(fx.hostPath(folder));
    main.Dir2.SetPath(fx.systemPath(folder));
}

inline void pressNext(frmMain& main) {
    QTest::mouseClick(forms::Testing::Widget(main.cmdProcced), Qt::LeftButton);
}

// Loads the export window the way Next does, without Next's own checks of the size boxes.
inline void runExport(frmMain& main) {
    try {
        main.Hide();
        forms::Instance<frmExport>().Load();
    } catch (const forms::ProgramEnded&) {
    }
}

inline const QColor kCornerColours[4] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
inline const QColor kMiddle(128, 128, 128);

// Grey, with a red, green, blue and yellow block in the top-left, top-right, bottom-left and bottom-right corner,
// each a fifth of the picture's width and height.
inline QImage cornerPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kMiddle);
    QPainter p(&image);
    const int bw = std::max(1, width / 5), bh = std::max(1, height / 5);
    p.fillRect(0, 0, bw, bh, kCornerColours[0]);
    p.fillRect(width - bw, 0, bw, bh, kCornerColours[1]);
    p.fillRect(0, height - bh, bw, bh, kCornerColours[2]);
    p.fillRect(width - bw, height - bh, bw, bh, kCornerColours[3]);
    return image;
}

inline QImage plainPicture(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Writes a picture below drive C: ("Photos/a.jpg"); the format follows the name's extension unless given.
inline bool writePicture(const ProgramFixture& fx, const QString& relative, const QImage& image,
                         const char* format = nullptr) {
    const QString path = fx.hostPath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, format, 95);
}

inline bool near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The file names in a folder below C:, sorted.
inline QStringList filesIn(const ProgramFixture& fx, const QString& folder) {
    return QDir(fx.hostPath(folder)).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace exporttest
