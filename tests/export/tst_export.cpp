// The export run as the user sees it: the progress at each yield, the thumbnails on disk, what a picture or a
// destination that fails leaves behind and says, Abort, the close box, F1, the finished state and "Thanx !".
#include "exportsetup.h"

#include "frmAbout.h"
#include "testworkers.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <functional>
#include <optional>
#include <set>
#include <sys/mount.h>

using namespace forms;
using namespace exporttest;

namespace {

// What the export window shows at one yield of the run.
struct YieldSeen {
    QString windowCaption;
    QString progress;
    QString frameCaption;
    QString pictureCaption;
    QString thumbnailCaption;
    double lineLeft;
    double lineWidth;
    int barPixels;
    QStringList thumbnailsOnDisk;
};

frmExport* loadedExportWindow() {
    for (Form* f : LoadedForms())
        if (f->Name() == "frmExport")
            return static_cast<frmExport*>(f);
    return nullptr;
}

// How many pixels of the bar's middle row are black, left to right: the bar as drawn, without the line over it.
int blackBarPixels(const PictureBox& bar) {
    QWidget* w = Testing::Widget(bar);
    QImage shot(w->size(), QImage::Format_RGB32);
    shot.fill(Qt::magenta);
    w->render(&shot, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    int count = 0;
    while (count < shot.width() && shot.pixelColor(count, shot.height() / 2) == QColor(Qt::black))
        ++count;
    for (int x = count; x < shot.width(); ++x)
        if (shot.pixelColor(x, shot.height() / 2) != QColor(Qt::white))
            return -1; // anything but a black run followed by white is no bar
    return count;
}

// Looks at the export window whenever the run yields (a zero timer only runs in the run's event pump) and keeps
// one record per entry; `atEntry` runs once at the yield of each entry, as a user acting there would.
class YieldProbe {
public:
    YieldProbe(const ProgramFixture& fx, QString destination) : fx_(fx), destination_(std::move(destination)) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }
    std::vector<YieldSeen> seen;
    std::function<void(int entry, frmExport& window)> atEntry;

private:
    void look() {
        frmExport* w = loadedExportWindow();
        if (!w || Ended())
            return;
        const QString progress = QString::fromStdString(w->lblBar.Caption());
        if (!progress.contains(" of ") || (!seen.empty() && seen.back().progress == progress))
            return;
        seen.push_back(
            YieldSeen{QString::fromStdString(w->Caption()), progress, QString::fromStdString(w->fraProgress.Caption()),
                      QString::fromStdString(w->fraThumbnail.Caption()), QString::fromStdString(w->Label1.Caption()),
                      w->lblBar.Left(), w->lblBar.Width(), blackBarPixels(w->picBar), filesIn(fx_, destination_)});
        if (atEntry)
            atEntry(int(seen.size()), *w);
    }
    const ProgramFixture& fx_;
    QString destination_;
    QTimer timer_;
};

QStringList progressLines(const std::vector<YieldSeen>& seen) {
    QStringList lines;
    for (const YieldSeen& y : seen)
        lines << y.progress;
    return lines;
}

QImage thumbnailAt(const ProgramFixture& fx, const QString& relative) {
    return QImage(fx.hostPath(relative));
}

int bmpBitsPerPixel(const QString& hostPath) {
    QFile f(hostPath);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray head = f.read(30);
    if (head.size() < 30 || !head.startsWith("BM"))
        return -1;
    return uchar(head[28]) | (uchar(head[29]) << 8);
}

const QString kAbortQuestion = "Do you really want to abort the creation of the thumbnails?";

std::vector<Testing::MessageRecord> messagesOtherThanWelcome(const ProgramFixture& fx) {
    std::vector<Testing::MessageRecord> rest;
    for (const auto& m : fx.messages())
        if (m.prompt.find("F1 for help") == std::string::npos)
            rest.push_back(m);
    return rest;
}

// Three pictures of different kinds and sizes in C:\Photos: a 640 x 480 BMP, a 128 x 128 JPEG, a 320 x 200 GIF.
void threePictures(frmMain& main, const ProgramFixture& fx) {
    QVERIFY(writePicture(fx, "Photos/beach.bmp", cornerPicture(640, 480)));
    QVERIFY(fx.copyFixture("images/jpg/hopper.jpg", "Photos/hopper.jpg"));
    QVERIFY(fx.copyFixture("images/gif/porsche.gif", "Photos/porsche.gif"));
    selectPictures(main, fx, "Photos", {"beach.bmp", "hopper.jpg", "porsche.gif"});
}

// Export choices of a test's own, in place of the settings page.
struct GivenChoices : ExportChoices {
    bool scaleMode = false;
    std::string scaleEntry;
    bool keepProportions = false;
    std::string destination;
    bool ScaleMode() const override { return scaleMode; }
    std::string ScaleEntry() const override { return scaleEntry; }
    bool KeepProportions() const override { return keepProportions; }
    std::string DestinationFolder() const override { return destination; }
    std::string MeasurementName() const override { return "Pixels"; }
};

const QStringList kThreeThumbnails = {"thumbnail_beach.bmp", "thumbnail_hopper.bmp", "thumbnail_porsche.bmp"};

} // namespace

class TestExport : public QObject {
    Q_OBJECT
private slots:
    void eachYieldShowsThePictureItsThumbnailAndTheProgress();
    void finishedStateAfterOnePicture();
    void eachEntryYieldsOnceBeforeItsFileIsWritten_data();
    void eachEntryYieldsOnceBeforeItsFileIsWritten();
    void thumbnailHasTheExactSizeAndTheWholePicture_data();
    void thumbnailHasTheExactSizeAndTheWholePicture();
    void driveRootAsDestination();
    void sameNameWithAnotherExtensionReplacesTheEarlierThumbnail();
    void shortNameNeverReplacesAnotherThumbnail();
    void unreadablePictureWritesNoFileAndIsReported_data();
    void unreadablePictureWritesNoFileAndIsReported();
    void unwritableDestinationIsReported_data();
    void unwritableDestinationIsReported();
    void failuresAreListedInEntryOrder();
    void sizeWithoutPixelsWritesNoFileAndIsReported_data();
    void sizeWithoutPixelsWritesNoFileAndIsReported();
    void fullDiskIsNamedForEveryThumbnail();
    void readOnlyThumbnailIsNamedAsTheProgramWritesIt();
    void linkInTheDestinationIsReplacedNotFollowed();
    void everyPictureGetsAtLeastOnePixel_data();
    void everyPictureGetsAtLeastOnePixel();
    void canvasAboveTheLimitIsRefused();
    void severalWorkersKeepTheOrder_data();
    void severalWorkersKeepTheOrder();
    void largePicturesAheadKeepToTheBound_data();
    void largePicturesAheadKeepToTheBound();
    void endingWithPicturesInFlight_data();
    void endingWithPicturesInFlight();
    void aFailingReaderCostsOnePicture();
    void aPictureRemovedAfterItWasLoadedStillGetsItsThumbnail_data();
    void aPictureRemovedAfterItWasLoadedStillGetsItsThumbnail();
    void longListOfFailuresStaysReadable();
    void abortAtAYield_data();
    void abortAtAYield();
    void closeBoxEndsTheProgram_data();
    void closeBoxEndsTheProgram();
    void whileAPictureTakesLongTheWindowPaintsAndTheUserWaits_data();
    void whileAPictureTakesLongTheWindowPaintsAndTheUserWaits();
    void closeBoxAtAnyMomentEndsTheRunAtTheNextYield_data();
    void closeBoxAtAnyMomentEndsTheRunAtTheNextYield();
    void helpKeyDuringAndAfterTheRun();
    void thanxOpensTheCreditsAndHidesTheOtherWindows();
    void runFollowsTheChoicesItIsGiven_data();
    void runFollowsTheChoicesItIsGiven();
};

void TestExport::eachYieldShowsThePictureItsThumbnailAndTheProgress() {
    ProgramFixture fx;
    frmMain& main = startProgram();
    threePictures(main, fx);
    chooseScale(main, "50%");
    chooseDestination(main, fx, "Thumbs");
    YieldProbe probe(fx, "Thumbs");
    pressNext(main);

    QVERIFY(!fx.ended());
    QVERIFY(!main.IsVisible());
    QCOMPARE(progressLines(probe.seen), QStringList({"1 of 3 (33 %)", "2 of 3 (66 %)", "3 of 3 (100 %)"}));
    const QStringList pictures = {"beach.bmp", "hopper.jpg", "porsche.gif"};
    // 1910, 3820 and 5730 twips of the 5730-twip bar, at 15 twips a pixel.
    const int barPixels[] = {127, 255, 382};
    frmExport& w = Instance<frmExport>();
    for (int k = 0; k < 3; ++k) {
        const YieldSeen& y = probe.seen[k];
        QCOMPARE(y.windowCaption, QString("Creating Thumbnails..."));
        QCOMPARE(y.frameCaption, QString("Exporting To C:\\Thumbs as..."));
        QCOMPARE(y.pictureCaption, pictures[k]);
        QCOMPARE(y.thumbnailCaption, kThreeThumbnails[k]);
        QCOMPARE(y.barPixels, barPixels[k]);
        // Centred across the bar, having sized itself to its text.
        QVERIFY(y.lineWidth > 0);
        QCOMPARE(y.lineLeft + y.lineWidth / 2, w.picBar.ScaleWidth() / 2);
        // The yield of an entry comes before its file is written.
        QCOMPARE(y.thumbnailsOnDisk, kThreeThumbnails.mid(0, k));
    }
    QCOMPARE(w.picBar.ScaleWidth(), 5730.0);

    QCOMPARE(filesIn(fx, "Thumbs"), kThreeThumbnails);
    QCOMPARE(thumbnailAt(fx, "Thumbs/thumbnail_beach.bmp").size(), QSize(320, 240));
    QCOMPARE(thumbnailAt(fx, "Thumbs/thumbnail_hopper.bmp").size(), QSize(64, 64));
    QCOMPARE(thumbnailAt(fx, "Thumbs/thumbnail_porsche.bmp").size(), QSize(160, 100));
    QCOMPARE(bmpBitsPerPixel(fx.hostPath("Thumbs/thumbnail_hopper.bmp")), 24);
    // The canvas keeps showing the last thumbnail, the captions the last picture.
    QVERIFY(w.picThumbnail.Visible());
    QCOMPARE(w.picThumbnail.ScaleWidth(), 160.0);
    QCOMPARE(w.picThumbnail.ScaleHeight(), 100.0);
    QCOMPARE(w.fraThumbnail.Caption(), std::string("porsche.gif"));
    QCOMPARE(w.Label1.Caption(), std::string("thumbnail_porsche.bmp"));
    QVERIFY(messagesOtherThanWelcome(fx).empty());
}

