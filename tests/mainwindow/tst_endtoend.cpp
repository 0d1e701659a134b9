// Whole runs of the wizard, from start-up to the BMP files on disk, once per way of sizing the thumbnails.
#include "frmAbout.h"
#include "frmExport.h"
#include "frmMain.h"
#include "programfixture.h"
#include "testfiles.h"
#include "userdriver.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace forms;

namespace {

using Sizes = QMap<QString, QSize>; // thumbnail file name -> pixel size

// Width, height and bits per pixel from a BMP file's header; an empty size when it is no BMP file.
QSize bmpSize(const QString& path, int* bitsPerPixel) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = f.read(30);
    if (head.size() < 30 || !head.startsWith("BM"))
        return {};
    *bitsPerPixel = qFromLittleEndian<quint16>(head.constData() + 28);
    return QSize(qFromLittleEndian<qint32>(head.constData() + 18),
                 std::abs(qFromLittleEndian<qint32>(head.constData() + 22)));
}

// The same for a file named by the host's bytes, which Qt's file calls cannot name when they are not UTF-8.
QSize bmpSizeAt(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char head[26];
    const bool read = ::read(fd, head, sizeof head) == qint64(sizeof head);
    ::close(fd);
    if (!read || head[0] != 'B' || head[1] != 'M')
        return {};
    return QSize(qFromLittleEndian<qint32>(head + 18), std::abs(qFromLittleEndian<qint32>(head + 22)));
}

} // namespace

class TestWholeRun : public QObject {
    Q_OBJECT
private slots:
    void wholeRunWritesTheThumbnails_data();
    void wholeRunWritesTheThumbnails();
    void namesThatAreNotUtf8_data();
    void namesThatAreNotUtf8();
};

void TestWholeRun::wholeRunWritesTheThumbnails_data() {
    QTest::addColumn<QString>("percentage"); // empty: manual mode
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<bool>("keepProportions");
    QTest::addColumn<Sizes>("thumbnails");
    // The pictures: a.jpg 128 x 128, café.jpg 320 x 240, Photo.JPG 227 x 149.
    const QString a = "thumbnail_a.bmp", cafe = QString::fromUtf8("thumbnail_café.bmp"), photo = "thumbnail_Photo.bmp";
    QTest::newRow("percentage") << "50%"
                                << ""
                                << ""
                                << "" << false << Sizes{{a, {64, 64}}, {cafe, {160, 120}}, {photo, {113, 74}}};
    QTest::newRow("manual") << ""
                            << "Inches"
                            << "1.5"
                            << "1" << false << Sizes{{a, {144, 96}}, {cafe, {144, 96}}, {photo, {144, 96}}};
    QTest::newRow("manual, keeping proportions")
        << ""
        << "Pixels"
        << "100"
        << "100" << true << Sizes{{a, {100, 100}}, {cafe, {100, 75}}, {photo, {100, 65}}};
}

