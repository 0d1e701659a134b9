// Whole runs of the wizard, from start-up to the BMP files on disk, once per way of sizing the thumbnails.
#include "frmAbout.h"
#include "frmExport.h"
#include "frmMain.h"
#include "programfixture.h"
#include "userdriver.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <QtTest>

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

} // namespace

class TestWholeRun : public QObject {
    Q_OBJECT
private slots:
    void wholeRunWritesTheThumbnails_data();
    void wholeRunWritesTheThumbnails();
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

QTEST_MAIN(TestWholeRun)
#include "tst_endtoend.moc"