void TestExport::finishedStateAfterOnePicture() {
    ProgramFixture fx;
    frmMain& main = startProgram();
    QVERIFY(writePicture(fx, "Photos/beach.jpg", cornerPicture(640, 480)));
    selectPictures(main, fx, "Photos", {"beach.jpg"});
    chooseScale(main, "50%");
    chooseDestination(main, fx, "Thumbs");
    YieldProbe probe(fx, "Thumbs");
    pressNext(main);

    QCOMPARE(progressLines(probe.seen), QStringList({"1 of 1 (100 %)"}));
    QCOMPARE(probe.seen[0].barPixels, 382); // full at once
    frmExport& w = Instance<frmExport>();
    QVERIFY(w.IsVisible());
    QCOMPARE(w.Caption(), std::string("Thumbnails exported..."));
    QCOMPARE(w.fraProgress.Caption(), std::string());
    QCOMPARE(w.lblBar.Caption(), std::string("Procedure Completed"));
    QCOMPARE(w.lblBar.ForeColor(), RGB(0, 128, 0));
    QCOMPARE(Testing::Widget(w.lblBar)->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    // Not centred again: it starts where the last progress line started and grows to the right.
    QCOMPARE(w.lblBar.Left(), probe.seen[0].lineLeft);
    QVERIFY(w.lblBar.Width() > probe.seen[0].lineWidth);
    QCOMPARE(blackBarPixels(w.picBar), 0);
    QCOMPARE(w.cmdAbort.Caption(), std::string("Thanx !"));
    QCOMPARE(Testing::Widget(w.cmdAbort)->accessibleName(), QString("Thanx !"));
    QCOMPARE(Testing::Widget(w.picBar)->accessibleName(), QString("Progress"));
    QCOMPARE(Testing::Widget(w.picThumbnail)->accessibleName(), QString("Thumbnail"));
    QVERIFY(messagesOtherThanWelcome(fx).empty());
    QCOMPARE(filesIn(fx, "Thumbs"), QStringList({"thumbnail_beach.bmp"}));
}

void TestExport::eachEntryYieldsOnceBeforeItsFileIsWritten_data() {
    // The pictures of C:\Photos in the run's order; one named "bad..." is an empty file, which cannot be read.
    QTest::addColumn<QStringList>("pictures");
    QTest::newRow("three pictures of three kinds") << QStringList{"beach.bmp", "hopper.jpg", "porsche.gif"};
    QTest::newRow("an unreadable picture between two")
        << QStringList{"first.bmp", "bad.jpg", "hopper.jpg", "porsche.gif"};
    QTest::newRow("unreadable first and last") << QStringList{"bad1.jpg", "beach.bmp", "bad2.gif"};
}

// The run yields once for each entry, whatever becomes of the picture, and never again for it: at the yield of
// entry k the progress reads "k of n", and the disk holds the thumbnails of the entries before it, not its own.
void TestExport::eachEntryYieldsOnceBeforeItsFileIsWritten() {
    QFETCH(QStringList, pictures);
    ProgramFixture fx;
    frmMain& main = startProgram();
    QStringList made; // the thumbnails of the entries before each yield
    std::vector<QStringList> expected;
    for (const QString& name : pictures) {
        made.sort();
        expected.push_back(made);
        const QString path = "Photos/" + name;
        if (name.startsWith("bad")) {
            QDir().mkpath(fx.hostPath("Photos"));
            QFile empty(fx.hostPath(path));
            QVERIFY(empty.open(QIODevice::WriteOnly));
        } else if (name == "hopper.jpg" || name == "porsche.gif") {
            QVERIFY(fx.copyFixture((name == "hopper.jpg" ? "images/jpg/" : "images/gif/") + name, path));
        } else {
            QVERIFY(writePicture(fx, path, cornerPicture(64, 48)));
        }
        if (!name.startsWith("bad"))
            made << "thumbnail_" + QFileInfo(name).completeBaseName() + ".bmp";
    }
    made.sort();
    selectPictures(main, fx, "Photos", pictures);
    chooseScale(main, "50%");
    chooseDestination(main, fx, "Thumbs");

    struct Yield {
        QString progress;
        QStringList onDisk;
    };
    std::vector<Yield> yields;
    Testing::SetYieldHook([&] {
        frmExport* w = loadedExportWindow();
        // The thumbnails asked for so far, written as they are before anything done at this yield is handled.
        FinishSavingPictures();
        yields.push_back(Yield{w ? QString::fromStdString(w->lblBar.Caption()) : QString(), filesIn(fx, "Thumbs")});
    });
    pressNext(main);
    Testing::SetYieldHook(nullptr);

    QVERIFY(!fx.ended());
    const int n = int(pictures.size());
    QCOMPARE(int(yields.size()), n);
    for (int k = 0; k < n; ++k) {
        QVERIFY2(yields[size_t(k)].progress.startsWith(QString("%1 of %2 (").arg(k + 1).arg(n)),
                 qPrintable(yields[size_t(k)].progress));
        QCOMPARE(yields[size_t(k)].onDisk, expected[size_t(k)]);
    }
    QCOMPARE(filesIn(fx, "Thumbs"), made);
}

void TestExport::thumbnailHasTheExactSizeAndTheWholePicture_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QString>("scale"); // empty: a size given by hand
    QTest::addColumn<QSize>("manualTwips");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QSize>("thumbnail");
    QTest::addColumn<int>("tolerance");

    QTest::newRow("50% of a 640 x 480 BMP")
        << "p.bmp" << QSize(640, 480) << "50%" << QSize() << false << QSize(320, 240) << 0;
    QTest::newRow("50% of a 640 x 480 JPEG")
        << "p.jpg" << QSize(640, 480) << "50%" << QSize() << false << QSize(320, 240) << 40;
    QTest::newRow("10% of 640 x 480") << "p.bmp" << QSize(640, 480) << "10%" << QSize() << false << QSize(64, 48) << 0;
    QTest::newRow("70% of 90 x 90") << "p.bmp" << QSize(90, 90) << "70%" << QSize() << false << QSize(62, 62) << 0;
    QTest::newRow("80% of 90 x 90") << "p.bmp" << QSize(90, 90) << "80%" << QSize() << false << QSize(72, 72) << 0;
    QTest::newRow("keep 800 x 600 into 200 x 200")
        << "p.bmp" << QSize(800, 600) << "" << QSize(3000, 3000) << true << QSize(200, 150) << 0;
    QTest::newRow("keep 600 x 800 into 200 x 200")
        << "p.bmp" << QSize(600, 800) << "" << QSize(3000, 3000) << true << QSize(150, 200) << 0;
    QTest::newRow("keep 640 x 480 into 320 x 240")
        << "p.bmp" << QSize(640, 480) << "" << QSize(4800, 3600) << true << QSize(320, 240) << 0;
    QTest::newRow("keep 100 x 194 into 50 x 97")
        << "p.bmp" << QSize(100, 194) << "" << QSize(750, 1455) << true << QSize(49, 97) << 0;
    // 49.6 pixels: the canvas takes 50, and the other side follows the 50 (25), not the 49.6 (24.8, so 24).
    QTest::newRow("keep 200 x 100 into 49.6 pixels wide")
        << "p.bmp" << QSize(200, 100) << "" << QSize(744, 3000) << true << QSize(50, 25) << 0;
    QTest::newRow("keep 100 x 200 into 49.6 pixels high")
        << "p.bmp" << QSize(100, 200) << "" << QSize(3000, 744) << true << QSize(25, 50) << 0;
    // 66.67 x 33.33 pixels: the canvas takes whole pixels, the nearest ones.
    QTest::newRow("1000 x 500 twips, proportions not kept")
        << "p.bmp" << QSize(640, 480) << "" << QSize(1000, 500) << false << QSize(67, 33) << 0;
    QTest::newRow("enlarged 40 x 30 to 200 x 200")
        << "p.bmp" << QSize(40, 30) << "" << QSize(3000, 3000) << false << QSize(200, 200) << 0;
}