void TestWholeRun::wholeRunWritesTheThumbnails() {
    QFETCH(QString, percentage);
    QFETCH(QString, unit);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(bool, keepProportions);
    QFETCH(Sizes, thumbnails);
    ProgramFixture fx;
    QVERIFY(QDir().mkpath(fx.hostPath("Thumbs")));
    QVERIFY(fx.copyFixture("images/jpg/hopper.jpg", "Photos/a.jpg"));
    QVERIFY(fx.copyFixture("images/jpg/cat.jpg", QString::fromUtf8("Photos/café.jpg")));
    QVERIFY(fx.copyFixture("images/jpg/testorig.jpg", "Photos/Photo.JPG"));
    QVERIFY(fx.copyFixture("images/bmp/rgb24.bmp", "Photos/z_not_chosen.bmp"));

    frmMain& main = user::start();
    QVERIFY(user::openFolder(main.Dir1, "Photos"));
    QVERIFY(user::clickFile(main, "a.jpg"));
    QVERIFY(user::clickFile(main, "Photo.JPG", Qt::ShiftModifier));
    QVERIFY(user::toSettingsPage(main, {}));
    QCOMPARE(modGlobals.SelectedCount, int16_t(3));

    if (!percentage.isEmpty()) {
        user::click(main.optScale);
        QVERIFY(user::clickItem(main.lstScales, percentage));
    } else {
        QVERIFY(user::pick(main.cmbMeasurement, unit));
        user::typeInto(main.txtWidth, width);
        user::typeInto(main.txtHeight, height);
        if (keepProportions)
            user::click(main.chkRatio);
    }
    QVERIFY(user::pick(main.Drive2, "c:"));
    QVERIFY(user::openFolder(main.Dir2, "Thumbs"));
    QCOMPARE(main.DestinationFolder(), std::string("C:\\Thumbs"));

    user::click(main.cmdProcced);
    // The run has finished when Next returns.
    QVERIFY(!Testing::Widget(main)->isVisible());
    QCOMPARE(fx.messages().size(), size_t(1)); // the welcome box, nothing else
    QVERIFY(!fx.ended());

    const QDir thumbs(fx.hostPath("Thumbs"));
    QStringList written = thumbs.entryList(QDir::Files);
    written.sort();
    QCOMPARE(written, QStringList(thumbnails.keys()));
    for (auto it = thumbnails.cbegin(); it != thumbnails.cend(); ++it) {
        int bits = 0;
        QCOMPARE(bmpSize(thumbs.filePath(it.key()), &bits), it.value());
        QCOMPARE(bits, 24);
        QCOMPARE(QImage(thumbs.filePath(it.key())).size(), it.value());
    }
    QCOMPARE(Instance<frmExport>().cmdAbort.Caption(), std::string("Thanx !"));
    // How the finished run looks, for whoever checks the windows by eye.
    const QString shots = QCoreApplication::applicationDirPath();
    QVERIFY(Testing::Widget(Instance<frmExport>())->grab().save(shots + "/export_" + QTest::currentDataTag() + ".png"));

    // Thanx ! leaves the credits window alone on screen; the program goes on until its countdown ends.
    user::click(Instance<frmExport>().cmdAbort);
    QVERIFY(Instance<frmAbout>().IsVisible());
    QVERIFY(!Instance<frmExport>().IsVisible());
    QVERIFY(!Testing::Widget(main)->isVisible());
    QVERIFY(!fx.ended());
    QVERIFY(Testing::Widget(Instance<frmAbout>())->grab().save(shots + "/credits.png"));
}

void TestWholeRun::namesThatAreNotUtf8_data() {
    QTest::addColumn<QByteArray>("folder");      // below C:, holding the picture
    QTest::addColumn<QByteArray>("picture");     // the picture's name
    QTest::addColumn<bool>("readable");          // a picture, or a file of text
    QTest::addColumn<QString>("shown");          // how the file list shows it
    QTest::addColumn<QByteArray>("destination"); // below C:
    QTest::addColumn<QByteArray>("thumbnail");   // the file expected there; empty: none, the picture fails
    QTest::addColumn<QString>("reported");       // the failure report's line for it
    const QString bad(QChar::ReplacementCharacter);
    QTest::newRow("a byte 0xFF") << QByteArray("Photos") << QByteArray("\xff.jpg") << true << bad + ".jpg"
                                 << QByteArray("Thumbs") << QByteArray("thumbnail_\xff.bmp") << QString();
    QTest::newRow("a sequence cut short") << QByteArray("Photos") << QByteArray("a\xc3(b.jpg") << true
                                          << "a" + bad + "(b.jpg" << QByteArray("Thumbs")
                                          << QByteArray("thumbnail_a\xc3(b.bmp") << QString();
    QTest::newRow("UTF-8 beyond ASCII") << QByteArray("Photos") << QByteArray("caf\xc3\xa9.jpg") << true
                                        << QString::fromUtf8("café.jpg") << QByteArray("Thumbs")
                                        << QByteArray("thumbnail_caf\xc3\xa9.bmp") << QString();
    QTest::newRow("a folder") << QByteArray("Photos\xff") << QByteArray("a.jpg") << true << "a.jpg"
                              << QByteArray("Thumbs") << QByteArray("thumbnail_a.bmp") << QString();
    QTest::newRow("a destination") << QByteArray("Photos") << QByteArray("\xfe.jpg") << true << bad + ".jpg"
                                   << QByteArray("Thumbs\xfe") << QByteArray("thumbnail_\xfe.bmp") << QString();
    QTest::newRow("a picture that cannot be read")
        << QByteArray("Photos") << QByteArray("\xff.jpg") << false << bad + ".jpg" << QByteArray("Thumbs")
        << QByteArray() << bad + ".jpg - the picture could not be read: the file is not a picture (it holds text).";
    // A folder there has the thumbnail's name.
    QTest::newRow("a thumbnail that cannot be written")
        << QByteArray("Photos") << QByteArray("\xff.jpg") << true << bad + ".jpg" << QByteArray("Thumbs\xfe")
        << QByteArray()
        << bad + ".jpg - thumbnail_" + bad + ".bmp could not be saved in C:\\Thumbs" + bad + ": the path C:\\Thumbs" + bad +
               "\\thumbnail_" + bad + ".bmp is a folder.";
}