void TestExport::thumbnailHasTheExactSizeAndTheWholePicture() {
    QFETCH(QString, file);
    QFETCH(QSize, picture);
    QFETCH(QString, scale);
    QFETCH(QSize, manualTwips);
    QFETCH(bool, keep);
    QFETCH(QSize, thumbnail);
    QFETCH(int, tolerance);

    ProgramFixture fx;
    frmMain& main = startProgram();
    QVERIFY(writePicture(fx, "Photos/" + file, cornerPicture(picture.width(), picture.height())));
    selectPictures(main, fx, "Photos", {file});
    if (scale.isEmpty())
        chooseManualSize(main, manualTwips.width(), manualTwips.height(), keep);
    else
        chooseScale(main, scale);
    chooseDestination(main, fx, "Thumbs");
    runExport(main);

    QCOMPARE(Instance<frmExport>().lblBar.Caption(), std::string("Procedure Completed"));
    const QImage t = thumbnailAt(fx, "Thumbs/thumbnail_p.bmp");
    QCOMPARE(t.size(), thumbnail);
    // The corners of the picture are the corners of the thumbnail: nothing cut off, no border added.
    const QPoint corners[4] = {{0, 0}, {t.width() - 1, 0}, {0, t.height() - 1}, {t.width() - 1, t.height() - 1}};
    for (int k = 0; k < 4; ++k)
        QVERIFY2(near(t.pixelColor(corners[k]), kCornerColours[k], tolerance),
                 qPrintable(QString("corner %1 is %2").arg(k).arg(t.pixelColor(corners[k]).name())));
    QVERIFY(near(t.pixelColor(t.width() / 2, t.height() / 2), kMiddle, tolerance));
}

void TestExport::driveRootAsDestination() {
    ProgramFixture fx;
    frmMain& main = startProgram();
    QVERIFY(writePicture(fx, "Photos/beach.bmp", cornerPicture(640, 480)));
    selectPictures(main, fx, "Photos", {"beach.bmp"});
    chooseScale(main, "50%");
    chooseDestination(main, fx, "");
    YieldProbe probe(fx, "");
    pressNext(main);

    QCOMPARE(probe.seen.size(), size_t(1));
    QCOMPARE(probe.seen[0].frameCaption, QString("Exporting To C:\\ as..."));
    QCOMPARE(thumbnailAt(fx, "thumbnail_beach.bmp").size(), QSize(320, 240));
    QCOMPARE(Instance<frmExport>().lblBar.Caption(), std::string("Procedure Completed"));
}

void TestExport::sameNameWithAnotherExtensionReplacesTheEarlierThumbnail() {
    ProgramFixture fx;
    frmMain& main = startProgram();
    QVERIFY(writePicture(fx, "Photos/beach.bmp", plainPicture(100, 80, Qt::red)));
    QVERIFY(writePicture(fx, "Photos/beach.jpg", plainPicture(60, 40, Qt::blue)));
    // A thumbnail from an earlier run is replaced without a question.
    QVERIFY(writePicture(fx, "Thumbs/thumbnail_beach.bmp", plainPicture(10, 10, Qt::green)));
    selectPictures(main, fx, "Photos", {"beach.bmp", "beach.jpg"});
    chooseScale(main, "50%");
    chooseDestination(main, fx, "Thumbs");
    pressNext(main);

    QCOMPARE(filesIn(fx, "Thumbs"), QStringList({"thumbnail_beach.bmp"}));
    const QImage t = thumbnailAt(fx, "Thumbs/thumbnail_beach.bmp");
    QCOMPARE(t.size(), QSize(30, 20));
    QVERIFY(near(t.pixelColor(15, 10), Qt::blue, 40));
    QVERIFY(messagesOtherThanWelcome(fx).empty());
    QCOMPARE(Instance<frmExport>().lblBar.Caption(), std::string("Procedure Completed"));
}

void TestExport::shortNameNeverReplacesAnotherThumbnail() {
    ProgramFixture fx;
    frmMain& main = startProgram();
    QVERIFY(writePicture(fx, "Photos/a.bmp", plainPicture(40, 40, Qt::red)));
    QVERIFY(writePicture(fx, "Photos/ab", plainPicture(40, 40, Qt::blue), "BMP"));
    selectPictures(main, fx, "Photos", {"a.bmp", "ab"});
    chooseScale(main, "50%");
    chooseDestination(main, fx, "Thumbs");
    pressNext(main);

    const QImage a = thumbnailAt(fx, "Thumbs/thumbnail_a.bmp");
    QCOMPARE(a.size(), QSize(20, 20));
    QVERIFY(near(a.pixelColor(10, 10), Qt::red, 0));
    // The short name gets a file of its own, or none; never the earlier picture's.
    const QStringList files = filesIn(fx, "Thumbs");
    QVERIFY2(files == QStringList({"thumbnail_a.bmp", "thumbnail_ab"}) || files == QStringList({"thumbnail_a.bmp"}),
             qPrintable(files.join(", ")));
    if (files.size() == 2)
        QVERIFY(near(thumbnailAt(fx, "Thumbs/thumbnail_ab").pixelColor(10, 10), Qt::blue, 0));
    else
        QCOMPARE(Instance<frmExport>().lblBar.Caption(), std::string("Completed with errors"));
}

void TestExport::unreadablePictureWritesNoFileAndIsReported_data() {
    // A file of tests/data, or a bare name: an empty file of that name.
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("position"); // of the unreadable picture among three

    // No picture at all; a header with no usable size.
    for (const char* fixture : {"empty.jpg", "images/bad/badbitcount.bmp"}) {
        const QString name = QFileInfo(fixture).fileName();
        QTest::addRow("%s first", qPrintable(name)) << fixture << 0;
        QTest::addRow("%s between good ones", qPrintable(name)) << fixture << 1;
        QTest::addRow("%s last", qPrintable(name)) << fixture << 2;
    }
}

void TestExport::unreadablePictureWritesNoFileAndIsReported() {
    QFETCH(QString, fixture);
    QFETCH(int, position);

    ProgramFixture fx;
    frmMain& main = startProgram();
    const QString badName = "bad." + QFileInfo(fixture).suffix();
    const QString badThumbnail = "thumbnail_bad.bmp";
    if (!fixture.contains('/')) {
        QDir().mkpath(fx.hostPath("Photos"));
        QFile empty(fx.hostPath("Photos/" + badName));
        QVERIFY(empty.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(fx.copyFixture(fixture, "Photos/" + badName));
    }
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    QStringList names;
    for (int k = 0, good = 0; k < 3; ++k) {
        if (k == position) {
            names << badName;
            continue;
        }
        const QString name = QString("good%1.bmp").arg(good);
        QVERIFY(writePicture(fx, "Photos/" + name, plainPicture(80, 60, colours[good++])));
        names << name;
    }
    // What an earlier run left under the unreadable picture's thumbnail name stays as it was.
    QVERIFY(writePicture(fx, "Thumbs/" + badThumbnail, plainPicture(8, 8, Qt::magenta)));
    const QByteArray earlier = [&] {
        QFile f(fx.hostPath("Thumbs/" + badThumbnail));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    selectPictures(main, fx, "Photos", names);
    chooseScale(main, "50%");
    chooseDestination(main, fx, "Thumbs");
    YieldProbe probe(fx, "Thumbs");
    pressNext(main);

    QVERIFY(!fx.ended());
    // Shown and counted like any other entry.
    QCOMPARE(progressLines(probe.seen), QStringList({"1 of 3 (33 %)", "2 of 3 (66 %)", "3 of 3 (100 %)"}));
    QCOMPARE(probe.seen[position].pictureCaption, badName);
    QCOMPARE(probe.seen[position].thumbnailCaption, badThumbnail);
    QCOMPARE(filesIn(fx, "Thumbs"), QStringList({"thumbnail_bad.bmp", "thumbnail_good0.bmp", "thumbnail_good1.bmp"}));
    QFile kept(fx.hostPath("Thumbs/" + badThumbnail));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), earlier);
    // Each good picture's thumbnail is its own, also right after the unreadable one.
    for (int good = 0; good < 2; ++good) {
        const QImage t = thumbnailAt(fx, QString("Thumbs/thumbnail_good%1.bmp").arg(good));
        QCOMPARE(t.size(), QSize(40, 30));
        QVERIFY(near(t.pixelColor(20, 15), colours[good], 0));
    }

    frmExport& w = Instance<frmExport>();
    QCOMPARE(w.Caption(), std::string("Thumbnails exported with errors..."));
    QCOMPARE(w.lblBar.Caption(), std::string("Completed with errors"));
    QCOMPARE(w.lblBar.ForeColor(), RGB(255, 0, 0));
    QCOMPARE(w.cmdAbort.Caption(), std::string("Thanx !"));
    QCOMPARE(blackBarPixels(w.picBar), 0);
    // An unreadable last picture leaves no stale thumbnail on the canvas.
    QCOMPARE(w.picThumbnail.Visible(), position != 2);
    const auto boxes = messagesOtherThanWelcome(fx);
    QCOMPARE(boxes.size(), size_t(1));
    const QString report = QString::fromStdString(boxes[0].prompt);
    // A report of what went wrong, with the warning icon; its details would only repeat it.
    QCOMPARE(boxes[0].style, vbOKOnly + vbExclamation);
    QCOMPARE(boxes[0].details, std::string());
    QCOMPARE(boxes[0].title, std::string("QuavrelThumbnailer"));
    QVERIFY2(report.startsWith("1 of 3 thumbnails could not be made:\r\n"), qPrintable(report));
    QVERIFY2(report.contains(badName + " - the picture could not be read: "), qPrintable(report));
    QVERIFY(!report.contains("good"));
    QCOMPARE(Testing::Widget(w.lblBar)->toolTip(), QString(report).replace("\r\n", "\n"));
}

void TestExport::unwritableDestinationIsReported_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("reportStart");

    QTest::newRow("folder deleted before the run") << "deleted" << QStringList() << "No thumbnails exported..."
                                                   << "None of the 3 thumbnails could be made:";
    QTest::newRow("destination is a file") << "file" << QStringList() << "No thumbnails exported..."
                                           << "None of the 3 thumbnails could be made:";
    QTest::newRow("one thumbnail name taken by a folder")
        << "name taken" << QStringList({"thumbnail_beach.bmp", "thumbnail_porsche.bmp"})
        << "Thumbnails exported with errors..."
        << "1 of 3 thumbnails could not be made:";
}

void TestExport::unwritableDestinationIsReported() {
    QFETCH(QString, how);
    QFETCH(QStringList, made);
    QFETCH(QString, caption);
    QFETCH(QString, reportStart);

    ProgramFixture fx;
    frmMain& main = startProgram();
    threePictures(main, fx);
    chooseScale(main, "50%");
    chooseDestination(main, fx, "Thumbs");
    if (how == "deleted" || how == "file") {
        QVERIFY(QDir(fx.hostPath("Thumbs")).removeRecursively());
        if (how == "file") {
            QFile f(fx.hostPath("Thumbs"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a folder");
        }
    } else {
        QVERIFY(QDir().mkpath(fx.hostPath("Thumbs/thumbnail_hopper.bmp")));
    }
    const QStringList before = filesIn(fx, "");
    YieldProbe probe(fx, "Thumbs");
    pressNext(main);

    QVERIFY(!fx.ended());
    QCOMPARE(progressLines(probe.seen), QStringList({"1 of 3 (33 %)", "2 of 3 (66 %)", "3 of 3 (100 %)"}));
    QCOMPARE(filesIn(fx, "Thumbs"), made);
    QCOMPARE(filesIn(fx, ""), before); // nothing landed beside the destination either

    frmExport& w = Instance<frmExport>();
    QCOMPARE(QString::fromStdString(w.Caption()), caption);
    QCOMPARE(w.lblBar.Caption(), std::string("Completed with errors"));
    QCOMPARE(w.lblBar.ForeColor(), RGB(255, 0, 0));
    const auto boxes = messagesOtherThanWelcome(fx);
    QCOMPARE(boxes.size(), size_t(1));
    const QString report = QString::fromStdString(boxes[0].prompt);
    QVERIFY2(report.startsWith(reportStart), qPrintable(report));
    const QStringList pictures = {"beach.bmp", "hopper.jpg", "porsche.gif"};
    for (int k = 0; k < 3; ++k) {
        const QString line = pictures[k] + " - " + kThreeThumbnails[k] + " could not be saved in C:\\Thumbs: ";
        QCOMPARE(report.contains(line), !made.contains(kThreeThumbnails[k]));
    }
    // Folders are named the way the program writes them, never by the host's own path.
    QVERIFY2(!report.contains(fx.driveC()), qPrintable(report));
}

// Saves that fail are listed where their pictures stand among the others that failed, the last picture's too.
void TestExport::failuresAreListedInEntryOrder() {
    ProgramFixture fx;
    frmMain& main = startProgram();
    const QStringList names = {"a.bmp", "b.jpg", "c.bmp", "d.bmp", "e.bmp"};
    for (const QString& name : QStringList{"a.bmp", "c.bmp", "d.bmp", "e.bmp"})
        QVERIFY(writePicture(fx, "Photos/" + name, plainPicture(40, 30, Qt::red)));
    QFile unreadable(fx.hostPath("Photos/b.jpg"));
    QVERIFY(unreadable.open(QIODevice::WriteOnly));
    unreadable.close();
    selectPictures(main, fx, "Photos", names);
    chooseScale(main, "50%");
    chooseDestination(main, fx, "Thumbs");
    for (const char* taken : {"thumbnail_a.bmp", "thumbnail_c.bmp", "thumbnail_e.bmp"})
        QVERIFY(QDir().mkpath(fx.hostPath(QString("Thumbs/") + taken)));
    pressNext(main);

    QVERIFY(!fx.ended());
    QCOMPARE(filesIn(fx, "Thumbs"), QStringList({"thumbnail_d.bmp"}));
    const auto boxes = messagesOtherThanWelcome(fx);
    QCOMPARE(boxes.size(), size_t(1));
    const QString report = QString::fromStdString(boxes[0].prompt);
    QVERIFY2(report.startsWith("4 of 5 thumbnails could not be made:\r\n\r\n"), qPrintable(report));
    const QStringList lines = report.split("\r\n", Qt::SkipEmptyParts).mid(1);
    // All of them are in the text; no details repeat it.
    QCOMPARE(boxes[0].details, std::string());
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[0].startsWith("a.bmp - thumbnail_a.bmp could not be saved in C:\\Thumbs: "), qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith("b.jpg - the picture could not be read: "), qPrintable(lines[1]));
    QVERIFY2(lines[2].startsWith("c.bmp - thumbnail_c.bmp could not be saved in C:\\Thumbs: "), qPrintable(lines[2]));
    QVERIFY2(lines[3].startsWith("e.bmp - thumbnail_e.bmp could not be saved in C:\\Thumbs: "), qPrintable(lines[3]));
}

void TestExport::sizeWithoutPixelsWritesNoFileAndIsReported_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QSize>("manualTwips");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QString>("reason");

    QTest::newRow("negative width") << QSize(80, 60) << "" << QSize(-1500, 1500) << false
                                    << "the width given for the thumbnails is below zero.";
    QTest::newRow("negative height") << QSize(80, 60) << "" << QSize(1500, -1500) << false
                                     << "the height given for the thumbnails is below zero.";
    QTest::newRow("negative width, proportions kept")
        << QSize(80, 60) << "" << QSize(-1500, 1500) << true << "the width given for the thumbnails is below zero.";
    QTest::newRow("height 0, proportions kept")
        << QSize(80, 60) << "" << QSize(1500, 0) << true
        << "the height given for the thumbnails is 0, so the picture's proportions cannot be kept.";
    QTest::newRow("width typed as 0") << QSize(80, 60) << "" << QSize(0, 1500) << false
                                      << "the width given for the thumbnails is 0.";
    QTest::newRow("height typed as 0") << QSize(80, 60) << "" << QSize(1500, 0) << false
                                       << "the height given for the thumbnails is 0.";
    QTest::newRow("width typed as 0, proportions kept")
        << QSize(80, 60) << "" << QSize(0, 1500) << true << "the width given for the thumbnails is 0.";
}

void TestExport::sizeWithoutPixelsWritesNoFileAndIsReported() {
    QFETCH(QSize, picture);
    QFETCH(QString, scale);
    QFETCH(QSize, manualTwips);
    QFETCH(bool, keep);
    QFETCH(QString, reason);

    ProgramFixture fx;
    frmMain& main = startProgram();
    QVERIFY(writePicture(fx, "Photos/p.bmp", cornerPicture(picture.width(), picture.height())));
    selectPictures(main, fx, "Photos", {"p.bmp"});
    if (scale.isEmpty())
        chooseManualSize(main, manualTwips.width(), manualTwips.height(), keep);
    else
        chooseScale(main, scale);
    chooseDestination(main, fx, "Thumbs");
    runExport(main);

    QVERIFY(!fx.ended());
    QCOMPARE(filesIn(fx, "Thumbs"), QStringList());
    frmExport& w = Instance<frmExport>();
    QCOMPARE(w.Caption(), std::string("No thumbnails exported..."));
    QCOMPARE(w.lblBar.Caption(), std::string("Completed with errors"));
    QVERIFY(!w.picThumbnail.Visible());
    const auto boxes = messagesOtherThanWelcome(fx);
    QCOMPARE(boxes.size(), size_t(1));
    QCOMPARE(QString::fromStdString(boxes[0].prompt), "The thumbnail could not be made:\r\n\r\np.bmp - " + reason);
}

// A destination on a small disk of its own (a tmpfs; needs root, skipped elsewhere) that fills during the run:
// every thumbnail that does not fit says so, whichever write found the disk full.
void TestExport::fullDiskIsNamedForEveryThumbnail() {
    ProgramFixture fx;
    frmMain& main = startProgram();
    threePictures(main, fx);
    chooseScale(main, "80%");
    chooseDestination(main, fx, "Thumbs");
    const QByteArray where = QFile::encodeName(fx.hostPath("Thumbs"));
    if (::mount("tmpfs", where.constData(), "tmpfs", 0, "size=300k") != 0)
        QSKIP("A small disk of its own needs root and tmpfs; the picture engine's tests imitate a full disk.");
    struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount(at.constData()); }
    } unmount{where};
    // A timer at each yield is an event that may run a handler, so every save asked for before it is written
    // first: the thumbnails are then written one after another, and which of them finds the disk full follows
    // from their sizes alone, not from how two writes at once interleave on a busy machine.
    YieldProbe probe(fx, "Thumbs");
    runExport(main);

    // 80 % of 640 x 480 takes 590 kB; the other two fit.
    QCOMPARE(filesIn(fx, "Thumbs"), QStringList({"thumbnail_hopper.bmp", "thumbnail_porsche.bmp"}));
    const auto boxes = messagesOtherThanWelcome(fx);
    QCOMPARE(boxes.size(), size_t(1));
    const QString report = QString::fromStdString(boxes[0].prompt);
    QVERIFY2(report.contains("beach.bmp - thumbnail_beach.bmp could not be saved in C:\\Thumbs: the disk is full."),
             qPrintable(report));
    QVERIFY2(!report.contains("Unknown error"), qPrintable(report));
}

void TestExport::readOnlyThumbnailIsNamedAsTheProgramWritesIt() {
    ProgramFixture fx;
    frmMain& main = startProgram();
    threePictures(main, fx);
    chooseScale(main, "50%");
    chooseDestination(main, fx, "Thumbs");
    QVERIFY(writePicture(fx, "Thumbs/thumbnail_hopper.bmp", plainPicture(8, 8, Qt::magenta)));
    QVERIFY(QFile::setPermissions(fx.hostPath("Thumbs/thumbnail_hopper.bmp"), QFile::ReadOwner | QFile::ReadOther));
    runExport(main);

    const auto boxes = messagesOtherThanWelcome(fx);
    QCOMPARE(boxes.size(), size_t(1));
    const QString report = QString::fromStdString(boxes[0].prompt);
    QVERIFY2(report.contains("hopper.jpg - thumbnail_hopper.bmp could not be saved in C:\\Thumbs: the file "
                             "C:\\Thumbs\\thumbnail_hopper.bmp is read-only."),
             qPrintable(report));
    QVERIFY2(!report.contains(fx.driveC()) && !report.contains('/'), qPrintable(report));
    QCOMPARE(thumbnailAt(fx, "Thumbs/thumbnail_hopper.bmp").size(), QSize(8, 8));
}