// Names of files and folders that are not UTF-8 work through the whole run: the lists show them with a replacement
// character for each byte that is no text, the picture is previewed and made, and its thumbnail carries the very
// bytes of its name; the progress lines and the failure report show them as the lists do.
void TestWholeRun::namesThatAreNotUtf8() {
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, picture);
    QFETCH(bool, readable);
    QFETCH(QString, shown);
    QFETCH(QByteArray, destination);
    QFETCH(QByteArray, thumbnail);
    QFETCH(QString, reported);
    ProgramFixture fx;
    const QByteArray c = QFile::encodeName(fx.driveC()) + '/';
    QCOMPARE(::mkdir((c + folder).constData(), 0755), 0);
    QCOMPARE(::mkdir((c + destination).constData(), 0755), 0);
    if (readable) {
        QVERIFY(fx.copyFixture("images/jpg/hopper.jpg", "made.jpg"));
    } else {
        QFile text(fx.hostPath("made.jpg"));
        QVERIFY(text.open(QIODevice::WriteOnly) && text.write("no picture") == 10);
    }
    QCOMPARE(::rename((c + "made.jpg").constData(), (c + folder + '/' + picture).constData()), 0);
    const QByteArray thumbnailName = "thumbnail_" + picture.chopped(4) + ".bmp";
    if (thumbnail.isEmpty() && readable)
        QCOMPARE(::mkdir((c + destination + '/' + thumbnailName).constData(), 0755), 0);

    frmMain& main = user::start();
    QVERIFY(user::openFolder(main.Dir1, QString::fromUtf8(folder)));
    QCOMPARE(user::items(main.File1), QStringList{shown});
    user::click(main.chkPreview);
    QVERIFY(user::clickFile(main, shown));
    QCOMPARE(main.imgPreview.GetPicture().IsNothing(), !readable);
    if (readable)
        QCOMPARE(Testing::Widget(main.imgPreview)->toolTip(), shown);
    QVERIFY(user::toSettingsPage(main, {}));
    QCOMPARE(modGlobals.SelectedCount, int16_t(1));
    user::click(main.optScale);
    QVERIFY(user::clickItem(main.lstScales, "50%"));
    QVERIFY(user::pick(main.Drive2, "c:"));
    QVERIFY(user::openFolder(main.Dir2, QString::fromUtf8(destination)));

    // What the export window shows while the picture is made (a zero timer runs only in the run's yield).
    QStringList progress;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (Form* f : LoadedForms())
            if (auto* w = dynamic_cast<frmExport*>(f);
                w && progress.isEmpty() && w->lblBar.Caption() == "1 of 1 (100 %)")
                progress << qobject_cast<QGroupBox*>(Testing::Widget(w->fraProgress))->title()
                         << qobject_cast<QGroupBox*>(Testing::Widget(w->fraThumbnail))->title()
                         << qobject_cast<QLabel*>(Testing::Widget(w->Label1))->text();
    });
    look.start();
    user::click(main.cmdProcced);
    look.stop();
    QVERIFY(!fx.ended());
    const QString shownStem = shown.chopped(4);
    QCOMPARE(progress, QStringList({"Exporting To C:\\" + QString::fromUtf8(destination) + " as...", shown,
                                    "thumbnail_" + shownStem + ".bmp"}));

    if (thumbnail.isEmpty()) {
        QCOMPARE(fx.messages().size(), size_t(2));
        const QString report = QString::fromStdString(fx.messages().back().shown);
        QVERIFY2(report.endsWith("\r\n\r\n" + reported), qPrintable(report));
        QCOMPARE(NamesIn(c + destination), readable ? QList<QByteArray>{thumbnailName} : QList<QByteArray>{});
        return;
    }
    QCOMPARE(fx.messages().size(), size_t(1)); // the welcome box, nothing else
    QCOMPARE(NamesIn(c + destination), QList<QByteArray>{thumbnail});
    QCOMPARE(bmpSizeAt(c + destination + '/' + thumbnail), QSize(64, 64));
}

QTEST_MAIN(TestWholeRun)
#include "tst_endtoend.moc"