// A link named as a thumbnail, pointing out of the destination: the thumbnail takes the link's place, and the
// file it pointed to is untouched.
void TestExport::linkInTheDestinationIsReplacedNotFollowed() {
    ProgramFixture fx;
    frmMain& main = startProgram();
    threePictures(main, fx);
    chooseScale(main, "50%");
    chooseDestination(main, fx, "Thumbs");
    QVERIFY(writePicture(fx, "Elsewhere/precious.bmp", plainPicture(8, 8, Qt::magenta)));
    QFile precious(fx.hostPath("Elsewhere/precious.bmp"));
    QVERIFY(precious.open(QIODevice::ReadOnly));
    const QByteArray before = precious.readAll();
    precious.close();
    QVERIFY(QFile::link(fx.hostPath("Elsewhere/precious.bmp"), fx.hostPath("Thumbs/thumbnail_beach.bmp")));
    QVERIFY(QFile::link(fx.hostPath("Elsewhere/none.bmp"), fx.hostPath("Thumbs/thumbnail_porsche.bmp")));
    runExport(main);

    QCOMPARE(Instance<frmExport>().lblBar.Caption(), std::string("Procedure Completed"));
    QCOMPARE(filesIn(fx, "Thumbs"), kThreeThumbnails);
    QVERIFY(!QFileInfo(fx.hostPath("Thumbs/thumbnail_beach.bmp")).isSymLink());
    QCOMPARE(thumbnailAt(fx, "Thumbs/thumbnail_beach.bmp").size(), QSize(320, 240));
    QCOMPARE(filesIn(fx, "Elsewhere"), QStringList({"precious.bmp"}));
    QVERIFY(precious.open(QIODevice::ReadOnly));
    QCOMPARE(precious.readAll(), before);
}

void TestExport::everyPictureGetsAtLeastOnePixel_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QSize>("manualTwips");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QSize>("thumbnail");

    QTest::newRow("10% of 1 x 1") << QSize(1, 1) << "10%" << QSize() << false << QSize(1, 1);
    QTest::newRow("10% of 2 x 1") << QSize(2, 1) << "10%" << QSize() << false << QSize(1, 1);
    QTest::newRow("10% of 6 x 6") << QSize(6, 6) << "10%" << QSize() << false << QSize(1, 1);
    QTest::newRow("10% of 4 x 4") << QSize(4, 4) << "10%" << QSize() << false << QSize(1, 1);
    QTest::newRow("10% of 5 x 40") << QSize(5, 40) << "10%" << QSize() << false << QSize(1, 4);
    QTest::newRow("a third of a pixel high") << QSize(80, 60) << "" << QSize(1500, 5) << false << QSize(100, 1);
    QTest::newRow("derived height below a pixel") << QSize(1000, 2) << "" << QSize(3000, 3000) << true << QSize(200, 1);
    QTest::newRow("derived width below a pixel") << QSize(2, 1000) << "" << QSize(3000, 3000) << true << QSize(1, 200);
}

// A positive size never rounds away to nothing: the thumbnail has at least one pixel a side, and shows the picture.
void TestExport::everyPictureGetsAtLeastOnePixel() {
    QFETCH(QSize, picture);
    QFETCH(QString, scale);
    QFETCH(QSize, manualTwips);
    QFETCH(bool, keep);
    QFETCH(QSize, thumbnail);

    ProgramFixture fx;
    frmMain& main = startProgram();
    QVERIFY(writePicture(fx, "Photos/p.bmp", plainPicture(picture.width(), picture.height(), Qt::blue)));
    selectPictures(main, fx, "Photos", {"p.bmp"});
    if (scale.isEmpty())
        chooseManualSize(main, manualTwips.width(), manualTwips.height(), keep);
    else
        chooseScale(main, scale);
    chooseDestination(main, fx, "Thumbs");
    runExport(main);

    QCOMPARE(Instance<frmExport>().lblBar.Caption(), std::string("Procedure Completed"));
    QVERIFY(messagesOtherThanWelcome(fx).empty());
    const QImage t = thumbnailAt(fx, "Thumbs/thumbnail_p.bmp");
    QCOMPARE(t.size(), thumbnail);
    QVERIFY(near(t.pixelColor(0, 0), Qt::blue, 0));
}

// A size typed by hand far above what a picture may have: refused with the size, before the canvas exists.
void TestExport::canvasAboveTheLimitIsRefused() {
    ProgramFixture fx;
    frmMain& main = startProgram();
    QVERIFY(writePicture(fx, "Photos/p.bmp", plainPicture(100, 100, Qt::blue)));
    selectPictures(main, fx, "Photos", {"p.bmp"});
    // 30000 x 30000 pixels at 15 twips a pixel.
    chooseManualSize(main, 450000, 450000, false);
    chooseDestination(main, fx, "Thumbs");
    runExport(main);

    QCOMPARE(filesIn(fx, "Thumbs"), QStringList());
    frmExport& w = Instance<frmExport>();
    QCOMPARE(w.Caption(), std::string("No thumbnails exported..."));
    const auto boxes = messagesOtherThanWelcome(fx);
    QCOMPARE(boxes.size(), size_t(1));
    const QString report = QString::fromStdString(boxes[0].prompt);
    QVERIFY2(report.contains("p.bmp - the thumbnail is too large to make (it would be 30000 x 30000 pixels"),
             qPrintable(report));
}

// Twelve pictures, some of them slow to read, so that later ones are ready before earlier ones.
QStringList manyPictures(frmMain& main, const ProgramFixture& fx, std::vector<QColor>* colours) {
    QStringList names;
    for (int k = 0; k < 12; ++k) {
        const QString name =
            QString("p%1%2.%3").arg(k, 2, 10, QChar('0')).arg(k % 4 == 1 ? "_slow" : "").arg(k % 2 ? "jpg" : "bmp");
        const QColor colour = QColor::fromHsv(k * 30, 255, 200);
        colours->push_back(colour);
        writePicture(fx, "Photos/" + name, plainPicture(60 + k, 40, colour));
        names << name;
    }
    selectPictures(main, fx, "Photos", names);
    return names;
}

QStringList thumbnailNames(const QStringList& names) {
    QStringList thumbnails;
    for (const QString& name : names)
        thumbnails << "thumbnail_" + QFileInfo(name).completeBaseName() + ".bmp";
    return thumbnails;
}

void TestExport::severalWorkersKeepTheOrder_data() {
    QTest::addColumn<int>("workers");
    QTest::newRow("one worker") << 1;
    QTest::newRow("two workers") << 2;
    QTest::newRow("five workers") << 5;
}

// However many workers read ahead, the window goes through the entries in the selected order and the files land
// in that order: at each entry's yield exactly the earlier entries' thumbnails exist.
void TestExport::severalWorkersKeepTheOrder() {
    QFETCH(int, workers);
    TestWorkers pool(workers);
    ProgramFixture fx;
    frmMain& main = startProgram();
    std::vector<QColor> colours;
    const QStringList names = manyPictures(main, fx, &colours);
    const QStringList thumbnails = thumbnailNames(names);
    chooseScale(main, "50%");
    chooseDestination(main, fx, "Thumbs");
    YieldProbe probe(fx, "Thumbs");
    pressNext(main);

    QVERIFY(!fx.ended());
    QCOMPARE(int(probe.seen.size()), 12);
    for (int k = 0; k < 12; ++k) {
        const YieldSeen& y = probe.seen[size_t(k)];
        QCOMPARE(y.progress, QString::fromStdString(ProgressText(k + 1, 12)));
        QCOMPARE(y.pictureCaption, names[k]);
        QCOMPARE(y.thumbnailsOnDisk, thumbnails.mid(0, k));
    }
    QCOMPARE(filesIn(fx, "Thumbs"), thumbnails);
    for (int k = 0; k < 12; ++k) {
        const QImage t = thumbnailAt(fx, "Thumbs/" + thumbnails[k]);
        QCOMPARE(t.size(), QSize((60 + k) / 2, 20));
        QVERIFY2(near(t.pixelColor(t.width() / 2, 10), colours[size_t(k)], 12), qPrintable(thumbnails[k]));
    }
    QCOMPARE(Instance<frmExport>().lblBar.Caption(), std::string("Procedure Completed"));
}

void TestExport::largePicturesAheadKeepToTheBound_data() {
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<int>("mostAhead"); // as many as fit within a bound of 64 MB, but one for each of four workers
    // 2000 x 1500 at the canvas, 9 000 000 bytes each: 7 fit, where the four workers alone would take 8 and more.
    QTest::newRow("photos of 9 MB each") << QSize(4000, 3000) << "50%" << 10 << 7;
    // 4800 x 4720 at the canvas, more than the bound each: still each worker gets one (here all three at once).
    QTest::newRow("pictures larger than the bound") << QSize(6000, 5900) << "80%" << 3 << 3;
}

// The pictures made ready ahead never hold more pixels than the bound, unless they are no more than one for each
// worker (so that none waits for work), whatever the workers could read meanwhile; every picture still comes
// through the look-ahead, and the thumbnails are written whole and in order.
void TestExport::largePicturesAheadKeepToTheBound() {
    QFETCH(QSize, pictureSize);
    QFETCH(QString, scale);
    QFETCH(int, pictures);
    QFETCH(int, mostAhead);
    const int workers = 4;
    TestWorkers pool(workers);
    ProgramFixture fx;
    Testing::SetBytesHeldAheadAtMost(64LL << 20);
    frmMain& main = startProgram();
    QStringList names;
    for (int k = 1; k <= pictures; ++k) {
        const QString name = QString("large%1.jpg").arg(k, 2, 10, QChar('0'));
        QVERIFY(writePicture(fx, "Photos/" + name, plainPicture(pictureSize.width(), pictureSize.height(),
                                                               QColor::fromHsv(k * 30, 255, 200))));
        names << name;
    }
    selectPictures(main, fx, "Photos", names);
    chooseScale(main, scale);
    chooseDestination(main, fx, "Thumbs");
    const int percent = scale.chopped(1).toInt();
    const QSize canvas(pictureSize.width() * percent / 100, pictureSize.height() * percent / 100);
    const long long bytesEach = (canvas.width() * 3LL + 3) / 4 * 4 * canvas.height();

    std::vector<std::vector<std::string>> held;
    Testing::SetLookAheadHook([&](const std::vector<std::string>& paths) { held.push_back(paths); });
    YieldProbe probe(fx, "Thumbs");
    pressNext(main);

    QVERIFY(!fx.ended());
    QVERIFY(!held.empty());
    std::set<std::string> madeReady;
    size_t most = 0;
    for (const std::vector<std::string>& paths : held) {
        const long long bytes = bytesEach * (long long)paths.size();
        QVERIFY2(paths.size() <= size_t(workers) || bytes <= Testing::BytesHeldAheadAtMost(),
                 qPrintable(QString("%1 pictures ahead, %2 bytes").arg(paths.size()).arg(bytes)));
        most = std::max(most, paths.size());
        madeReady.insert(paths.begin(), paths.end());
    }
    QCOMPARE(int(most), mostAhead);
    QCOMPARE(int(madeReady.size()), pictures);

    const QStringList thumbnails = thumbnailNames(names);
    QCOMPARE(int(probe.seen.size()), pictures);
    for (int k = 0; k < pictures; ++k)
        QCOMPARE(probe.seen[size_t(k)].thumbnailsOnDisk, thumbnails.mid(0, k));
    QCOMPARE(filesIn(fx, "Thumbs"), thumbnails);
    for (const QString& thumbnail : thumbnails) {
        QImageReader reader(fx.hostPath("Thumbs/" + thumbnail));
        QCOMPARE(reader.size(), canvas);
        QCOMPARE(QFileInfo(reader.fileName()).size(), 54 + bytesEach);
    }
    QCOMPARE(Instance<frmExport>().lblBar.Caption(), std::string("Procedure Completed"));
}

void TestExport::endingWithPicturesInFlight_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("how"); // Abort (then Yes), the close box, or a signal that ends the session
    QTest::newRow("Abort at the first entry") << 1 << "Abort";
    QTest::newRow("Abort at the fourth entry") << 4 << "Abort";
    QTest::newRow("Abort at the eleventh entry") << 11 << "Abort";
    QTest::newRow("close box at the fifth entry") << 5 << "close box";
    QTest::newRow("SIGTERM at the sixth entry") << 6 << "SIGTERM";
    QTest::newRow("SIGHUP at the third entry") << 3 << "SIGHUP";
}

// The workers have later pictures ready or on their way when the program ends: the files on disk are those of
// the entries passed, each of them whole when the program ends, and none appears afterwards.
void TestExport::endingWithPicturesInFlight() {
    QFETCH(int, entry);
    QFETCH(QString, how);
    TestWorkers pool(4);
    ProgramFixture fx;
    frmMain& main = startProgram();
    std::vector<QColor> colours;
    const QStringList thumbnails = thumbnailNames(manyPictures(main, fx, &colours));
    chooseScale(main, "50%");
    chooseDestination(main, fx, "Thumbs");
    QStringList atTheEnd;
    std::vector<QImage> readAtTheEnd;
    fx.onEnd([&] {
        atTheEnd = filesIn(fx, "Thumbs");
        for (const QString& name : atTheEnd)
            readAtTheEnd.push_back(thumbnailAt(fx, "Thumbs/" + name));
    });
    YieldProbe probe(fx, "Thumbs");
    probe.atEntry = [&](int k, frmExport& w) {
        if (k != entry)
            return;
        if (how == "close box") {
            Testing::Widget(w)->close();
            return;
        }
        if (how.startsWith("SIG")) {
            // As a session that ends sends it: the run ends as by the close box, at the next yield.
            std::raise(how == "SIGTERM" ? SIGTERM : SIGHUP);
            return;
        }
        fx.answerNext({vbYes});
        QTest::mouseClick(Testing::Widget(w.cmdAbort), Qt::LeftButton);
    };
    int yields = 0;
    Testing::SetYieldHook([&] { ++yields; });
    pressNext(main);
    Testing::SetYieldHook(nullptr);

    QVERIFY(fx.ended());
    // A signal comes from outside: the program's thread takes it at the next turn of its events, a yield or two
    // after the one it came in; it then ends the run as the close box does. The probe may not see that last yield
    // (the window can be gone before its look), so the run's own yields tell where it ended.
    const int seen = int(probe.seen.size());
    if (how.startsWith("SIG")) {
        QVERIFY2(yields >= entry && yields <= entry + 2, qPrintable(QString::number(yields)));
        QVERIFY2(seen >= yields - 1 && seen <= yields, qPrintable(QString::number(seen)));
        entry = yields;
    } else {
        QCOMPARE(seen, entry);
    }
    QCOMPARE(yields, entry);
    QCOMPARE(atTheEnd, thumbnails.mid(0, entry - 1));
    for (int k = 0; k < entry - 1; ++k) {
        const QImage& t = readAtTheEnd[size_t(k)];
        QCOMPARE(t.size(), QSize((60 + k) / 2, 20));
        QVERIFY2(near(t.pixelColor(t.width() / 2, 10), colours[size_t(k)], 12), qPrintable(thumbnails[k]));
    }
    QCOMPARE(filesIn(fx, "Thumbs"), thumbnails.mid(0, entry - 1));
    QTest::qWait(800); // longer than a slow picture takes to read
    QCOMPARE(filesIn(fx, "Thumbs"), thumbnails.mid(0, entry - 1));
}

// A reader that crashes, one that hangs and one that takes memory without end each cost their own picture, with
// the reason in plain words; the run and the wizard go on.
void TestExport::aFailingReaderCostsOnePicture() {
    // The time limit ends the reader that hangs; the one that takes memory without end must reach the memory limit
    // well before it, also on a machine whose every core is busy with other work (1.5 seconds were not enough).
    TestWorkers pool(2, 6000);
    ProgramFixture fx;
    frmMain& main = startProgram();
    const QStringList names = {"a.bmp", "crash.jpg", "b.bmp", "hang.jpg", "hog.jpg", "c.bmp"};
    for (const QString& name : names) {
        if (name.endsWith(".bmp")) {
            QVERIFY(writePicture(fx, "Photos/" + name, plainPicture(80, 60, Qt::red)));
            continue;
        }
        QFile f(fx.hostPath("Photos/" + name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("QUAVREL-TEST " + QFileInfo(name).completeBaseName().toLatin1() + "\n");
    }
    selectPictures(main, fx, "Photos", names);
    chooseScale(main, "50%");
    chooseDestination(main, fx, "Thumbs");
    YieldProbe probe(fx, "Thumbs");
    pressNext(main);

    QVERIFY(!fx.ended());
    QCOMPARE(int(probe.seen.size()), 6);
    QCOMPARE(filesIn(fx, "Thumbs"), QStringList({"thumbnail_a.bmp", "thumbnail_b.bmp", "thumbnail_c.bmp"}));
    frmExport& w = Instance<frmExport>();
    QCOMPARE(w.Caption(), std::string("Thumbnails exported with errors..."));
    QCOMPARE(w.cmdAbort.Caption(), std::string("Thanx !"));
    const auto boxes = messagesOtherThanWelcome(fx);
    QCOMPARE(boxes.size(), size_t(1));
    const QString report = QString::fromStdString(boxes[0].prompt);
    QVERIFY2(report.startsWith("3 of 6 thumbnails could not be made:"), qPrintable(report));
    QVERIFY2(report.contains("crash.jpg - the picture could not be read: the picture made the reader fail."),
             qPrintable(report));
    QVERIFY2(report.contains("hang.jpg - the picture could not be read: reading it took too long."),
             qPrintable(report));
    QVERIFY2(report.contains("hog.jpg - the picture could not be read: reading it needed more memory"),
             qPrintable(report));
}

// The buffer holds the picture as it was loaded: a file removed at the picture's yield, after its loading and
// before its stretching, still gives its thumbnail, which shows that picture.
void TestExport::aPictureRemovedAfterItWasLoadedStillGetsItsThumbnail_data() {
    QTest::addColumn<int>("position"); // of the removed picture among three
    QTest::newRow("first") << 0;
    QTest::newRow("between") << 1;
    QTest::newRow("last") << 2;
}

void TestExport::aPictureRemovedAfterItWasLoadedStillGetsItsThumbnail() {
    QFETCH(int, position);

    ProgramFixture fx;
    frmMain& main = startProgram();
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    const QStringList names = {"a.bmp", "b.jpg", "c.bmp"};
    for (int k = 0; k < 3; ++k)
        QVERIFY(writePicture(fx, "Photos/" + names[k], plainPicture(80, 60, colours[k])));
    selectPictures(main, fx, "Photos", names);
    chooseScale(main, "50%");
    chooseDestination(main, fx, "Thumbs");
    YieldProbe probe(fx, "Thumbs");
    probe.atEntry = [&](int k, frmExport&) {
        if (k == position + 1)
            QVERIFY(QFile::remove(fx.hostPath("Photos/" + names[position])));
    };
    pressNext(main);

    QVERIFY(!fx.ended());
    QVERIFY(!QFile::exists(fx.hostPath("Photos/" + names[position])));
    QCOMPARE(filesIn(fx, "Thumbs"), QStringList({"thumbnail_a.bmp", "thumbnail_b.bmp", "thumbnail_c.bmp"}));
    const QImage t = thumbnailAt(fx, "Thumbs/thumbnail_" + QFileInfo(names[position]).completeBaseName() + ".bmp");
    QCOMPARE(t.size(), QSize(40, 30));
    QVERIFY(near(t.pixelColor(20, 15), colours[position], 40));
    QCOMPARE(Instance<frmExport>().lblBar.Caption(), std::string("Procedure Completed"));
    QVERIFY(messagesOtherThanWelcome(fx).empty());
}

void TestExport::longListOfFailuresStaysReadable() {
    ProgramFixture fx;
    frmMain& main = startProgram();
    modGlobals.BeginRebuild();
    for (int k = 1; k <= 23; ++k)
        modGlobals.AddImage(ImageEntry{"C:\\Photos\\", "gone" + std::to_string(k) + ".jpg"});
    main.fraBrowse.SetVisible(false);
    main.fraSettings.SetVisible(true);
    chooseScale(main, "50%");
    chooseDestination(main, fx, "Thumbs");
    runExport(main);

    const auto boxes = messagesOtherThanWelcome(fx);
    QCOMPARE(boxes.size(), size_t(1));
    const QString report = QString::fromStdString(boxes[0].prompt);
    QVERIFY2(report.startsWith("None of the 23 thumbnails could be made:\r\n\r\ngone1.jpg - "), qPrintable(report));
    QVERIFY(report.contains("\r\ngone20.jpg - "));
    QVERIFY(!report.contains("gone21.jpg"));
    QVERIFY(report.endsWith("\r\n... and 3 more pictures."));
    // The pictures the text above leaves out, each with its reason, in the box's details, and nothing else.
    const QStringList details = QString::fromStdString(boxes[0].details).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(details.size(), 3);
    for (int k = 21; k <= 23; ++k)
        QVERIFY2(details[k - 21].startsWith(QString("gone%1.jpg - the picture could not be read: ").arg(k)),
                 qPrintable(details[k - 21]));
}

void TestExport::abortAtAYield_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("answer");

    QTest::newRow("first entry, No") << 1 << int(vbNo);
    QTest::newRow("second entry, No") << 2 << int(vbNo);
    QTest::newRow("first entry, Yes") << 1 << int(vbYes);
    QTest::newRow("second entry, Yes") << 2 << int(vbYes);
    QTest::newRow("last entry, Yes") << 3 << int(vbYes);
}

void TestExport::abortAtAYield() {
    QFETCH(int, entry);
    QFETCH(int, answer);

    ProgramFixture fx;
    frmMain& main = startProgram();
    threePictures(main, fx);
    chooseScale(main, "50%");
    chooseDestination(main, fx, "Thumbs");
    YieldProbe probe(fx, "Thumbs");
    probe.atEntry = [&](int k, frmExport& w) {
        if (k != entry)
            return;
        QCOMPARE(w.cmdAbort.Caption(), std::string("Abort"));
        fx.answerNext({answer});
        QTest::mouseClick(Testing::Widget(w.cmdAbort), Qt::LeftButton);
    };
    pressNext(main);

    const auto boxes = messagesOtherThanWelcome(fx);
    QCOMPARE(boxes.size(), size_t(1));
    QCOMPARE(QString::fromStdString(boxes[0].prompt), kAbortQuestion);
    QCOMPARE(boxes[0].style, vbYesNo);
    QCOMPARE(boxes[0].title, std::string("QuavrelThumbnailer"));
    if (answer == vbNo) {
        QVERIFY(!fx.ended());
        QCOMPARE(progressLines(probe.seen), QStringList({"1 of 3 (33 %)", "2 of 3 (66 %)", "3 of 3 (100 %)"}));
        QCOMPARE(filesIn(fx, "Thumbs"), kThreeThumbnails);
        QCOMPARE(Instance<frmExport>().lblBar.Caption(), std::string("Procedure Completed"));
    } else {
        QVERIFY(fx.ended());
        QCOMPARE(int(probe.seen.size()), entry);
        // The earlier entries' thumbnails stay; the current one has none.
        QCOMPARE(filesIn(fx, "Thumbs"), kThreeThumbnails.mid(0, entry - 1));
        for (Form* f : LoadedForms())
            QVERIFY(!f->IsVisible());
    }
}

void TestExport::closeBoxEndsTheProgram_data() {
    QTest::addColumn<int>("entry"); // 0: after the run

    QTest::newRow("during the first entry") << 1;
    QTest::newRow("during the second entry") << 2;
    QTest::newRow("after the run") << 0;
}

void TestExport::closeBoxEndsTheProgram() {
    QFETCH(int, entry);

    ProgramFixture fx;
    frmMain& main = startProgram();
    threePictures(main, fx);
    chooseScale(main, "50%");
    chooseDestination(main, fx, "Thumbs");
    YieldProbe probe(fx, "Thumbs");
    probe.atEntry = [&](int k, frmExport& w) {
        if (k == entry)
            Testing::Widget(w)->close();
    };
    pressNext(main);
    if (entry == 0) {
        QVERIFY(!fx.ended());
        Testing::Widget(Instance<frmExport>())->close();
    }

    QVERIFY(fx.ended());
    QVERIFY(messagesOtherThanWelcome(fx).empty());
    QCOMPARE(filesIn(fx, "Thumbs"), entry == 0 ? kThreeThumbnails : kThreeThumbnails.mid(0, entry - 1));
    QVERIFY(!Instance<frmExport>().IsVisible());
    QVERIFY(!main.IsVisible());
}

void TestExport::whileAPictureTakesLongTheWindowPaintsAndTheUserWaits_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("Abort, then No") << "abort";
    QTest::newRow("Abort pressed through the accessibility interface, then No") << "abort, accessible";
    QTest::newRow("the close box") << "close";
    QTest::newRow("F1") << "help";
}

// The second of four pictures keeps its reader busy until the time limit. While the window waits for it, it paints
// what it is asked to paint, and what the user does meanwhile waits: it is acted on at the next yield, the second
// entry's, and not before.
void TestExport::whileAPictureTakesLongTheWindowPaintsAndTheUserWaits() {
    QFETCH(QString, action);
    TestWorkers pool(2, 2500);
    ProgramFixture fx;
    frmMain& main = startProgram();
    const QStringList names = {"a.bmp", "long.jpg", "b.bmp", "c.bmp"};
    for (const QString& name : names) {
        if (name == "long.jpg") {
            QFile f(fx.hostPath("Photos/" + name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("QUAVREL-TEST hang\n");
        } else {
            QVERIFY(writePicture(fx, "Photos/" + name, plainPicture(80, 60, Qt::red)));
        }
    }
    selectPictures(main, fx, "Photos", names);
    chooseScale(main, "50%");
    chooseDestination(main, fx, "Thumbs");
    frmExport& w = Instance<frmExport>();

    // Paints of the export window that come while the program waits.
    struct PaintsWhileWaiting : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint && Testing::Waiting())
                ++count;
            return false;
        }
    } paints;
    Testing::Widget(w)->installEventFilter(&paints);

    bool acted = false;
    size_t boxesWhenActed = 0;
    int helpWhenActed = -1;
    Testing::SetWaitHook([&] {
        if (acted || w.lblBar.Caption() != "1 of 4 (25 %)")
            return;
        acted = true;
        Testing::Widget(w)->update();
        if (action == "abort") {
            fx.answerNext({vbNo});
            QTest::mouseClick(Testing::Widget(w.cmdAbort), Qt::LeftButton);
        } else if (action == "abort, accessible") {
            // As a screen reader presses it: the button is pressed at once and let go a moment later.
            fx.answerNext({vbNo});
            QAccessibleInterface* button = QAccessible::queryAccessibleInterface(Testing::Widget(w.cmdAbort));
            QVERIFY(button && button->actionInterface());
            button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        } else if (action == "close") {
            Testing::Widget(w)->close();
        } else {
            QTest::keyClick(Testing::Widget(w), Qt::Key_F1);
        }
        boxesWhenActed = messagesOtherThanWelcome(fx).size();
        helpWhenActed = fx.helpRequests();
    });
    QString progressAtQuestion, progressAtEnd;
    fx.onNextMessage([&] { progressAtQuestion = QString::fromStdString(w.lblBar.Caption()); });
    fx.onEnd([&] { progressAtEnd = QString::fromStdString(w.lblBar.Caption()); });
    YieldProbe probe(fx, "Thumbs");
    std::optional<int> helpAtSecondYield;
    probe.atEntry = [&](int k, frmExport&) {
        if (k == 2)
            helpAtSecondYield = fx.helpRequests();
    };
    pressNext(main);
    Testing::SetWaitHook(nullptr);

    QVERIFY(acted);
    QVERIFY2(paints.count > 0, "the window painted nothing while it waited");
    // Nothing of it was acted on while the program waited.
    QCOMPARE(boxesWhenActed, size_t(0));
    QCOMPARE(helpWhenActed, 0);
    QVERIFY(!fx.ended() || action == "close");
    if (action.startsWith("abort")) {
        const auto boxes = messagesOtherThanWelcome(fx);
        QVERIFY(!boxes.empty());
        QCOMPARE(QString::fromStdString(boxes[0].prompt), kAbortQuestion);
        QCOMPARE(progressAtQuestion, QString("2 of 4 (50 %)"));
        QCOMPARE(filesIn(fx, "Thumbs"), QStringList({"thumbnail_a.bmp", "thumbnail_b.bmp", "thumbnail_c.bmp"}));
    } else if (action == "close") {
        QVERIFY(fx.ended());
        QCOMPARE(progressAtEnd, QString("2 of 4 (50 %)"));
        QCOMPARE(filesIn(fx, "Thumbs"), QStringList({"thumbnail_a.bmp"}));
        QVERIFY(messagesOtherThanWelcome(fx).empty());
    } else {
        QCOMPARE(helpAtSecondYield, std::optional<int>(1));
        QCOMPARE(fx.helpRequests(), 1);
    }
}

void TestExport::closeBoxAtAnyMomentEndsTheRunAtTheNextYield_data() {
    QTest::addColumn<int>("seed");
    for (int seed = 1; seed <= 12; ++seed)
        QTest::addRow("close %d", seed) << seed;
}

// The close box, pressed at a moment drawn at random in a run of pictures that take their time: the program ends at
// the yield of the entry shown then when it was pressed at that yield, else at the next one, and the thumbnails on
// the disk are those of the entries before it. A close is never lost, wherever it falls.
void TestExport::closeBoxAtAnyMomentEndsTheRunAtTheNextYield() {
    QFETCH(int, seed);
    TestWorkers pool(2);
    ProgramFixture fx;
    frmMain& main = startProgram();
    QStringList names;
    for (int k = 0; k < 8; ++k) {
        names << QString("p%1%2.bmp").arg(k).arg(k % 2 ? "_slow" : "");
        QVERIFY(writePicture(fx, "Photos/" + names.back(), plainPicture(40, 30, Qt::blue)));
    }
    selectPictures(main, fx, "Photos", names);
    chooseScale(main, "50%");
    chooseDestination(main, fx, "Thumbs");
    frmExport& w = Instance<frmExport>();

    // The moment is drawn in the time the run takes; the timer fires wherever the program's thread is then, at a
    // yield or in a wait, as the user's press would come.
    QRandomGenerator random{quint32(seed)};
    bool closed = false;
    QString shownAtClose;
    bool waitingAtClose = false;
    QTimer::singleShot(random.bounded(0, 1500), [&] {
        closed = true;
        shownAtClose = QString::fromStdString(w.lblBar.Caption());
        waitingAtClose = Testing::Waiting();
        Testing::Widget(w)->close();
    });
    QString shownAtEnd;
    QStringList onDiskAtEnd;
    fx.onEnd([&] {
        shownAtEnd = QString::fromStdString(w.lblBar.Caption());
        onDiskAtEnd = filesIn(fx, "Thumbs");
    });
    pressNext(main);
    const bool endedInTheRun = fx.ended();
    QTRY_VERIFY(closed);
    QTRY_VERIFY(fx.ended());
    if (!endedInTheRun) {
        // The moment came after the last yield (in the run's last waits, or later): the close then ends the
        // finished window at the event loop's next turn.
        QCOMPARE(onDiskAtEnd, thumbnailNames(names));
        return;
    }
    if (!shownAtClose.contains(" of "))
        shownAtClose = "0 of"; // before the first yield: the first one ends the program
    const int entryAtClose = shownAtClose.section(' ', 0, 0).toInt();
    const int entryAtEnd = shownAtEnd.section(' ', 0, 0).toInt();
    QCOMPARE(entryAtEnd, waitingAtClose ? entryAtClose + 1 : entryAtClose);
    QCOMPARE(onDiskAtEnd, thumbnailNames(names).mid(0, entryAtEnd - 1));
}

void TestExport::helpKeyDuringAndAfterTheRun() {
    ProgramFixture fx;
    frmMain& main = startProgram();
    threePictures(main, fx);
    chooseScale(main, "50%");
    chooseDestination(main, fx, "Thumbs");
    YieldProbe probe(fx, "Thumbs");
    std::optional<int> helpAtSecondYield;
    probe.atEntry = [&](int k, frmExport& w) {
        if (k == 1)
            QTest::keyClick(Testing::Widget(w), Qt::Key_F1);
        if (k == 2)
            helpAtSecondYield = fx.helpRequests();
    };
    pressNext(main);

    QCOMPARE(helpAtSecondYield, std::optional<int>(1));
    QCOMPARE(filesIn(fx, "Thumbs"), kThreeThumbnails);
    QTest::keyClick(Testing::Widget(Instance<frmExport>().cmdAbort), Qt::Key_F1, Qt::ShiftModifier);
    QCOMPARE(fx.helpRequests(), 2);
    QVERIFY(QString::fromStdString(fx.helpFiles().back()).endsWith("\\Quavrel_Thumbnailer.hlp"));
    QVERIFY(!fx.ended());
}

void TestExport::thanxOpensTheCreditsAndHidesTheOtherWindows() {
    ProgramFixture fx;
    frmMain& main = startProgram();
    QVERIFY(writePicture(fx, "Photos/beach.bmp", cornerPicture(64, 48)));
    selectPictures(main, fx, "Photos", {"beach.bmp"});
    chooseScale(main, "50%");
    chooseDestination(main, fx, "Thumbs");
    pressNext(main);
    frmExport& w = Instance<frmExport>();
    QCOMPARE(w.cmdAbort.Caption(), std::string("Thanx !"));

    QTest::mouseClick(Testing::Widget(w.cmdAbort), Qt::LeftButton);

    QVERIFY(!fx.ended());
    const std::vector<Form*> loaded = LoadedForms();
    QCOMPARE(loaded.size(), size_t(3));
    QCOMPARE(loaded[0], static_cast<Form*>(&main));
    QCOMPARE(loaded[1], static_cast<Form*>(&w));
    frmAbout& credits = Instance<frmAbout>();
    QCOMPARE(loaded[2], static_cast<Form*>(&credits));
    QVERIFY(credits.IsVisible());
    QVERIFY(!w.IsVisible());
    QVERIFY(!main.IsVisible());
    QCOMPARE(credits.Label2.Caption(), std::string("10"));
    QVERIFY(messagesOtherThanWelcome(fx).empty());
}

void TestExport::runFollowsTheChoicesItIsGiven_data() {
    QTest::addColumn<QString>("scale"); // empty: a size given by hand
    QTest::addColumn<QSize>("manualTwips");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QSize>("thumbnail"); // empty: none is made

    QTest::newRow("50%") << "50%" << QSize() << false << true << QSize(400, 300);
    QTest::newRow("10%") << "10%" << QSize() << false << true << QSize(80, 60);
    QTest::newRow("by hand, proportions kept") << "" << QSize(3000, 3000) << true << true << QSize(200, 150);
    QTest::newRow("by hand, exactly") << "" << QSize(3000, 1500) << false << true << QSize(200, 100);
    QTest::newRow("folder missing") << "50%" << QSize() << false << false << QSize();
}

// The run takes every choice from what it is given: the settings page is never loaded, and nothing lands anywhere
// but in the folder given.
void TestExport::runFollowsTheChoicesItIsGiven() {
    QFETCH(QString, scale);
    QFETCH(QSize, manualTwips);
    QFETCH(bool, keep);
    QFETCH(bool, folderExists);
    QFETCH(QSize, thumbnail);

    ProgramFixture fx;
    QVERIFY(writePicture(fx, "Photos/wide.bmp", cornerPicture(800, 600)));
    modGlobals.BeginRebuild();
    modGlobals.AddImage(ImageEntry{FolderWithSeparator(fx.systemPath("Photos")), "wide.bmp"});
    modGlobals.TargetWidthTwips = manualTwips.width();
    modGlobals.TargetHeightTwips = manualTwips.height();
    if (folderExists)
        QVERIFY(QDir().mkpath(fx.hostPath("Own")));
    GivenChoices choices;
    choices.scaleMode = !scale.isEmpty();
    choices.scaleEntry = scale.toStdString();
    choices.keepProportions = keep;
    choices.destination = fx.systemPath("Own");

    YieldProbe probe(fx, "Own");
    frmExport& w = Instance<frmExport>();
    w.SetChoices(choices);
    try {
        w.Load();
    } catch (const ProgramEnded&) {
        QFAIL("the run ended the program");
    }

    for (Form* f : LoadedForms())
        QVERIFY2(f->Name() != "frmMain", "the run reached for the settings page");
    QCOMPARE(probe.seen.size(), size_t(1));
    QCOMPARE(probe.seen[0].frameCaption, QString("Exporting To C:\\Own as..."));
    if (thumbnail.isEmpty()) {
        QCOMPARE(filesIn(fx, "Own"), QStringList());
        QCOMPARE(w.Caption(), std::string("No thumbnails exported..."));
        const auto boxes = messagesOtherThanWelcome(fx);
        QCOMPARE(boxes.size(), size_t(1));
        QVERIFY2(boxes[0].prompt.find("wide.bmp - thumbnail_wide.bmp could not be saved in C:\\Own: ") !=
                     std::string::npos,
                 boxes[0].prompt.c_str());
    } else {
        QCOMPARE(filesIn(fx, "Own"), QStringList({"thumbnail_wide.bmp"}));
        QCOMPARE(thumbnailAt(fx, "Own/thumbnail_wide.bmp").size(), thumbnail);
        QCOMPARE(w.Caption(), std::string("Thumbnails exported..."));
        QCOMPARE(w.lblBar.Caption(), std::string("Procedure Completed"));
        QVERIFY(messagesOtherThanWelcome(fx).empty());
    }
    QCOMPARE(filesIn(fx, ""), QStringList());
}

QTEST_MAIN(TestExport)
#include "tst_export.moc"
