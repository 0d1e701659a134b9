// The picture engine against the fixture pictures, crafted files for what the fixtures do not hold, and pictures
// with known pixels for the stretch filter and the BMP writer.
#include "imaging.h"
#include "internal.h"
#include "stretchrows.h"
#include "testdata.h"
#include "testfiles.h"
#include "wmfmaker.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <sys/uio.h>
#include <unistd.h>

extern "C" {
#include <jpeglib.h>
}

using imaging::Decode;
using imaging::Decoded;
using imaging::DecodeStretched;
using imaging::Inspect;
using imaging::SaveBmp24;
using imaging::Stretch;

namespace {

const double kDpi = 96;
const QColor kBackground(255, 0, 255);

QString Fixture(const QString& name) {
    return TestData(QStringLiteral("images/") + name);
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data) {
    const QString path = dir.filePath(name);
    return ::WriteFile(path, data) ? path : QString();
}

QImage QtRead(const QString& path, bool autoTransform = true) {
    QImageReader reader(path);
    reader.setAutoTransform(autoTransform);
    return reader.read();
}

// Mean absolute difference per channel, 0 to 255.
double MeanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size())
        return 255;
    double sum = 0;
    for (int j = 0; j < x.height(); ++j) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(j));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(j));
        for (int i = 0; i < x.width(); ++i)
            sum += std::abs(qRed(p[i]) - qRed(q[i])) + std::abs(qGreen(p[i]) - qGreen(q[i])) +
                   std::abs(qBlue(p[i]) - qBlue(q[i]));
    }
    return sum / (3.0 * x.width() * x.height());
}

QColor MeanColor(const QImage& image, QRect area = QRect()) {
    if (area.isNull())
        area = image.rect();
    double r = 0, g = 0, b = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
        }
    const double n = double(area.width()) * area.height();
    return QColor(qRound(r / n), qRound(g / n), qRound(b / n));
}

bool Opaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(p[x]) != 255)
                return false;
    }
    return true;
}

// A JPEG of `image` with an EXIF APP1 segment that carries `orientation`, put right after the start marker.
QByteArray JpegWithOrientation(const QImage& image, int orientation) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    writer.write(image);
    QByteArray tiff("II\x2a\0\x08\0\0\0", 8);
    tiff += QByteArray("\x01\0", 2);                     // one entry
    tiff += QByteArray("\x12\x01\x03\0\x01\0\0\0", 8);   // orientation, SHORT, count 1
    tiff += char(orientation) + QByteArray("\0\0\0", 3); // its value
    tiff += QByteArray("\0\0\0\0", 4);                   // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xff\xe1", 2);
    const int length = payload.size() + 2;
    app1 += char(length >> 8);
    app1 += char(length & 0xff);
    app1 += payload;
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// A large flat colour JPEG written row by row, so that making it takes little memory.
bool WriteFlatJpeg(const QString& path, int width, int height) {
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 50, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[3 * size_t(x)] = JSAMPLE(40 + (x * 150) / width);
        row[3 * size_t(x) + 1] = 120;
        row[3 * size_t(x) + 2] = 200;
    }
    JSAMPROW rows[1] = {row.data()};
    while (info.next_scanline < info.image_height)
        jpeg_write_scanlines(&info, rows, 1);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
    return true;
}

QImage Checkerboard(int size, int cell) {
    QImage image(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, ((x / cell + y / cell) & 1) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

// Sum of squared differences between horizontal neighbours: how much fine detail a picture holds.
double Sharpness(const QImage& image) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 1; x < image.width(); ++x) {
            const int d = qGray(image.pixel(x, y)) - qGray(image.pixel(x - 1, y));
            sum += d * d;
        }
    return sum / (double(image.width()) * image.height());
}

struct BmpHeader {
    QByteArray raw;
    quint32 at32(int i) const { return qFromLittleEndian<quint32>(raw.constData() + i); }
    quint16 at16(int i) const { return qFromLittleEndian<quint16>(raw.constData() + i); }
    qint32 s32(int i) const { return qFromLittleEndian<qint32>(raw.constData() + i); }
};

QImage RandomImage(QSize size, quint32 seed) {
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, 0xff000000u | (random.generate() & 0xffffff));
    return image;
}

// The smallest rectangle holding every pixel that is not (nearly) white.
QRect InkBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 240)
                box |= QRect(x, y, 1, 1);
    return box;
}

// A GIF of a 10 x 10 screen whose one frame is 2 x 2 at 4, 4, its palette indices 0 1 over 1 0, of which its data
// gives the first `pixels`. `screen` and `frame` are the colour tables (two colours, or none when empty) of the
// logical screen and of the frame; `transparent` the index a graphic control extension makes transparent, or -1
// for no extension.
QByteArray SmallFrameGif(const QList<QRgb>& screen, const QList<QRgb>& frame, int transparent, int pixels) {
    auto le16 = [](int v) { return QByteArray(1, char(v & 0xff)) + char(v >> 8); };
    auto table = [](const QList<QRgb>& colours) {
        QByteArray bytes;
        for (const QRgb c : colours)
            bytes += QByteArray(1, char(qRed(c))) + char(qGreen(c)) + char(qBlue(c));
        return bytes;
    };
    QByteArray gif = "GIF89a" + le16(10) + le16(10);
    gif += char(screen.isEmpty() ? 0x00 : 0x80); // a table of 2 colours, or none
    gif += QByteArray("\0\0", 2);                // background index 0, no aspect ratio
    gif += table(screen);
    if (transparent >= 0)
        gif += QByteArray("\x21\xf9\x04\x01\0\0", 6) + char(transparent) + '\0';
    gif += ',' + le16(4) + le16(4) + le16(2) + le16(2) + char(frame.isEmpty() ? 0x00 : 0x80);
    gif += table(frame);
    // Codes of three bits from a minimum code size of 2 (clear 4, end 5), a clear before each pixel so that the
    // code size never grows; packed from the lowest bit up.
    QList<int> codes;
    for (int i = 0; i < pixels; ++i)
        codes << 4 << (i == 1 || i == 2 ? 1 : 0);
    codes << 5;
    QByteArray data;
    int bits = 0, held = 0;
    for (const int code : codes) {
        held |= code << bits;
        for (bits += 3; bits >= 8; bits -= 8, held >>= 8)
            data += char(held & 0xff);
    }
    if (bits > 0)
        data += char(held & 0xff);
    gif += '\x02' + QByteArray(1, char(data.size())) + data + '\0';
    return gif + ';';
}

QStringList FilesIn(const QDir& folder) {
    return folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class ImagingTest : public QObject {
    Q_OBJECT

private slots:
    void goodFixtures_data();
    void goodFixtures();
    void jpegMatchesQtDecode_data();
    void jpegMatchesQtDecode();
    void exifOrientation_data();
    void exifOrientation();
    void exifScaledBeforeRotation();
    void orientedThumbnailIntoCallersPixels_data();
    void orientedThumbnailIntoCallersPixels();
    void largeJpegWithinAllocationLimit();
    void tooLargeReasonStatesTheRule_data();
    void tooLargeReasonStatesTheRule();
    void picturesAtTheLimitsStillLoad_data();
    void picturesAtTheLimitsStillLoad();
    void reducedScaleChoice_data();
    void reducedScaleChoice();
    void iconLargestAndDeepest();
    void transparencyOnBackground_data();
    void transparencyOnBackground();
    void gifFirstFrame();
    void gifScreenOutsideTheFrameIsTransparent_data();
    void gifScreenOutsideTheFrameIsTransparent();
    void gifScreenOutsideTheFrameIsTheSameEachTime();
    void badFixtures_data();
    void badFixtures();
    void truncatedFiles_data();
    void truncatedFiles();
    void refusedVariants_data();
    void refusedVariants();
    void kindByContent();
    void corruptedFilesDoNotCrash();
    void metafileSizeFromFrame_data();
    void metafileSizeFromFrame();
    void metafileDrawnIntoItsFrame();
    void metafileCraftedHeaders_data();
    void metafileCraftedHeaders();
    void metafilesLibwmfRefusedArePlayed_data();
    void metafilesLibwmfRefusedArePlayed();
    void metafileRecordThatCannotBePlayedIsNamed();
    void metafileRegionsDoNotStopTheDrawing_data();
    void metafileRegionsDoNotStopTheDrawing();
    void metafileDrawsVectorsAtNeededSize();
    void metafileTextNeedsFonts();
    void decodeStretchedMatchesTwoSteps_data();
    void decodeStretchedMatchesTwoSteps();
    void stretchKnownPixels_data();
    void stretchKnownPixels();
    void stretchGradient();
    void stretchExtentAndEdgeCases();
    void stretchRefusesSidesPastTheLimits_data();
    void stretchRefusesSidesPastTheLimits();
    void decodeStretchedRefusesACanvasPastTheLimits_data();
    void decodeStretchedRefusesACanvasPastTheLimits();
    void streamedReduceMatchesWholeReduce_data();
    void streamedReduceMatchesWholeReduce();
    void streamedReduceKeepsFlatAreasAndLayouts();
    void everyVectorLevelGivesThePortableBytes_data();
    void everyVectorLevelGivesThePortableBytes();
    void saveBmpLayout_data();
    void saveBmpLayout();
    void saveBmpWritesEitherLayoutAlike_data();
    void saveBmpWritesEitherLayoutAlike();
    void saveBmpReplacesAndLaysAlphaOnWhite();
    void writtenBmpTakesItsNameOnlyWhenCommitted();
    void saveBmpFailureKeepsOldFile_data();
    void saveBmpFailureKeepsOldFile();
    void aKilledSaveLeavesNothing();
    void leftoversOfAKilledRunAreRemoved();
    void aRunStaysInTheFolderItOpened_data();
    void aRunStaysInTheFolderItOpened();
    void saveBmpDiskFullKeepsOldFile();
    void saveBmpFailingLateLeavesNothing_data();
    void saveBmpFailingLateLeavesNothing();
    void saveBmpNeverWritesThroughALink_data();
    void saveBmpNeverWritesThroughALink();
    void saveBmpOnAFullDiskSaysSo_data();
    void saveBmpOnAFullDiskSaysSo();
    void saveBmpRefusesAReadOnlyFile();
};

// ---- Reading ------------------------------------------------------------------------------------------------------

void ImagingTest::goodFixtures_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("format");
    const struct {
        const char* file;
        int w, h;
        const char* format;
    } rows[] = {
        {"jpg/testorig.jpg", 227, 149, "jpeg"},
        {"jpg/hopper.jpg", 128, 128, "jpeg"},
        {"jpg/hopper_gray.jpg", 128, 128, "jpeg"},
        {"jpg/pil_sample_cmyk.jpg", 100, 100, "jpeg"},
        {"jpg/hopper_orientation_3.jpg", 128, 128, "jpeg"},
        {"jpg/hopper_orientation_6.jpg", 128, 128, "jpeg"},
        {"jpg/hopper_orientation_8.jpg", 128, 128, "jpeg"},
        {"jpg/cat.jpg", 320, 240, "jpeg"},
        {"jpg/Canon_40D.jpg", 100, 68, "jpeg"},
        {"jpg/flower.jpg", 480, 360, "jpeg"},
        {"jpg/wizard.jpg", 264, 351, "jpeg"},
        {"bmp/pal1.bmp", 127, 64, "bmp"},
        {"bmp/pal4.bmp", 127, 64, "bmp"},
        {"bmp/pal4rle.bmp", 127, 64, "bmp"},
        {"bmp/pal8.bmp", 127, 64, "bmp"},
        {"bmp/pal8rle.bmp", 127, 64, "bmp"},
        {"bmp/pal8topdown.bmp", 127, 64, "bmp"},
        {"bmp/pal8os2.bmp", 127, 64, "bmp"},
        {"bmp/pal8v5.bmp", 127, 64, "bmp"},
        {"bmp/pal8w124.bmp", 124, 61, "bmp"},
        {"bmp/rgb16-565.bmp", 127, 64, "bmp"},
        {"bmp/rgb24.bmp", 127, 64, "bmp"},
        {"bmp/rgb32bf.bmp", 127, 64, "bmp"},
        {"bmp/rgba32.bmp", 127, 64, "bmp"},
        {"bmp/hopper.bmp", 128, 128, "bmp"},
        {"bmp/vgl_6434_0018a.bmp", 119, 96, "bmp"},
        {"bmp/shira_bird8.bmp", 192, 144, "bmp"},
        {"gif/hopper.gif", 128, 128, "gif"},
        {"gif/porsche.gif", 320, 200, "gif"},
        {"gif/treescap.gif", 40, 40, "gif"},
        {"gif/x-trans.gif", 100, 100, "gif"},
        {"gif/welcome2.gif", 290, 48, "gif"},
        {"gif/dispose_bgnd.gif", 100, 100, "gif"},
        {"gif/transparent.gif", 200, 150, "gif"},
        {"gif/a.gif", 20, 22, "gif"},
        {"gif/sample_1.gif", 10, 10, "gif"},
        {"ico/hopper.ico", 16, 16, "ico"},
        {"ico/hopper_256x256.ico", 256, 256, "ico"},
        {"ico/python.ico", 48, 48, "ico"},
        {"ico/png-32bpp-alpha.ico", 32, 32, "ico"},
        {"ico/bmp-32bpp-alpha.ico", 32, 32, "ico"},
        {"ico/bmp-24bpp-mask.ico", 32, 32, "ico"},
        {"ico/cgit_favicon.ico", 32, 32, "ico"},
        {"ico/git-gui.ico", 32, 32, "ico"},
        {"ico/apache_favicon.ico", 15, 16, "ico"},
        // Placeable metafiles: the frame at 96 dpi, rounded (2doorvan: 1905 x 692 units at 575 per inch).
        {"wmf/2doorvan.wmf", 318, 116, "wmf"},
        {"wmf/ant.wmf", 211, 137, "wmf"},
        {"wmf/fjftest.wmf", 794, 1123, "wmf"},
        {"wmf/formula1.wmf", 222, 41, "wmf"},
        {"wmf/fulltest.wmf", 1056, 816, "wmf"},
        {"wmf/clock.wmf", 490, 495, "wmf"},
        {"wmf/drawing.wmf", 110, 110, "wmf"},
        // Without a placeable header: the extent of what is drawn, in the pixels it was recorded in.
        {"wmf/text.wmf", 254, 340, "wmf"},
        {"wmf/p0000001.wmf", 5288, 1640, "wmf"},
    };
    for (const auto& r : rows)
        QTest::newRow(r.file) << QString::fromLatin1(r.file) << QSize(r.w, r.h) << QString::fromLatin1(r.format);
}

void ImagingTest::goodFixtures() {
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(QString, format);
    const Decoded inspected = Inspect(Fixture(file), kDpi, kDpi);
    QVERIFY2(inspected.ok(), qPrintable(inspected.error));
    QCOMPARE(inspected.info.ownSize, size);
    QCOMPARE(inspected.info.format, format);
    QVERIFY(inspected.image.isNull());

    const Decoded decoded = Decode(Fixture(file), QSize(), kBackground, kDpi, kDpi);
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    QCOMPARE(decoded.info.ownSize, size);
    QCOMPARE(decoded.image.size(), size);
    QCOMPARE(decoded.extent, QSizeF(size));
    QCOMPARE(decoded.image.format(), QImage::Format_RGB32);
    QVERIFY(Opaque(decoded.image));
}

void ImagingTest::jpegMatchesQtDecode_data() {
    QTest::addColumn<QString>("file");
    for (const char* f : {"jpg/testorig.jpg", "jpg/hopper_gray.jpg", "jpg/pil_sample_cmyk.jpg", "jpg/cat.jpg",
                          "jpg/flower.jpg", "jpg/hopper_orientation_6.jpg", "jpg/wizard.jpg"})
        QTest::newRow(f) << QString::fromLatin1(f);
}

// At full scale the same libjpeg gives the same pixels Qt's reader gives, colour conversion and rotation included.
void ImagingTest::jpegMatchesQtDecode() {
    QFETCH(QString, file);
    const Decoded decoded = Decode(Fixture(file), QSize(), kBackground, kDpi, kDpi);
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    const QImage qt = QtRead(Fixture(file)).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(decoded.image.size(), qt.size());
    QVERIFY(MeanDifference(decoded.image, qt) < 0.01);
}

void ImagingTest::exifOrientation_data() {
    QTest::addColumn<QString>("file");
    for (const char* f :
         {"jpg/hopper_orientation_3.jpg", "jpg/hopper_orientation_6.jpg", "jpg/hopper_orientation_8.jpg"})
        QTest::newRow(f) << QString::fromLatin1(f);
}

// Each of these is the upright portrait stored turned; shown as a viewer shows it, it matches the upright one.
void ImagingTest::exifOrientation() {
    QFETCH(QString, file);
    const QImage upright = QtRead(Fixture(QStringLiteral("jpg/hopper.jpg")));
    const Decoded decoded = Decode(Fixture(file), QSize(), kBackground, kDpi, kDpi);
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    QVERIFY2(MeanDifference(decoded.image, upright) < 6,
             qPrintable(QString::number(MeanDifference(decoded.image, upright))));
    // Without the rotation the stored picture is far from upright.
    QVERIFY(MeanDifference(QtRead(Fixture(file), false), upright) > 20);
}

void ImagingTest::orientedThumbnailIntoCallersPixels_data() {
    QTest::addColumn<int>("orientation");
    for (int o = 1; o <= 8; ++o)
        QTest::newRow(qPrintable(QStringLiteral("orientation %1").arg(o))) << o;
}

// A thumbnail made straight into the caller's pixels (a helper's shared buffer, 32-bit pixels or BMP rows) is the
// thumbnail the one-pass decode gives, turned and mirrored as the EXIF orientation says, for each of the eight.
void ImagingTest::orientedThumbnailIntoCallersPixels() {
    QFETCH(int, orientation);
    QImage stored(96, 40, QImage::Format_RGB32); // no two pixels alike along either side
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x)
            stored.setPixel(x, y, qRgb(x * 255 / 95, y * 255 / 39, (x * 7 + y * 13) & 255));
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("o.jpg"), JpegWithOrientation(stored, orientation));
    // Wider and taller than the 16 x 16 tiles and bands the turn is written in, neither a multiple of them; the
    // rows of three-byte pixels of the longer side with no padding between them.
    const QSize dst = orientation >= 5 ? QSize(19, 36) : QSize(36, 19);
    const Decoded whole = DecodeStretched(path, dst, kBackground, kDpi, kDpi);
    QVERIFY2(whole.ok(), qPrintable(whole.error));
    QCOMPARE(whole.image.size(), dst);
    // The stored picture's top left corner (dark red, no green) lands where the orientation puts it.
    const QPoint corners[9] = {{}, {0, 0}, {35, 0}, {35, 18}, {0, 18}, {0, 0}, {18, 0}, {18, 35}, {0, 35}};
    const QRgb corner = whole.image.pixel(corners[orientation]);
    QVERIFY2(qRed(corner) < 60 && qGreen(corner) < 60, qPrintable(QString::number(corner, 16)));
    for (QImage::Format format : {QImage::Format_BGR888, QImage::Format_RGB32}) {
        QImage target(dst, format);
        target.fill(Qt::white);
        const Decoded into = imaging::DecodeStretchedInto(path, target, kBackground, kDpi, kDpi);
        QVERIFY2(into.ok(), qPrintable(into.error));
        QCOMPARE(into.image.constBits(), target.constBits());
        QCOMPARE(target.convertToFormat(QImage::Format_RGB32), whole.image);
    }
}

// Qt's reader does not rotate unless told, and applies a scaled size before rotating; both matter for a portrait
// photo taken with the phone turned (stored 320 x 160, orientation 6: shown 160 x 320).
void ImagingTest::exifScaledBeforeRotation() {
    QImage stored(320, 160, QImage::Format_RGB32);
    stored.fill(qRgb(0, 0, 255));
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 160; ++x)
            stored.setPixel(x, y, qRgb(0, 200, 0)); // top left quarter, which ends up top right when shown
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("turned.jpg"), JpegWithOrientation(stored, 6));
    QVERIFY(!path.isEmpty());

    QImageReader plain(path);
    QVERIFY(!plain.autoTransform());
    QCOMPARE(plain.read().size(), QSize(320, 160));
    QImageReader scaled(path);
    scaled.setAutoTransform(true);
    scaled.setScaledSize(QSize(80, 40));
    QCOMPARE(scaled.read().size(), QSize(40, 80));

    const Decoded inspected = Inspect(path, kDpi, kDpi);
    QCOMPARE(inspected.info.ownSize, QSize(160, 320));
    // Needed 40 x 80 as shown is 80 x 40 as stored: three times that is 240 x 120, the 6/8 scale.
    const Decoded decoded = Decode(path, QSize(40, 80), kBackground, kDpi, kDpi);
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    QCOMPARE(decoded.image.size(), QSize(120, 240));
    QCOMPARE(decoded.extent, QSizeF(120, 240));
    const QColor topRight = MeanColor(decoded.image, QRect(75, 15, 30, 90));
    const QColor topLeft = MeanColor(decoded.image, QRect(15, 15, 30, 90));
    QVERIFY(topRight.green() > 150 && topRight.blue() < 60);
    QVERIFY(topLeft.blue() > 200 && topLeft.green() < 60);
    const QImage thumb = Stretch(decoded, QSize(40, 80));
    QCOMPARE(thumb.size(), QSize(40, 80));
    QVERIFY(MeanColor(thumb, QRect(25, 5, 10, 30)).green() > 150);
}

// Qt keeps a 128 MB limit on decoded images, which a full decode of a 36-megapixel photo exceeds. The limit stays
// on; the engine decodes at the largest scale that fits instead.
void ImagingTest::largeJpegWithinAllocationLimit() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.jpg"));
    QVERIFY(WriteFlatJpeg(path, 8000, 4500));
    QCOMPARE(QImageReader::allocationLimit(), 128);
    QVERIFY(QtRead(path).isNull());

    const Decoded inspected = Inspect(path, kDpi, kDpi);
    QVERIFY2(inspected.ok(), qPrintable(inspected.error));
    QCOMPARE(inspected.info.ownSize, QSize(8000, 4500));
    const Decoded whole = Decode(path, QSize(), kBackground, kDpi, kDpi);
    QVERIFY2(whole.ok(), qPrintable(whole.error));
    QCOMPARE(whole.image.size(), QSize(7000, 3938)); // 7/8, the largest scale within 128 MB
    QCOMPARE(whole.info.ownSize, QSize(8000, 4500));
    QVERIFY(qint64(whole.image.sizeInBytes()) <= 128LL * 1024 * 1024);
    const Decoded tenth = Decode(path, QSize(800, 450), kBackground, kDpi, kDpi);
    QCOMPARE(tenth.image.size(), QSize(3000, 1688)); // 3/8, the first at least three times the need
    QCOMPARE(QImageReader::allocationLimit(), 128);
}

void ImagingTest::tooLargeReasonStatesTheRule_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("loads");
    QTest::newRow("JPEG of 60000 x 30000") << "jpg" << QSize(60000, 30000) << true;
    QTest::newRow("JPEG of 65500 x 32000") << "jpg" << QSize(65500, 32000) << true;
    QTest::newRow("JPEG of 65500 x 33000") << "jpg" << QSize(65500, 33000) << false;
    QTest::newRow("JPEG of 65535 x 10") << "jpg" << QSize(65535, 10) << false;
    QTest::newRow("BMP of 8000 x 4000") << "bmp" << QSize(8000, 4000) << true;
    QTest::newRow("BMP of 8000 x 5000") << "bmp" << QSize(8000, 5000) << false;
    // Exactly the most pixels a picture decoded at its own size may have (128 MB of four-byte pixels: 2^25), and
    // one pixel more (2^25 + 1 = 12153 x 2761), for each reader that holds the picture so.
    QTest::newRow("BMP of 8192 x 4096, the most pixels") << "bmp" << QSize(8192, 4096) << true;
    QTest::newRow("BMP of 12153 x 2761, one pixel more") << "bmp" << QSize(12153, 2761) << false;
    QTest::newRow("GIF of 8192 x 4096, the most pixels") << "gif" << QSize(8192, 4096) << true;
    QTest::newRow("GIF of 12153 x 2761, one pixel more") << "gif" << QSize(12153, 2761) << false;
    QTest::newRow("metafile of 8192 x 4096, the most pixels") << "wmf" << QSize(8192, 4096) << true;
    QTest::newRow("metafile of 12153 x 2761, one pixel more") << "wmf" << QSize(12153, 2761) << false;
    // A JPEG's own limit, 63 times as many (its eighth must fit), and the fewest pixels past it that JPEG's sides
    // of up to 65500 can make: four more.
    QTest::newRow("JPEG of 64512 x 32768, the most pixels") << "jpg" << QSize(64512, 32768) << true;
    QTest::newRow("JPEG of 40924 x 51655, four pixels more") << "jpg" << QSize(40924, 51655) << false;
    // Few pixels, but a side past 65535: the side alone refuses it.
    QTest::newRow("BMP of 65535 x 2") << "bmp" << QSize(65535, 2) << true;
    QTest::newRow("BMP of 65536 x 2") << "bmp" << QSize(65536, 2) << false;
    QTest::newRow("BMP of 2 x 65536") << "bmp" << QSize(2, 65536) << false;
    QTest::newRow("BMP of 8388610 x 2") << "bmp" << QSize(8388610, 2) << false;
    QTest::newRow("GIF of 65535 x 600") << "gif" << QSize(65535, 600) << false;
    // A placeable metafile at 96 dpi and one unit per pixel: frames of 32000 x 30000 and 30000 x 1000 units.
    QTest::newRow("metafile of 32000 x 30000") << "wmf" << QSize(32000, 30000) << false;
    QTest::newRow("metafile of 30000 x 1000") << "wmf" << QSize(30000, 1000) << true;
}

// A header alone: a picture is refused exactly when it is above the limit its reason states, and every picture
// the reason's limit allows passes the header check.
void ImagingTest::tooLargeReasonStatesTheRule() {
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QFETCH(bool, loads);
    QByteArray data;
    if (kind == QLatin1String("jpg")) {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "jpeg").write(RandomImage(QSize(8, 8), 1));
        const int sof = int(data.indexOf(QByteArray("\xff\xc0", 2)));
        QVERIFY(sof > 0);
        qToBigEndian<quint16>(quint16(size.height()), data.data() + sof + 5);
        qToBigEndian<quint16>(quint16(size.width()), data.data() + sof + 7);
    } else if (kind == QLatin1String("bmp")) {
        data = QByteArray(54, '\0');
        data[0] = 'B';
        data[1] = 'M';
        qToLittleEndian<quint32>(54, data.data() + 10);
        qToLittleEndian<quint32>(40, data.data() + 14);
        qToLittleEndian<qint32>(size.width(), data.data() + 18);
        qToLittleEndian<qint32>(size.height(), data.data() + 22);
        qToLittleEndian<quint16>(1, data.data() + 26);
        qToLittleEndian<quint16>(24, data.data() + 28);
    } else if (kind == QLatin1String("wmf")) {
        data =
            wmfmaker::Placeable(size.width(), size.height(), 96, {wmfmaker::Record(0x0213, wmfmaker::Words({1, 1}))});
    } else {
        data = QByteArray("GIF89a") + QByteArray(7, '\0');
        qToLittleEndian<quint16>(quint16(size.width()), data.data() + 6);
        qToLittleEndian<quint16>(quint16(size.height()), data.data() + 8);
    }
    QTemporaryDir dir;
    const Decoded d = Inspect(WriteFile(dir, QStringLiteral("big.") + kind, data), kDpi, kDpi);
    QCOMPARE(d.ok(), loads);
    if (loads) {
        QCOMPARE(d.info.ownSize, size);
        return;
    }
    QCOMPARE(d.failure, FailureKind::TooLarge);
    // "... (it is W x H pixels, and this program loads [kind] pictures of up to N million pixels[ and S pixels a
    // side])."
    const QRegularExpression rule(QStringLiteral(
        R"(^the picture is too large to load \(it is (\d+) x (\d+) pixels, and this program loads .*pictures of up to (\d+) million pixels(?: and (\d+) pixels a side)?\)\.$)"));
    const QRegularExpressionMatch m = rule.match(d.error);
    QVERIFY2(m.hasMatch(), qPrintable(d.error));
    QCOMPARE(m.captured(1).toInt(), size.width());
    QCOMPARE(m.captured(2).toInt(), size.height());
    const qint64 pixels = qint64(size.width()) * size.height();
    const qint64 limit = m.captured(3).toLongLong() * 1000000;
    const qint64 side = m.captured(4).isEmpty() ? 0 : m.captured(4).toLongLong();
    QVERIFY2(pixels > limit || (side > 0 && qMax(size.width(), size.height()) > side), qPrintable(d.error));
}

void ImagingTest::picturesAtTheLimitsStillLoad_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("dst");
    // Decoded whole (three times 30000 is more than the photo), so the filter takes rows 65500 pixels wide.
    QTest::newRow("JPEG 65500 x 16, the most JPEG has") << "jpg" << QSize(65500, 16) << QSize(30000, 8);
    QTest::newRow("JPEG photo 6000 x 4000") << "jpg" << QSize(6000, 4000) << QSize(600, 400);
    // The RLE8 fixture of 64 bytes with the width of the limit: all of its pixels its first colour.
    QTest::newRow("RLE8 BMP 65535 x 2") << "bmp" << QSize(65535, 2) << QSize(20, 20);
}

// The limits leave room for every picture of a sound size: the largest sides still load and stretch.
void ImagingTest::picturesAtTheLimitsStillLoad() {
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QFETCH(QSize, dst);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("limit.") + kind);
    if (kind == QLatin1String("jpg")) {
        QVERIFY(WriteFlatJpeg(path, size.width(), size.height()));
    } else {
        QByteArray bmp;
        READ_TEST_DATA(QStringLiteral("images/bad/rle8-wide-8388610x2.bmp"), bmp);
        qToLittleEndian<qint32>(size.width(), bmp.data() + 18);
        qToLittleEndian<qint32>(size.height(), bmp.data() + 22);
        QVERIFY(!WriteFile(dir, QStringLiteral("limit.bmp"), bmp).isEmpty());
    }
    const Decoded inspected = Inspect(path, kDpi, kDpi);
    QVERIFY2(inspected.ok(), qPrintable(inspected.error));
    QCOMPARE(inspected.info.ownSize, size);
    const Decoded d = DecodeStretched(path, dst, kBackground, kDpi, kDpi);
    QVERIFY2(d.ok(), qPrintable(d.error));
    QCOMPARE(d.image.size(), dst);
    QVERIFY(Opaque(d.image));
}

void ImagingTest::reducedScaleChoice_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("needed");
    QTest::addColumn<QSize>("decoded");
    QTest::addColumn<QSizeF>("extent");
    const QString flower = QStringLiteral("jpg/flower.jpg"), wizard = QStringLiteral("jpg/wizard.jpg");
    // flower.jpg is 480 x 360: the smallest M/8 that is at least three times the need on both axes.
    QTest::newRow("10 %") << flower << QSize(48, 36) << QSize(180, 135) << QSizeF(180, 135);
    QTest::newRow("one axis decides") << flower << QSize(20, 60) << QSize(240, 180) << QSizeF(240, 180);
    QTest::newRow("50 % needs all") << flower << QSize(240, 180) << QSize(480, 360) << QSizeF(480, 360);
    QTest::newRow("enlarged") << flower << QSize(960, 720) << QSize(480, 360) << QSizeF(480, 360);
    // The width decides, on both sides of each scale's bound, with a height that a lower scale would serve: the
    // wide flower.jpg takes M/8 up to 20 * M pixels wide, the tall wizard.jpg (264 x 351) up to 11 * M.
    QTest::newRow("wide, 20 wide at 1/8") << flower << QSize(20, 1) << QSize(60, 45) << QSizeF(60, 45);
    QTest::newRow("wide, 21 wide at 2/8") << flower << QSize(21, 1) << QSize(120, 90) << QSizeF(120, 90);
    QTest::newRow("wide, 40 wide at 2/8") << flower << QSize(40, 15) << QSize(120, 90) << QSizeF(120, 90);
    QTest::newRow("wide, 41 wide at 3/8") << flower << QSize(41, 15) << QSize(180, 135) << QSizeF(180, 135);
    QTest::newRow("wide, 60 wide at 3/8") << flower << QSize(60, 30) << QSize(180, 135) << QSizeF(180, 135);
    QTest::newRow("wide, 61 wide at 4/8") << flower << QSize(61, 30) << QSize(240, 180) << QSizeF(240, 180);
    QTest::newRow("wide, 80 wide at 4/8") << flower << QSize(80, 45) << QSize(240, 180) << QSizeF(240, 180);
    QTest::newRow("wide, 81 wide at 5/8") << flower << QSize(81, 45) << QSize(300, 225) << QSizeF(300, 225);
    QTest::newRow("wide, 100 wide at 5/8") << flower << QSize(100, 60) << QSize(300, 225) << QSizeF(300, 225);
    QTest::newRow("wide, 101 wide at 6/8") << flower << QSize(101, 60) << QSize(360, 270) << QSizeF(360, 270);
    QTest::newRow("wide, 120 wide at 6/8") << flower << QSize(120, 75) << QSize(360, 270) << QSizeF(360, 270);
    QTest::newRow("wide, 121 wide at 7/8") << flower << QSize(121, 75) << QSize(420, 315) << QSizeF(420, 315);
    QTest::newRow("wide, 140 wide at 7/8") << flower << QSize(140, 90) << QSize(420, 315) << QSizeF(420, 315);
    QTest::newRow("wide, 141 wide at 8/8") << flower << QSize(141, 90) << QSize(480, 360) << QSizeF(480, 360);
    QTest::newRow("tall, 11 wide at 1/8") << wizard << QSize(11, 1) << QSize(33, 44) << QSizeF(33, 43.875);
    QTest::newRow("tall, 12 wide at 2/8") << wizard << QSize(12, 1) << QSize(66, 88) << QSizeF(66, 87.75);
    QTest::newRow("tall, 22 wide at 2/8") << wizard << QSize(22, 14) << QSize(66, 88) << QSizeF(66, 87.75);
    QTest::newRow("tall, 23 wide at 3/8") << wizard << QSize(23, 14) << QSize(99, 132) << QSizeF(99, 131.625);
    QTest::newRow("tall, 33 wide at 3/8") << wizard << QSize(33, 29) << QSize(99, 132) << QSizeF(99, 131.625);
    QTest::newRow("tall, 34 wide at 4/8") << wizard << QSize(34, 29) << QSize(132, 176) << QSizeF(132, 175.5);
    QTest::newRow("tall, 44 wide at 4/8") << wizard << QSize(44, 43) << QSize(132, 176) << QSizeF(132, 175.5);
    QTest::newRow("tall, 45 wide at 5/8") << wizard << QSize(45, 43) << QSize(165, 220) << QSizeF(165, 219.375);
    QTest::newRow("tall, 55 wide at 5/8") << wizard << QSize(55, 58) << QSize(165, 220) << QSizeF(165, 219.375);
    QTest::newRow("tall, 56 wide at 6/8") << wizard << QSize(56, 58) << QSize(198, 264) << QSizeF(198, 263.25);
    QTest::newRow("tall, 66 wide at 6/8") << wizard << QSize(66, 73) << QSize(198, 264) << QSizeF(198, 263.25);
    QTest::newRow("tall, 67 wide at 7/8") << wizard << QSize(67, 73) << QSize(231, 308) << QSizeF(231, 307.125);
    QTest::newRow("tall, 77 wide at 7/8") << wizard << QSize(77, 87) << QSize(231, 308) << QSizeF(231, 307.125);
    QTest::newRow("tall, 78 wide at 8/8") << wizard << QSize(78, 87) << QSize(264, 351) << QSizeF(264, 351);
}

void ImagingTest::reducedScaleChoice() {
    QFETCH(QString, file);
    QFETCH(QSize, needed);
    QFETCH(QSize, decoded);
    QFETCH(QSizeF, extent);
    const Decoded d = Decode(Fixture(file), needed, kBackground, kDpi, kDpi);
    QVERIFY2(d.ok(), qPrintable(d.error));
    QCOMPARE(d.image.size(), decoded);
    QCOMPARE(d.extent, extent);
    QCOMPARE(d.info.ownSize, QImageReader(Fixture(file)).size());

    // testorig.jpg is 227 x 149: at 5/8 the last column and row cover part of a pixel.
    const Decoded odd = Decode(Fixture(QStringLiteral("jpg/testorig.jpg")), QSize(40, 26), kBackground, kDpi, kDpi);
    QCOMPARE(odd.image.size(), QSize(142, 94));
    QCOMPARE(odd.extent, QSizeF(227 * 5 / 8.0, 149 * 5 / 8.0));
    // Only the extent is stretched: the last part-covered column and row are not pulled in as whole pixels.
    QVERIFY(Stretch(odd.image, QSize(40, 26)) != Stretch(odd, QSize(40, 26)));
    // An extent of the whole image is the image alone.
    Decoded part;
    part.image = odd.image.copy(0, 0, 80, 50);
    part.extent = QSizeF(80, 50);
    QCOMPARE(Stretch(part.image, QSize(40, 26)), Stretch(part, QSize(40, 26)));
}

// Qt's reader gives a multi-image icon's first entry; the picture a viewer shows is the largest and deepest.
void ImagingTest::iconLargestAndDeepest() {
    const QString path = Fixture(QStringLiteral("ico/python.ico"));
    QCOMPARE(QtRead(path).size(), QSize(16, 16));
    const Decoded d = Decode(path, QSize(), kBackground, kDpi, kDpi);
    QVERIFY2(d.ok(), qPrintable(d.error));
    QCOMPARE(d.image.size(), QSize(48, 48));
    QImageReader reader(path);
    QImage largest;
    for (int i = 0; i < reader.imageCount(); ++i) {
        reader.jumpToImage(i);
        const QImage image = reader.read();
        if (image.width() == 48)
            largest = image;
    }
    QVERIFY(!largest.isNull());
    QImage laid(largest.size(), QImage::Format_RGB32);
    laid.fill(kBackground);
    QPainter(&laid).drawImage(0, 0, largest);
    QVERIFY(MeanDifference(d.image, laid) < 0.5);
}

void ImagingTest::transparencyOnBackground_data() {
    QTest::addColumn<QString>("file");
    for (const char* f : {"gif/transparent.gif", "gif/x-trans.gif", "ico/png-32bpp-alpha.ico",
                          "ico/bmp-32bpp-alpha.ico", "bmp/rgba32.bmp"})
        QTest::newRow(f) << QString::fromLatin1(f);
}

// Converting a picture with alpha straight to 24 bits turns its transparent parts black; they must show the
// canvas's background, and the opaque parts must not depend on it.
void ImagingTest::transparencyOnBackground() {
    QFETCH(QString, file);
    const QImage qt = QtRead(Fixture(file)).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(qt.hasAlphaChannel());
    const Decoded onMagenta = Decode(Fixture(file), QSize(), QColor(255, 0, 255), kDpi, kDpi);
    const Decoded onCyan = Decode(Fixture(file), QSize(), QColor(0, 255, 255), kDpi, kDpi);
    QVERIFY(onMagenta.ok() && onCyan.ok());
    int transparent = 0;
    for (int y = 0; y < qt.height(); ++y)
        for (int x = 0; x < qt.width(); ++x) {
            const int alpha = qAlpha(qt.pixel(x, y));
            if (alpha == 0) {
                ++transparent;
                QCOMPARE(onMagenta.image.pixel(x, y), qRgb(255, 0, 255));
                QCOMPARE(onCyan.image.pixel(x, y), qRgb(0, 255, 255));
            } else if (alpha == 255) {
                QCOMPARE(onMagenta.image.pixel(x, y), onCyan.image.pixel(x, y));
            }
        }
    QVERIFY(transparent > 0);
}

// An animated GIF shows its first frame.
void ImagingTest::gifFirstFrame() {
    for (const QString& file : {QStringLiteral("gif/welcome2.gif"), QStringLiteral("gif/dispose_bgnd.gif")}) {
        QImageReader reader(Fixture(file));
        QVERIFY(reader.imageCount() > 1);
        QImage first(reader.size(), QImage::Format_RGB32);
        first.fill(kBackground);
        QPainter(&first).drawImage(0, 0, reader.read());
        const Decoded d = Decode(Fixture(file), QSize(), kBackground, kDpi, kDpi);
        QVERIFY2(d.ok(), qPrintable(d.error));
        QVERIFY(MeanDifference(d.image, first) < 0.5);
        QImage second(reader.size(), QImage::Format_RGB32); // a different picture: the choice of frame shows
        second.fill(kBackground);
        QPainter(&second).drawImage(0, 0, reader.read());
        QVERIFY(MeanDifference(d.image, second) > 0.5);
    }
}

void ImagingTest::gifScreenOutsideTheFrameIsTransparent_data() {
    QTest::addColumn<QList<QRgb>>("screen");
    QTest::addColumn<QList<QRgb>>("frame");
    QTest::addColumn<int>("transparent");
    QTest::addColumn<int>("pixels");
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), green = qRgb(0, 160, 0), yellow = qRgb(250, 230, 0);
    const QList<QRgb> two{red, blue}, other{green, yellow}, none;
    // Qt's reader fills the rest of the screen with memory it never set, with the frame's table not yet read.
    QTest::newRow("frame's own table over the screen's") << other << two << -1 << 4;
    // ... with the colour of the screen's background index, here red.
    QTest::newRow("screen's table only") << two << none << -1 << 4;
    // ... with nothing: the zeros it clears the screen with, which a 32-bit picture shows black.
    QTest::newRow("frame's own table only") << none << two << -1 << 4;
    QTest::newRow("frame with a transparent colour") << other << two << 1 << 4;
    // The pixels of the frame its data does not reach are black, as they are in a frame that covers its screen,
    // not what the memory under the frame's table held.
    QTest::newRow("frame's data ends after two pixels") << other << two << -1 << 2;
    // ... and those of a frame with a transparent colour are transparent.
    QTest::newRow("transparent frame's data ends after two pixels") << other << two << 0 << 2;
}

// A GIF's screen outside its first frame is transparent, laid on the background like the frame's transparent
// pixels; the frame keeps its colours.
void ImagingTest::gifScreenOutsideTheFrameIsTransparent() {
    QFETCH(QList<QRgb>, screen);
    QFETCH(QList<QRgb>, frame);
    QFETCH(int, transparent);
    QFETCH(int, pixels);
    QTemporaryDir dir;
    const QString path =
        WriteFile(dir, QStringLiteral("small-frame.gif"), SmallFrameGif(screen, frame, transparent, pixels));
    const QList<QRgb>& colours = frame.isEmpty() ? screen : frame;
    for (const QColor background : {QColor(255, 0, 255), QColor(0, 255, 255)}) {
        const Decoded d = Decode(path, QSize(), background, kDpi, kDpi);
        QVERIFY2(d.ok(), qPrintable(d.error));
        QCOMPARE(d.image.size(), QSize(10, 10));
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                QRgb expected = background.rgb();
                if (x >= 4 && x < 6 && y >= 4 && y < 6) {
                    const int index = (x + y) & 1; // 0 1 over 1 0
                    if ((y - 4) * 2 + x - 4 >= pixels)
                        expected = transparent >= 0 ? background.rgb() : qRgb(0, 0, 0);
                    else if (index != transparent)
                        expected = colours[index];
                }
                QVERIFY2(d.image.pixel(x, y) == expected,
                         qPrintable(QStringLiteral("%1, %2: %3").arg(x).arg(y).arg(d.image.pixel(x, y), 8, 16)));
            }
    }
}

// The fixture's first frame covers 1,024 of its 10,000 pixels. Whatever the process decoded before, the rest of the
// screen is the background and the frame is the frame as Qt reads it: the same bytes every time.
void ImagingTest::gifScreenOutsideTheFrameIsTheSameEachTime() {
    const QString path = Fixture(QStringLiteral("bad/gif-uninitialised-background.gif"));
    const QRect frame(5, 10, 32, 32);
    const QImage qt = QtRead(path).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(qt.size(), QSize(100, 100));
    QTemporaryDir dir;
    QVERIFY(RandomImage(QSize(300, 200), 11).save(dir.filePath(QStringLiteral("noise.bmp")), "BMP"));
    QList<QImage> seen;
    for (const QString& before : {dir.filePath(QStringLiteral("noise.bmp")), Fixture(QStringLiteral("gif/hopper.gif")),
                                  Fixture(QStringLiteral("gif/treescap.gif"))}) {
        QVERIFY(Decode(before, QSize(), Qt::white, kDpi, kDpi).ok()); // leaves its own bytes in the memory freed
        const Decoded d = Decode(path, QSize(), kBackground, kDpi, kDpi);
        QVERIFY2(d.ok(), qPrintable(d.error));
        QCOMPARE(d.image.size(), QSize(100, 100));
        int outside = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                if (frame.contains(x, y)) {
                    QCOMPARE(d.image.pixel(x, y), qt.pixel(x, y));
                } else {
                    QCOMPARE(d.image.pixel(x, y), kBackground.rgb());
                    ++outside;
                }
            }
        QCOMPARE(outside, 8976);
        seen << d.image;
    }
    QCOMPARE(seen[1], seen[0]);
    QCOMPARE(seen[2], seen[0]);
}

void ImagingTest::badFixtures_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("cut"); // when not negative, the test refuses the file's first `cut` bytes instead
    QTest::addColumn<FailureKind>("failure");
    QTest::addColumn<QString>("reason"); // what the sentence names of the fault
    QTest::addColumn<bool>("header");    // the header alone tells: Inspect, which decodes nothing, refuses it too
    const struct {
        const char* file;
        FailureKind failure;
        const char* reason;
        bool header;
    } rows[] = {
        {"bad/truncated_jpeg.jpg", FailureKind::Damaged, "ends early", false},
        {"bad/shortfile.bmp", FailureKind::Damaged, "ends before", false},
        {"bad/badbitcount.bmp", FailureKind::Damaged, "30000 bits", true},
        {"bad/badrle.bmp", FailureKind::Damaged, "outside the picture", false},
        {"bad/reallybig.bmp", FailureKind::TooLarge, "3000000 x 2000000", true},
        // 64 bytes that ask for a picture 8,388,610 pixels wide: refused for its side, not made and stretched.
        {"bad/rle8-wide-8388610x2.bmp", FailureKind::TooLarge, "it is 8388610 x 2 pixels", true},
        {"bad/badwidth.bmp", FailureKind::Damaged, "-127 x 64", true},
        {"bad/pal8badindex.bmp", FailureKind::Damaged, "palette", false},
        {"bad/zero_width.gif", FailureKind::Damaged, "0 x 32", true},
        {"bad/decompression_bomb.gif", FailureKind::Damaged, "", false},
        {"bad/Bad_smile-incorrect-image-length.ico", FailureKind::Damaged, "directory", true},
        {"bad/crash-981fee302fe0fc543ee48292cc3d6ace7e97e633.ico", FailureKind::Damaged, "outside the file", true},
        {"bad/giflib_sample.ico", FailureKind::NotAPicture, "text", true},
        {"bad/drawing_emf_named.wmf", FailureKind::Unsupported, "EMF", true},
    };
    for (const auto& r : rows)
        QTest::newRow(r.file) << QString::fromLatin1(r.file) << -1 << r.failure << QString::fromLatin1(r.reason)
                              << r.header;
    QTest::newRow("empty .jpg file") << "jpg/hopper.jpg" << 0 << FailureKind::NotAPicture << "empty" << true;
    // 18 of its 126 records: the file ends inside a record, before the end-of-file record.
    QTest::newRow("metafile cut short") << "wmf/ant.wmf" << 3000 << FailureKind::Damaged << "last record" << true;
}

// Refused with a reason by the call that can tell, and by every later call.
void ImagingTest::badFixtures() {
    QFETCH(QString, file);
    QFETCH(int, cut);
    QFETCH(FailureKind, failure);
    QFETCH(QString, reason);
    QFETCH(bool, header);
    QTemporaryDir dir;
    QString path = Fixture(file);
    if (cut >= 0) {
        QByteArray whole;
        READ_TEST_DATA("images/" + file, whole);
        QVERIFY(whole.size() > cut);
        path = WriteFile(dir, QFileInfo(file).fileName(), whole.left(cut));
        QVERIFY(!path.isEmpty());
    }
    const Decoded decoded = Decode(path, QSize(), kBackground, kDpi, kDpi);
    QVERIFY(!decoded.ok());
    QVERIFY(decoded.image.isNull());
    QVERIFY2(decoded.failure == failure, qPrintable(decoded.error));
    QVERIFY2(decoded.error.contains(reason), qPrintable(decoded.error));
    QVERIFY(decoded.error.endsWith(QLatin1Char('.')));
    const Decoded stretched = DecodeStretched(path, QSize(20, 20), kBackground, kDpi, kDpi);
    QCOMPARE(stretched.failure, decoded.failure);
    QCOMPARE(stretched.error, decoded.error);
    const Decoded inspected = Inspect(path, kDpi, kDpi);
    QVERIFY(inspected.ok() || (inspected.failure == decoded.failure && inspected.error == decoded.error));
    QVERIFY2(inspected.ok() != header, qPrintable(inspected.error));
}

void ImagingTest::truncatedFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("keep");
    QTest::addColumn<bool>("qtAccepts"); // Qt's reader alone returns a picture, with no error
    QTest::newRow("baseline JPEG, half") << "jpg/testorig.jpg" << 0.5 << true;
    QTest::newRow("progressive JPEG, half") << "jpg/cat.jpg" << 0.5 << true;
    QTest::newRow("progressive JPEG, 90 %") << "jpg/cat.jpg" << 0.9 << true;
    QTest::newRow("24-bit BMP, half") << "bmp/rgb24.bmp" << 0.5 << true;
    QTest::newRow("24-bit BMP, one byte short") << "bmp/rgb24.bmp" << -1.0 << true;
    QTest::newRow("RLE8 BMP, half") << "bmp/pal8rle.bmp" << 0.5 << false;
    QTest::newRow("GIF, half") << "gif/hopper.gif" << 0.5 << false;
    QTest::newRow("icon, half") << "ico/hopper_256x256.ico" << 0.5 << false;
    QTest::newRow("metafile, half") << "wmf/fulltest.wmf" << 0.5 << false;
}

// Qt returns a JPEG cut short as a whole picture with a grey bottom and a BMP cut short as zeros, without error.
void ImagingTest::truncatedFiles() {
    QFETCH(QString, file);
    QFETCH(double, keep);
    QFETCH(bool, qtAccepts);
    QByteArray whole;
    READ_TEST_DATA("images/" + file, whole);
    const qint64 length = keep < 0 ? whole.size() - 1 : qint64(whole.size() * keep);
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QFileInfo(file).fileName(), whole.left(length));
    if (qtAccepts)
        QVERIFY(!QtRead(path).isNull());
    const Decoded decoded = Decode(path, QSize(), kBackground, kDpi, kDpi);
    QVERIFY(!decoded.ok());
    QVERIFY2(decoded.failure == FailureKind::Damaged, qPrintable(decoded.error));
    QCOMPARE(DecodeStretched(path, QSize(16, 16), kBackground, kDpi, kDpi).failure, FailureKind::Damaged);
}

void ImagingTest::refusedVariants_data() {
    QTest::addColumn<QString>("file"); // empty: `bytes` is the whole file
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("offset2");
    QTest::addColumn<QByteArray>("bytes2");
    QTest::addColumn<QString>("reason");
    auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    // Variants of BMP this program does not read (every other variant is read, see the BMP tests, which also refuse
    // a JPEG or PNG inside that is damaged).
    QTest::newRow("OS/2 2.x, Huffman") << "bmp/pal1.bmp" << 14 << le32(64) << 30 << le32(3) << "Huffman";
    // The precision byte of hopper.jpg's frame header, and its frame type (baseline C0 to lossless C3).
    const QString twelveBit = QStringLiteral("a 12-bit JPEG cannot be read by this program.");
    QTest::newRow("12-bit JPEG") << "jpg/hopper.jpg" << 203 << QByteArray("\x0c", 1) << -1 << QByteArray() << twelveBit;
    // Start of image, a frame header of 8 x 8 pixels at 12 bits, one component, and the end of image: no scan, which
    // libjpeg would call damage; the frame header alone says what the picture is.
    for (const char* frame : {"\xc0", "\xc1"}) {
        const QByteArray header = QByteArray("\xff\xd8\xff", 3) + frame +
                                  QByteArray("\x00\x0b\x0c\x00\x08\x00\x08\x01\x01\x11\x00\xff\xd9", 13);
        QTest::addRow("12-bit frame header alone, SOF%d", frame[0] & 15)
            << QString() << -1 << header << -1 << QByteArray() << twelveBit;
    }
    QTest::newRow("lossless JPEG") << "jpg/hopper.jpg" << 200 << QByteArray("\xc3", 1) << -1 << QByteArray()
                                   << "lossless";
}

void ImagingTest::refusedVariants() {
    QFETCH(QString, file);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(int, offset2);
    QFETCH(QByteArray, bytes2);
    QFETCH(QString, reason);
    QByteArray data = bytes;
    if (!file.isEmpty()) {
        READ_TEST_DATA("images/" + file, data);
        data.replace(offset, bytes.size(), bytes);
    }
    if (offset2 >= 0)
        data.replace(offset2, bytes2.size(), bytes2);
    QTemporaryDir dir;
    const QString path = WriteFile(dir, file.isEmpty() ? QStringLiteral("made.jpg") : QFileInfo(file).fileName(), data);
    QVERIFY(QtRead(path).isNull());
    // The header tells: Inspect refuses it for the same reason.
    const Decoded inspected = imaging::Inspect(path, kDpi, kDpi);
    QVERIFY2(inspected.failure == FailureKind::Unsupported, qPrintable(inspected.error));
    QVERIFY2(inspected.error.contains(reason), qPrintable(inspected.error));
    const Decoded decoded = Decode(path, QSize(), kBackground, kDpi, kDpi);
    QVERIFY(!decoded.ok());
    QVERIFY2(decoded.failure == FailureKind::Unsupported, qPrintable(decoded.error));
    QVERIFY2(decoded.error.contains(reason), qPrintable(decoded.error));
}

// The kind comes from the content: the name's extension neither helps nor hurts.
void ImagingTest::kindByContent() {
    QTemporaryDir dir;
    const struct {
        const char* from;
        const char* to;
        const char* format;
    } renamed[] = {
        {"bad/gif_named_jpg.jpg", "a.jpg", "gif"}, {"bmp/rgb24.bmp", "b.jpg", "bmp"},  {"jpg/cat.jpg", "c.gif", "jpeg"},
        {"wmf/ant.wmf", "d.bmp", "wmf"},           {"ico/python.ico", "e.wmf", "ico"},
    };
    for (const auto& r : renamed) {
        QByteArray picture;
        READ_TEST_DATA(QStringLiteral("images/") + QString::fromLatin1(r.from), picture);
        const QString path = WriteFile(dir, QString::fromLatin1(r.to), picture);
        const Decoded d = Decode(path, QSize(), kBackground, kDpi, kDpi);
        QVERIFY2(d.ok(), qPrintable(QStringLiteral("%1: %2").arg(QString::fromLatin1(r.from), d.error)));
        QCOMPARE(d.info.format, QString::fromLatin1(r.format));
    }
    QByteArray textIcon;
    READ_TEST_DATA(QStringLiteral("images/bad/giflib_sample.ico"), textIcon);
    const QString text = WriteFile(dir, QStringLiteral("text.gif"), textIcon);
    const Decoded textRead = Decode(text, QSize(), kBackground, kDpi, kDpi);
    QCOMPARE(textRead.failure, FailureKind::NotAPicture);
    QVERIFY2(textRead.error.contains(QLatin1String("holds text")), qPrintable(textRead.error));
    const QString png = WriteFile(dir, QStringLiteral("png.jpg"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    const Decoded pngRead = Decode(png, QSize(), kBackground, kDpi, kDpi);
    QCOMPARE(pngRead.failure, FailureKind::Unsupported);
    QVERIFY2(pngRead.error.contains(QLatin1String("PNG")), qPrintable(pngRead.error));
    const QString binary = WriteFile(dir, QStringLiteral("noise.bmp"), QByteArray("\x01\x02\x03\x00\xfe\xff", 6));
    QCOMPARE(Decode(binary, QSize(), kBackground, kDpi, kDpi).failure, FailureKind::NotAPicture);
    const Decoded missing = Decode(dir.filePath(QStringLiteral("gone.jpg")), QSize(), kBackground, kDpi, kDpi);
    QVERIFY2(missing.failure == FailureKind::CannotOpen, qPrintable(missing.error));
}

// Every good fixture cut short at several places and with bytes overwritten: whatever comes back, nothing crashes
// or hangs, and a refusal always has a reason.
void ImagingTest::corruptedFilesDoNotCrash() {
    QTemporaryDir dir;
    const QDir data(QStringLiteral(TEST_DATA_DIR));
    QVERIFY2(data.exists(QStringLiteral("images")),
             qPrintable(data.filePath(QStringLiteral("images")) + " is missing"));
    QDirIterator it(data.filePath(QStringLiteral("images")), {QStringLiteral("*.*")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int tried = 0;
    while (it.hasNext()) {
        const QString source = it.next();
        if (source.endsWith(QLatin1String(".md")) || source.contains(QLatin1String("/bad/")))
            continue;
        QByteArray whole;
        READ_TEST_DATA(data.relativeFilePath(source), whole);
        for (int variant = 0; variant < 8; ++variant) {
            QByteArray data = whole;
            if (variant < 4) {
                data.truncate(qint64(whole.size()) * (variant + 1) / 5);
            } else {
                QRandomGenerator random(quint32(variant * 7919 + whole.size()));
                for (int k = 0; k < 4; ++k)
                    data[int(random.bounded(qMin<qint64>(whole.size(), 2048)))] = char(random.generate());
            }
            const QString path = WriteFile(dir, QStringLiteral("x") + QFileInfo(source).suffix(), data);
            const Decoded d = Decode(path, QSize(64, 64), kBackground, kDpi, kDpi);
            QVERIFY(d.ok() != d.image.isNull());
            QVERIFY(d.ok() || !d.error.isEmpty());
            ++tried;
        }
    }
    QVERIFY(tried > 400);
}

void ImagingTest::metafileSizeFromFrame_data() {
    QTest::addColumn<double>("dpiX");
    QTest::addColumn<double>("dpiY");
    QTest::addColumn<QSize>("size");
    // ant.wmf: a frame of 3277 x 2130 units at 1489 units per inch.
    QTest::newRow("96 dpi") << 96.0 << 96.0 << QSize(211, 137);
    QTest::newRow("120 dpi") << 120.0 << 120.0 << QSize(264, 172);
    QTest::newRow("unequal") << 96.0 << 192.0 << QSize(211, 275);
}

void ImagingTest::metafileSizeFromFrame() {
    QFETCH(double, dpiX);
    QFETCH(double, dpiY);
    QFETCH(QSize, size);
    const QString path = Fixture(QStringLiteral("wmf/ant.wmf"));
    QCOMPARE(Inspect(path, dpiX, dpiY).info.ownSize, size);
    const Decoded d = Decode(path, QSize(), kBackground, dpiX, dpiY);
    QVERIFY2(d.ok(), qPrintable(d.error));
    QCOMPARE(d.image.size(), size);
}

// fjftest.wmf is an A4 page whose drawing starts a third of an inch from the top left corner. Mapping the scanned
// bounding box of the drawing onto the picture, as libwmf's own image output does, would put it at the corner.
void ImagingTest::metafileDrawnIntoItsFrame() {
    const Decoded d = Decode(Fixture(QStringLiteral("wmf/fjftest.wmf")), QSize(), Qt::white, kDpi, kDpi);
    QVERIFY2(d.ok(), qPrintable(d.error));
    const QRect ink = InkBox(d.image);
    QVERIFY2(ink.left() >= 28 && ink.left() <= 35 && ink.top() >= 27 && ink.top() <= 34,
             qPrintable(QStringLiteral("%1,%2").arg(ink.left()).arg(ink.top())));
    // Its first figure: a magenta square with a red border, one inch from the page's edges, one inch wide.
    QCOMPARE(d.image.pixel(144, 144), qRgb(255, 0, 255));
    QCOMPARE(d.image.pixel(96, 144), qRgb(255, 0, 0));
    QCOMPARE(d.image.pixel(144, 60), qRgb(255, 255, 255));
}

void ImagingTest::metafileCraftedHeaders_data() {
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("unitsPerInch");
    QTest::addColumn<FailureKind>("failure");
    QTest::addColumn<QString>("reason");
    QTest::newRow("zero units per inch") << 0 << 3277 << 0 << FailureKind::Damaged << "0 units per inch";
    QTest::newRow("huge units per inch") << 0 << 40 << 65535 << FailureKind::Damaged << "less than one pixel";
    QTest::newRow("one unit per inch") << -32000 << 32000 << 1 << FailureKind::TooLarge << "too large";
    QTest::newRow("empty frame") << 100 << 100 << 1489 << FailureKind::Damaged << "empty frame";
}

// A placeable header with a frame or units per inch that gives no sensible size is refused before libwmf plays it.
void ImagingTest::metafileCraftedHeaders() {
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(int, unitsPerInch);
    QFETCH(FailureKind, failure);
    QFETCH(QString, reason);
    QByteArray data;
    READ_TEST_DATA(QStringLiteral("images/wmf/ant.wmf"), data);
    qToLittleEndian<qint16>(qint16(left), data.data() + 6);
    qToLittleEndian<qint16>(qint16(right), data.data() + 10);
    qToLittleEndian<quint16>(quint16(unitsPerInch), data.data() + 14);
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("crafted.wmf"), data);
    const Decoded inspected = Inspect(path, kDpi, kDpi);
    QVERIFY(!inspected.ok());
    QVERIFY2(inspected.failure == failure, qPrintable(inspected.error));
    QVERIFY2(inspected.error.contains(reason), qPrintable(inspected.error));
    QCOMPARE(Decode(path, QSize(), kBackground, kDpi, kDpi).error, inspected.error);
}

// Drawn as vectors at the size asked for: at four times its own size a metafile is much sharper than its own-size
// drawing blown up, and each size keeps the whole picture.
void ImagingTest::metafilesLibwmfRefusedArePlayed_data() {
    using namespace wmfmaker;
    QTest::addColumn<int>("textOptions");
    QTest::addColumn<bool>("brushes");
    QTest::addColumn<int>("objects");   // declared in the header; -1: right
    QTest::addColumn<int>("largest");   // declared in the header; -1: right
    QTest::addColumn<bool>("restores"); // a RESTOREDC with nothing saved first
    QTest::newRow("right as written") << 0 << false << -1 << -1 << false;
    QTest::newRow("text with glyph indices option") << 0x0010 << false << -1 << -1 << false;
    QTest::newRow("text with right-to-left option") << 0x0080 << false << -1 << -1 << false;
    QTest::newRow("pattern brushes past the object table") << 0 << true << 1 << -1 << false;
    QTest::newRow("largest record declared too small") << 0 << false << -1 << 100 << false;
    QTest::newRow("restore with nothing saved") << 0 << false << -1 << -1 << true;
    QTest::newRow("all of them") << 0x0010 << true << 1 << 100 << true;
}

// A large placeable metafile with text and many bitmap records, as other programs write them: each of these
// made libwmf stop; they are played, bitmaps and text drawn.
void ImagingTest::metafilesLibwmfRefusedArePlayed() {
    using namespace wmfmaker;
    QFETCH(int, textOptions);
    QFETCH(bool, brushes);
    QFETCH(int, objects);
    QFETCH(int, largest);
    QFETCH(bool, restores);
    QList<QByteArray> records;
    if (restores)
        records << Record(0x0127, Words({-1}));
    records << Font(300, "Arial") << Record(0x012d, Words({0}));
    for (int i = 0; i < 40; ++i) {
        const int x = (i % 8) * 2400, y = (i / 8) * 2800;
        records << StretchDib(x, y, 2000, 2000, Dib(16, 16, 255, 0, 0));
        if (brushes)
            records << Record(0x0142, Words({5, 0}) + Dib(8, 8, 0, 255, 0));
        records << ExtTextOut(x, y + 2500, QByteArray("Label ") + QByteArray::number(i), textOptions);
    }
    Header header;
    header.objects = objects;
    header.largest = largest;
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("large.wmf"), Placeable(20000, 15000, 1440, records, header));
    const Decoded d = Decode(path, QSize(), Qt::white, kDpi, kDpi);
    QVERIFY2(d.ok(), qPrintable(d.error));
    QCOMPARE(d.image.size(), QSize(1333, 1000));
    int red = 0, dark = 0;
    for (int y = 0; y < d.image.height(); ++y)
        for (int x = 0; x < d.image.width(); ++x) {
            const QRgb p = d.image.pixel(x, y);
            red += p == qRgb(255, 0, 0);
            dark += qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100;
        }
    QVERIFY2(red > 40 * 100 * 100, qPrintable(QString::number(red))); // 40 bitmaps of about 133 x 133 pixels
    QVERIFY2(dark > 40 * 20, qPrintable(QString::number(dark)));      // and their labels
}

// A record libwmf cannot play, because it is shorter than its kind of record is: the reason says which.
void ImagingTest::metafileRecordThatCannotBePlayedIsNamed() {
    using namespace wmfmaker;
    const QByteArray line = Record(0x0213, Words({100, 100}));
    const QByteArray file = Placeable(1000, 1000, 1000, {line, line, Record(0x041b, Words({10})), line});
    QTemporaryDir dir;
    const Decoded d = Decode(WriteFile(dir, QStringLiteral("short.wmf"), file), QSize(), Qt::white, kDpi, kDpi);
    QVERIFY(!d.ok());
    QCOMPARE(d.failure, FailureKind::Damaged);
    QCOMPARE(d.error, QStringLiteral("the file is damaged (its record 3 of kind RECTANGLE cannot be played)."));
}

void ImagingTest::metafileRegionsDoNotStopTheDrawing_data() {
    using namespace wmfmaker;
    QTest::addColumn<QByteArray>("region");
    QTest::addColumn<QByteArray>("use"); // what is done with the region (object 1), after it is made
    const QByteArray region = Region(0, 0, 1000, 1000);
    // The words of the region, as some programs write them, at which libwmf stops.
    auto changed = [&](int param, int value) {
        QByteArray r = region;
        qToLittleEndian<quint16>(quint16(value), r.data() + 6 + 2 * param);
        return r;
    };
    const QByteArray mismatched = changed(16, 4); // the closing count of its scan differs from the opening one
    QTest::newRow("as Windows writes it") << region << QByteArray();
    QTest::newRow("scan counts that differ") << mismatched << QByteArray();
    QTest::newRow("odd scan count") << changed(11, 3) << QByteArray();
    QTest::newRow("more scans than it holds") << changed(5, 3) << QByteArray();
    QTest::newRow("filled") << mismatched << Record(0x0228, Words({1, 0}));
    QTest::newRow("framed") << mismatched << Record(0x0429, Words({1, 0, 1, 1}));
    QTest::newRow("painted") << mismatched << Record(0x012b, Words({1}));
    QTest::newRow("inverted") << mismatched << Record(0x012a, Words({1}));
    QTest::newRow("deleted, its place taken by the next brush") << mismatched << Record(0x01f0, Words({1}));
    QTest::newRow("right region filled") << region << Record(0x0228, Words({1, 0}));
}

// libwmf stops at a region it cannot read, where Windows draws the rest: a rectangle before the region and one
// after it are both drawn. The region is the whole frame, so that what Windows does with a region it reads, or
// with the empty one it makes of a region it cannot read, leaves the two rectangles' colours as they are.
void ImagingTest::metafileRegionsDoNotStopTheDrawing() {
    using namespace wmfmaker;
    QFETCH(QByteArray, region);
    QFETCH(QByteArray, use);
    QList<QByteArray> records{SolidBrush(255, 0, 0), Record(0x012d, Words({0})), Rectangle(100, 100, 400, 400), region};
    if (!use.isEmpty())
        records << use;
    const int blue = use == Record(0x01f0, Words({1})) ? 1 : 2;
    records << SolidBrush(0, 0, 255) << Record(0x012d, Words({blue})) << Rectangle(600, 600, 900, 900);
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("region.wmf"), Placeable(1000, 1000, 1000, records));
    const Decoded d = Decode(path, QSize(400, 400), Qt::white, kDpi, kDpi);
    QVERIFY2(d.ok(), qPrintable(d.error));
    QCOMPARE(d.image.size(), QSize(400, 400));
    QCOMPARE(QColor(d.image.pixel(100, 100)), QColor(Qt::red));
    QCOMPARE(QColor(d.image.pixel(300, 300)), QColor(Qt::blue));
}

void ImagingTest::metafileDrawsVectorsAtNeededSize() {
    const QString path = Fixture(QStringLiteral("wmf/ant.wmf"));
    const Decoded own = Decode(path, QSize(), Qt::white, kDpi, kDpi);
    const QSize big(own.image.width() * 4, own.image.height() * 4);
    const Decoded drawn = Decode(path, big, Qt::white, kDpi, kDpi);
    QVERIFY2(drawn.ok(), qPrintable(drawn.error));
    QCOMPARE(drawn.image.size(), big);
    QCOMPARE(drawn.info.ownSize, own.image.size());
    const QImage blownUp = Stretch(own.image, big);
    QVERIFY(Sharpness(drawn.image) > 2 * Sharpness(blownUp));
    // The same picture in the same place (its thin outlines stay one pixel wide at any size, as GDI draws them).
    const QRect ownBox = InkBox(own.image), drawnBox = InkBox(Stretch(drawn.image, own.image.size()));
    QVERIFY2(qAbs(ownBox.left() - drawnBox.left()) <= 1 && qAbs(ownBox.top() - drawnBox.top()) <= 1 &&
                 qAbs(ownBox.right() - drawnBox.right()) <= 1 && qAbs(ownBox.bottom() - drawnBox.bottom()) <= 1,
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(drawnBox.x())
                            .arg(drawnBox.y())
                            .arg(drawnBox.width())
                            .arg(drawnBox.height())));
    // Anti-aliased: edges hold colours between the ant's and the background's.
    QSet<QRgb> colours;
    for (int y = 0; y < drawn.image.height(); ++y)
        for (int x = 0; x < drawn.image.width(); ++x)
            colours.insert(drawn.image.pixel(x, y));
    QVERIFY(colours.size() > 100);
    // A needed size of other proportions stretches the picture into it.
    const Decoded wide = Decode(path, QSize(300, 50), Qt::white, kDpi, kDpi);
    QCOMPARE(wide.image.size(), QSize(300, 50));
}

// libwmf finds no font and plays no metafile unless pointed at the URW fonts; text must come out as glyphs.
void ImagingTest::metafileTextNeedsFonts() {
    const Decoded d = Decode(Fixture(QStringLiteral("wmf/text.wmf")), QSize(), Qt::white, kDpi, kDpi);
    QVERIFY2(d.ok(), qPrintable(d.error));
    int dark = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 150; ++x)
            dark += qGray(d.image.pixel(x, y)) < 80;
    QVERIFY(dark > 100); // the first line, "I am a string"
    const Decoded formula = Decode(Fixture(QStringLiteral("wmf/formula1.wmf")), QSize(444, 82), Qt::white, kDpi, kDpi);
    QVERIFY(formula.ok());
    QVERIFY(MeanColor(formula.image).red() < 250);
}

void ImagingTest::decodeStretchedMatchesTwoSteps_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("dst");
    QTest::newRow("progressive") << "jpg/cat.jpg" << QSize(32, 24);
    QTest::newRow("odd size, partial pixels") << "jpg/testorig.jpg" << QSize(40, 26);
    QTest::newRow("rotated") << "jpg/hopper_orientation_6.jpg" << QSize(30, 50);
    QTest::newRow("CMYK") << "jpg/pil_sample_cmyk.jpg" << QSize(50, 50);
    QTest::newRow("enlarged") << "jpg/hopper_gray.jpg" << QSize(300, 200);
    QTest::newRow("GIF") << "gif/porsche.gif" << QSize(64, 40);
    QTest::newRow("metafile") << "wmf/clock.wmf" << QSize(49, 50);
}

// The one-pass export path gives the picture that Decode followed by Stretch gives.
void ImagingTest::decodeStretchedMatchesTwoSteps() {
    QFETCH(QString, file);
    QFETCH(QSize, dst);
    const Decoded one = DecodeStretched(Fixture(file), dst, kBackground, kDpi, kDpi);
    QVERIFY2(one.ok(), qPrintable(one.error));
    QCOMPARE(one.image.size(), dst);
    const Decoded two = Decode(Fixture(file), dst, kBackground, kDpi, kDpi);
    QVERIFY(two.ok());
    QCOMPARE(one.info.ownSize, two.info.ownSize);
    // Identical but for rounding where a rotation swaps the order of the filter's two passes.
    QVERIFY(MeanDifference(one.image, Stretch(two, dst)) < 0.2);
}

// ---- Stretching ---------------------------------------------------------------------------------------------------

void ImagingTest::stretchKnownPixels_data() {
    QTest::addColumn<QSize>("dst");
    QTest::newRow("half") << QSize(32, 32);
    QTest::newRow("quarter") << QSize(16, 16);
    QTest::newRow("odd reduce") << QSize(23, 37);
    QTest::newRow("enlarge") << QSize(100, 100);
    QTest::newRow("wide, flat") << QSize(128, 8);
    QTest::newRow("one pixel") << QSize(1, 1);
}

// A checkerboard keeps its mean grey and its black top left corner; a one-pixel red frame stays on the edges,
// neither lost nor shifted inwards.
void ImagingTest::stretchKnownPixels() {
    QFETCH(QSize, dst);
    const QImage board = Checkerboard(64, 8);
    const QImage s = Stretch(board, dst);
    QCOMPARE(s.size(), dst);
    QCOMPARE(s.format(), QImage::Format_RGB32);
    QVERIFY(qAbs(MeanColor(s).red() - 128) <= 6);
    if (dst.width() >= 8 && dst.height() >= 8) {
        QVERIFY(qGray(s.pixel(0, 0)) < 80);
        QVERIFY(qGray(s.pixel(dst.width() - 1, 0)) > 175); // the top right cell is white
        QVERIFY(qGray(s.pixel(dst.width() - 1, dst.height() - 1)) < 80);
    }

    QImage frame(64, 48, QImage::Format_RGB32);
    frame.fill(Qt::white);
    for (int x = 0; x < 64; ++x)
        frame.setPixel(x, 0, qRgb(255, 0, 0)), frame.setPixel(x, 47, qRgb(255, 0, 0));
    for (int y = 0; y < 48; ++y)
        frame.setPixel(0, y, qRgb(255, 0, 0)), frame.setPixel(63, y, qRgb(255, 0, 0));
    const QImage f = Stretch(frame, dst);
    const int w = dst.width(), h = dst.height();
    if (w < 4 || h < 4)
        return;
    auto reddish = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 235; };
    QVERIFY(reddish(f.pixel(w / 2, 0)) && reddish(f.pixel(w / 2, h - 1)));
    QVERIFY(reddish(f.pixel(0, h / 2)) && reddish(f.pixel(w - 1, h / 2)));
    if (w >= 8 && h >= 8) {
        const QColor inside = MeanColor(f, QRect(w / 4, h / 4, w / 2, h / 2));
        QVERIFY(inside.green() > 245 && inside.blue() > 245);
        // Left and right edges, top and bottom edges alike: no shift to one side.
        QVERIFY(qAbs(qGreen(f.pixel(0, h / 2)) - qGreen(f.pixel(w - 1, h / 2))) <= 2);
        QVERIFY(qAbs(qGreen(f.pixel(w / 2, 0)) - qGreen(f.pixel(w / 2, h - 1))) <= 2);
    }
}

// A ramp stays a ramp: increasing, symmetric about its middle (no half-pixel shift), its ends near the ends.
void ImagingTest::stretchGradient() {
    QImage ramp(256, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 256; ++x)
            ramp.setPixel(x, y, qRgb(x, x, x));
    for (int w : {64, 100, 256, 512}) {
        const QImage s = Stretch(ramp, QSize(w, 4));
        for (int x = 1; x < w; ++x)
            QVERIFY(qRed(s.pixel(x, 2)) >= qRed(s.pixel(x - 1, 2)));
        for (int x = 0; x < w; ++x)
            QVERIFY2(qAbs(qRed(s.pixel(x, 2)) + qRed(s.pixel(w - 1 - x, 2)) - 255) <= 1,
                     qPrintable(QString::number(x)));
        QVERIFY(qRed(s.pixel(0, 2)) <= 256 / w + 1);
    }
    const QImage turned = Stretch(ramp.transformed(QTransform().rotate(90)), QSize(4, 64));
    QVERIFY(qRed(turned.pixel(2, 0)) < qRed(turned.pixel(2, 63)));
}

// Rows of an image given once, in order, as a decoder streams them into the filter.
class StreamedRows : public imaging::detail::RowSource {
public:
    explicit StreamedRows(const QImage& image) : image_(image.convertToFormat(QImage::Format_RGB32)) {}
    bool Prepare(int) override { return true; }
    const uint32_t* Row(int y) override {
        if (y < next_ - 1 || y > next_)
            return nullptr; // asked out of order: the filter would get nothing from a decoder
        next_ = y + 1;
        return reinterpret_cast<const uint32_t*>(image_.constScanLine(y));
    }
    bool Sequential() const override { return true; }

private:
    QImage image_;
    int next_ = 0;
};

// A picture with what a photo has: smooth gradients, fine noise, sharp edges of saturated colour.
QImage PhotoLike(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int noise = int(random.bounded(9)) - 4;
            const bool square = (x / 7 + y / 5) % 3 == 0;
            image.setPixel(x, y, square ? qRgb(250, 10, 20)
                                        : qRgb(std::clamp(x * 255 / size.width() + noise, 0, 255),
                                               std::clamp(y * 255 / size.height() + noise, 0, 255), 128 + noise));
        }
    return image;
}

QImage StreamedReduce(const QImage& source, QSizeF extent, QSize dst, QImage::Format format = QImage::Format_RGB32) {
    StreamedRows rows(source);
    Failure failure;
    QImage into(dst, format);
    const QImage out =
        imaging::detail::StretchRows(source.width(), source.height(), extent, rows, dst, &failure, &into);
    return out.isNull() ? QImage() : into;
}

void ImagingTest::streamedReduceMatchesWholeReduce_data() {
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSizeF>("extent");
    QTest::addColumn<QSize>("dst");
    QTest::newRow("exact half") << QSize(200, 120) << QSizeF(200, 120) << QSize(100, 60);
    QTest::newRow("half of an odd size") << QSize(201, 121) << QSizeF(201, 121) << QSize(101, 61);
    QTest::newRow("as at 10 %, widths off the vector's") << QSize(375, 250) << QSizeF(375, 250) << QSize(99, 67);
    QTest::newRow("partial pixels of a scaled decode") << QSize(151, 100) << QSizeF(150.5, 99.25) << QSize(40, 26);
    QTest::newRow("by nine, down to a few pixels") << QSize(270, 90) << QSizeF(270, 90) << QSize(30, 10);
    QTest::newRow("one column, one row") << QSize(64, 48) << QSizeF(64, 48) << QSize(1, 1);
    QTest::newRow("narrower than the taps across") << QSize(20, 200) << QSizeF(20, 200) << QSize(2, 100);
    QTest::newRow("by more than ten down") << QSize(120, 600) << QSizeF(120, 600) << QSize(60, 40);
    QTest::newRow("barely smaller, weights near one") << QSize(100, 60) << QSizeF(100, 60) << QSize(99, 59);
}

// A reduce fed row by row, as the decoder streams a photo, in fixed point gives what the floating-point filter
// gives to within a level, with the widest vector loops, the AVX2 ones and the portable ones alike to the byte, and
// what zimg's reduce of the whole picture gives but for rounding (and for the ringing at sharp edges, which zimg's
// whole pass clamps between its two passes).
void ImagingTest::streamedReduceMatchesWholeReduce() {
    using imaging::detail::FixedReduce;
    QFETCH(QSize, source);
    QFETCH(QSizeF, extent);
    QFETCH(QSize, dst);
    const QImage picture = PhotoLike(source);
    const QImage streamed = StreamedReduce(picture, extent, dst);
    QVERIFY(!streamed.isNull());
    imaging::detail::SetFixedReduce(FixedReduce::Avx2);
    const QImage avx2 = StreamedReduce(picture, extent, dst);
    imaging::detail::SetFixedReduce(FixedReduce::Portable);
    const QImage portable = StreamedReduce(picture, extent, dst);
    imaging::detail::SetFixedReduce(FixedReduce::Off);
    const QImage floating = StreamedReduce(picture, extent, dst);
    imaging::detail::SetFixedReduce(FixedReduce::Vector);
    QCOMPARE(portable, streamed);
    QCOMPARE(avx2, streamed);
    int worst = 0;
    for (int y = 0; y < dst.height(); ++y)
        for (int x = 0; x < dst.width(); ++x) {
            const QRgb a = streamed.pixel(x, y), b = floating.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    QVERIFY2(worst <= 1, qPrintable(QStringLiteral("off by %1").arg(worst)));
    QVERIFY(MeanDifference(streamed, floating) < 0.02);
    imaging::Decoded whole;
    whole.image = picture;
    whole.extent = extent;
    QVERIFY(MeanDifference(streamed, Stretch(whole, dst)) < 1);
}

// A flat area comes out exactly its colour (no level lost to rounding), opaque; the blue-green-red layout holds
// the same pixels as the 32-bit one. With each kind of loop, since each writes both layouts in its own way.
void ImagingTest::streamedReduceKeepsFlatAreasAndLayouts() {
    using imaging::detail::FixedReduce;
    for (const FixedReduce mode : {FixedReduce::Vector, FixedReduce::Avx2, FixedReduce::Portable}) {
        imaging::detail::SetFixedReduce(mode);
        for (const QRgb colour : {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(1, 128, 254), qRgb(37, 200, 99)}) {
            QImage flat(300, 200, QImage::Format_RGB32);
            flat.fill(colour);
            for (const QSize dst : {QSize(150, 100), QSize(37, 29)}) {
                const QImage out = StreamedReduce(flat, QSizeF(300, 200), dst);
                for (int y = 0; y < dst.height(); ++y)
                    for (int x = 0; x < dst.width(); ++x)
                        QCOMPARE(out.pixel(x, y), 0xff000000u | colour);
            }
        }
        const QImage picture = PhotoLike(QSize(333, 222));
        const QImage rgb32 = StreamedReduce(picture, QSizeF(333, 222), QSize(111, 74));
        const QImage bgr = StreamedReduce(picture, QSizeF(333, 222), QSize(111, 74), QImage::Format_BGR888);
        QCOMPARE(bgr.format(), QImage::Format_BGR888);
        QCOMPARE(bgr.convertToFormat(QImage::Format_RGB32), rgb32);
    }
    imaging::detail::SetFixedReduce(FixedReduce::Vector);
}

void ImagingTest::everyVectorLevelGivesThePortableBytes_data() {
    QTest::addColumn<int>("level"); // an imaging::detail::FixedReduce
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSizeF>("extent");
    QTest::addColumn<QSize>("dst");
    struct Case {
        const char* name;
        QSize source;
        QSizeF extent;
        QSize dst;
    };
    std::vector<Case> cases = {
        // Two, three, four groups of taps across (the kernel kept in registers), then more than the registers hold.
        {"barely smaller, weights near one", QSize(101, 67), QSizeF(101, 67), QSize(100, 66)},
        {"by 1.5, odd sides", QSize(255, 171), QSizeF(255, 171), QSize(170, 114)},
        {"by two, one kernel for every pixel", QSize(66, 34), QSizeF(66, 34), QSize(33, 17)},
        {"by 2.5, four groups across", QSize(40, 25), QSizeF(40, 25), QSize(16, 10)},
        {"by three, more taps than the registers", QSize(51, 27), QSizeF(51, 27), QSize(17, 9)},
        {"by five, the kernel's pixels far apart", QSize(85, 45), QSizeF(85, 45), QSize(17, 9)},
        {"by nine", QSize(153, 63), QSizeF(153, 63), QSize(17, 7)},
        {"partial pixels of a scaled decode", QSize(151, 100), QSizeF(150.5, 99.25), QSize(40, 26)},
        {"uneven steps", QSize(377, 233), QSizeF(377, 233), QSize(101, 67)},
        // Every tap down mirrored, nine rows of them: an odd number, so the last pair of rows down is half a pair.
        {"an odd number of rows down", QSize(40, 9), QSizeF(40, 9), QSize(17, 4)},
    };
    // Output widths on both sides of eight pixels (AVX2 down) and sixteen (AVX-512 down) and of their multiples,
    // each odd one past a group of four across: halved from an even width (one kernel for every pixel) and from the
    // odd width after it. Seven is the narrowest a fixed reduce takes.
    cases.push_back(Case{nullptr, QSize(8, 21), QSizeF(8, 21), QSize(7, 10)});
    for (const int w : {8, 9, 15, 16, 17, 23, 24, 25, 31, 32, 33, 47, 49})
        for (const int from : {2 * w, 2 * w + 1})
            cases.push_back(Case{nullptr, QSize(from, 21), QSizeF(from, 21), QSize(w, 10)});
    for (const auto& [level, name] : {std::pair{imaging::detail::FixedReduce::Avx2, "AVX2"},
                                      std::pair{imaging::detail::FixedReduce::Avx512, "AVX-512"}})
        for (const Case& c : cases) {
            const QByteArray what = c.name ? QByteArray(c.name)
                                           : QStringLiteral("%1 wide from %2").arg(c.dst.width()).arg(c.source.width()).toUtf8();
            QTest::addRow("%s, %s", name, what.constData()) << int(level) << c.source << c.extent << c.dst;
        }
}

// The vector loops of the fixed-point reduce, each level the processor has, give the portable loops' bytes for both
// layouts of the thumbnail's rows, on noise that takes every level and the clamps at both ends. A level the
// processor lacks is skipped, never left to pass on the narrower loops it would fall back on.
void ImagingTest::everyVectorLevelGivesThePortableBytes() {
    using imaging::detail::FixedReduce;
    QFETCH(int, level);
    QFETCH(QSize, source);
    QFETCH(QSizeF, extent);
    QFETCH(QSize, dst);
    const auto mode = FixedReduce(level);
    if (!imaging::detail::ProcessorHasLoops(mode))
        QSKIP(mode == FixedReduce::Avx512 ? "this processor has no AVX-512" : "this processor has no AVX2");
    QVERIFY(imaging::detail::ReduceFixedSuits(source.width(), extent, dst));
    const QImage picture = RandomImage(source, quint32(source.width() * 7 + dst.width()));
    struct Restore {
        ~Restore() { imaging::detail::SetFixedReduce(FixedReduce::Vector); }
    } restore;
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_BGR888}) {
        imaging::detail::SetFixedReduce(FixedReduce::Portable);
        const QImage portable = StreamedReduce(picture, extent, dst, format);
        imaging::detail::SetFixedReduce(mode);
        const QImage vector = StreamedReduce(picture, extent, dst, format);
        QVERIFY(!portable.isNull() && !vector.isNull());
        const qsizetype rowBytes = qsizetype(dst.width()) * (format == QImage::Format_BGR888 ? 3 : 4);
        for (int y = 0; y < dst.height(); ++y) {
            const char* a = reinterpret_cast<const char*>(vector.constScanLine(y));
            const char* b = reinterpret_cast<const char*>(portable.constScanLine(y));
            const qsizetype at = std::mismatch(a, a + rowBytes, b).first - a;
            QVERIFY2(at == rowBytes, qPrintable(QStringLiteral("%1: byte %2 of row %3 is %4, the portable loops' %5")
                                                    .arg(format == QImage::Format_BGR888 ? "BGR888" : "RGB32")
                                                    .arg(at)
                                                    .arg(y)
                                                    .arg(uchar(a[at]))
                                                    .arg(uchar(b[at]))));
        }
    }
}

void ImagingTest::stretchExtentAndEdgeCases() {
    const QImage source = RandomImage(QSize(40, 30), 7);
    QCOMPARE(Stretch(source, source.size()), source);
    QVERIFY(Stretch(QImage(), QSize(10, 10)).isNull());
    QVERIFY(Stretch(source, QSize(0, 10)).isNull());
    QCOMPARE(Stretch(RandomImage(QSize(1, 1), 3), QSize(50, 20)).size(), QSize(50, 20));
    QCOMPARE(Stretch(RandomImage(QSize(3000, 1), 3), QSize(2, 2)).size(), QSize(2, 2));

    // Only a decoded picture's extent is stretched: the pixels past it only round off its edge.
    QImage smooth(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            smooth.setPixel(x, y, qRgb(x * 6, y * 8, 100));
    Decoded d;
    d.image = smooth;
    d.extent = QSizeF(30, 20);
    QVERIFY(MeanDifference(Stretch(d, QSize(15, 10)), Stretch(smooth.copy(0, 0, 30, 20), QSize(15, 10))) < 1);
    QVERIFY(MeanDifference(Stretch(d, QSize(15, 10)), Stretch(smooth, QSize(15, 10))) > 10);

    QImage transparent(8, 8, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    QCOMPARE(Stretch(transparent, QSize(4, 4)).pixel(1, 1), qRgb(255, 255, 255));
}

void ImagingTest::stretchRefusesSidesPastTheLimits_data() {
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("dst");
    QTest::addColumn<QString>("refusal"); // the start of the reason, or empty when the stretch is made
    const QString picture = QStringLiteral("the picture is too large to load (it is ");
    const QString thumbnail = QStringLiteral("the thumbnail is too large to make (it would be ");
    QTest::newRow("source 65535 wide") << QSize(65535, 2) << QSize(16, 2) << QString();
    QTest::newRow("source 65536 wide") << QSize(65536, 2) << QSize(16, 2) << picture + "65536 x 2";
    QTest::newRow("source 65536 high") << QSize(2, 65536) << QSize(2, 16) << picture + "2 x 65536";
    QTest::newRow("onto 65535 wide") << QSize(3, 2) << QSize(65535, 2) << QString();
    QTest::newRow("onto 65536 wide") << QSize(3, 2) << QSize(65536, 2) << thumbnail + "65536 x 2";
    QTest::newRow("onto 65536 high") << QSize(3, 2) << QSize(2, 65536) << thumbnail + "2 x 65536";
    QTest::newRow("onto more pixels than a canvas holds")
        << QSize(3, 2) << QSize(8000, 5000) << thumbnail + "8000 x 5000";
    QTest::newRow("onto one pixel more than a canvas holds")
        << QSize(3, 2) << QSize(12153, 2761) << thumbnail + "12153 x 2761 pixels, and this program makes thumbnails of "
                                                            "up to 33 million pixels and 65535 pixels a side).";
}

// The filter is never set up for a side past the limits, the source's or the destination's: Stretch gives no
// picture (nor Qt's scaling in its place), and the filter under it says why. A stretch at the limits is made.
void ImagingTest::stretchRefusesSidesPastTheLimits() {
    QFETCH(QSize, source);
    QFETCH(QSize, dst);
    QFETCH(QString, refusal);
    const QImage image = RandomImage(source, 5);
    const QImage stretched = Stretch(image, dst);
    QCOMPARE(stretched.isNull(), !refusal.isEmpty());
    if (!stretched.isNull())
        QCOMPARE(stretched.size(), dst);
    // Both ways the filter reads a source: rows at will, and rows once in order as a decoder gives them.
    for (const bool streamed : {false, true}) {
        class Rows : public imaging::detail::RowSource {
        public:
            Rows(const QImage& image, bool streamed) : image_(image), streamed_(streamed) {}
            bool Prepare(int) override { return true; }
            const uint32_t* Row(int y) override { return reinterpret_cast<const uint32_t*>(image_.constScanLine(y)); }
            bool Sequential() const override { return streamed_; }

        private:
            const QImage& image_;
            bool streamed_;
        } rows(image, streamed);
        Failure failure;
        const QImage out =
            imaging::detail::StretchRows(source.width(), source.height(), QSizeF(source), rows, dst, &failure);
        QCOMPARE(out.isNull(), !refusal.isEmpty());
        if (refusal.isEmpty())
            continue;
        QCOMPARE(failure.kind, FailureKind::TooLarge);
        QVERIFY2(QString::fromStdString(failure.sentence).startsWith(refusal), failure.sentence.c_str());
    }
}

void ImagingTest::decodeStretchedRefusesACanvasPastTheLimits_data() {
    QTest::addColumn<QSize>("dst");
    QTest::addColumn<bool>("made");
    QTest::newRow("65535 x 2") << QSize(65535, 2) << true;
    QTest::newRow("65536 x 2") << QSize(65536, 2) << false;
    QTest::newRow("2 x 65536") << QSize(2, 65536) << false;
    QTest::newRow("8000 x 5000") << QSize(8000, 5000) << false;
    // Exactly the most pixels a canvas may have (those of a picture held at its own size, 2^25), and one more.
    QTest::newRow("8192 x 4096, the most pixels") << QSize(8192, 4096) << true;
    QTest::newRow("12153 x 2761, one pixel more") << QSize(12153, 2761) << false;
}

// A thumbnail past the canvas limits is refused before the file is read, for every kind of picture, whether the
// decoder streams into the filter (JPEG) or the decoded picture is stretched after (GIF), with the reason
// CanvasRefusal gives.
void ImagingTest::decodeStretchedRefusesACanvasPastTheLimits() {
    QFETCH(QSize, dst);
    QFETCH(bool, made);
    QCOMPARE(imaging::CanvasRefusal(dst).isEmpty(), made);
    for (const char* file : {"jpg/flower.jpg", "gif/porsche.gif"}) {
        const Decoded d = DecodeStretched(Fixture(QString::fromLatin1(file)), dst, kBackground, kDpi, kDpi);
        QCOMPARE(d.ok(), made);
        if (made) {
            QCOMPARE(d.image.size(), dst);
            continue;
        }
        QCOMPARE(d.failure, FailureKind::TooLarge);
        QCOMPARE(d.error, imaging::CanvasRefusal(dst));
        QVERIFY(d.image.isNull());
    }
}

// ---- Saving -------------------------------------------------------------------------------------------------------

void ImagingTest::saveBmpLayout_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<quint32>("ppm");
    QTest::newRow("1 x 1") << QSize(1, 1) << 96.0 << 3780u;
    QTest::newRow("3 x 2, row padding") << QSize(3, 2) << 96.0 << 3780u;
    QTest::newRow("127 x 64") << QSize(127, 64) << 120.0 << 4724u;
    QTest::newRow("320 x 240") << QSize(320, 240) << 72.0 << 2835u;
}

void ImagingTest::saveBmpLayout() {
    QFETCH(QSize, size);
    QFETCH(double, dpi);
    QFETCH(quint32, ppm);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("thumbnail_x.bmp"));
    const QImage image = RandomImage(size, quint32(size.width() * 31 + size.height()));
    Failure error;
    QVERIFY2(SaveBmp24(image, path, dpi, dpi, &error), error.sentence.c_str());

    BmpHeader h{ReadFile(path)};
    QVERIFY2(h.raw.size() >= 54, qPrintable(QStringLiteral("%1 holds only %2 bytes").arg(path).arg(h.raw.size())));
    const quint32 stride = quint32((size.width() * 3 + 3) / 4 * 4);
    QCOMPARE(h.raw.left(2), QByteArray("BM"));
    QCOMPARE(h.at32(2), quint32(h.raw.size()));
    QCOMPARE(quint32(h.raw.size()), 54 + stride * quint32(size.height()));
    QCOMPARE(h.at32(10), 54u);
    QCOMPARE(h.at32(14), 40u);
    QCOMPARE(h.s32(18), size.width());
    QCOMPARE(h.s32(22), size.height()); // positive: bottom-up
    QCOMPARE(h.at16(26), quint16(1));
    QCOMPARE(h.at16(28), quint16(24));
    QCOMPARE(h.at32(30), 0u); // BI_RGB
    QCOMPARE(h.at32(34), stride * quint32(size.height()));
    QCOMPARE(h.at32(38), ppm);
    QCOMPARE(h.at32(42), ppm);
    QCOMPARE(h.at32(46), 0u);
    // The first row in the file is the picture's bottom row, blue first.
    const QRgb bottomLeft = image.pixel(0, size.height() - 1);
    QCOMPARE(uchar(h.raw[54]), uchar(qBlue(bottomLeft)));
    QCOMPARE(uchar(h.raw[55]), uchar(qGreen(bottomLeft)));
    QCOMPARE(uchar(h.raw[56]), uchar(qRed(bottomLeft)));
    const QImage back = QImage(path).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(back, image);
    QCOMPARE(FilesIn(QDir(dir.path())), QStringList{QStringLiteral("thumbnail_x.bmp")});
}

void ImagingTest::saveBmpWritesEitherLayoutAlike_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("1 wide, 1 byte of padding") << QSize(1, 3);
    QTest::newRow("2 wide, 2 bytes of padding") << QSize(2, 3);
    QTest::newRow("3 wide, 3 bytes of padding") << QSize(3, 3);
    QTest::newRow("4 wide, no padding") << QSize(4, 3);
    QTest::newRow("5 wide, 1 byte of padding") << QSize(5, 3);
    // More rows than one write takes, with and without padding after each.
    QTest::newRow("taller than a write, padded") << QSize(5, 2 * IOV_MAX + 1);
    QTest::newRow("taller than a write, unpadded") << QSize(4, IOV_MAX + 1);
}

// An image already in blue-green-red bytes, its rows further apart than the file's and with other bytes between
// them, gives the very file its RGB32 twin gives: the rows' pixels, bottom first, each padded with zeros.
void ImagingTest::saveBmpWritesEitherLayoutAlike() {
    QFETCH(QSize, size);
    const int w = size.width(), h = size.height();
    const QImage rgb = RandomImage(size, quint32(w * 7 + h));
    const qsizetype bytesPerLine = (w * 3 + 3) / 4 * 4 + 8;
    QByteArray memory(bytesPerLine * h, char(0xa5));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = rgb.pixel(x, y);
            char* at = memory.data() + y * bytesPerLine + x * 3;
            at[0] = char(qBlue(p));
            at[1] = char(qGreen(p));
            at[2] = char(qRed(p));
        }
    const QImage bgr(reinterpret_cast<const uchar*>(memory.constData()), w, h, bytesPerLine, QImage::Format_BGR888);
    QCOMPARE(bgr.convertToFormat(QImage::Format_RGB32), rgb);

    QTemporaryDir dir;
    const QString fromRgb = dir.filePath(QStringLiteral("rgb.bmp")), fromBgr = dir.filePath(QStringLiteral("bgr.bmp"));
    Failure error;
    QVERIFY2(SaveBmp24(rgb, fromRgb, kDpi, kDpi, &error), error.sentence.c_str());
    QVERIFY2(SaveBmp24(bgr, fromBgr, kDpi, kDpi, &error), error.sentence.c_str());
    const QByteArray file = ReadFile(fromRgb);
    QCOMPARE(ReadFile(fromBgr), file);

    const int stride = (w * 3 + 3) / 4 * 4;
    QCOMPARE(file.size(), qsizetype(54 + stride * h));
    for (int row = 0; row < h; ++row)
        for (int k = w * 3; k < stride; ++k)
            QCOMPARE(int(uchar(file[54 + row * stride + k])), 0);
    QCOMPARE(QImage(fromRgb).convertToFormat(QImage::Format_RGB32), rgb);
}

void ImagingTest::saveBmpReplacesAndLaysAlphaOnWhite() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.bmp"));
    QVERIFY(SaveBmp24(RandomImage(QSize(50, 50), 1), path, kDpi, kDpi, nullptr));
    const QImage second = RandomImage(QSize(20, 10), 2);
    QVERIFY(SaveBmp24(second, path, kDpi, kDpi, nullptr));
    QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB32), second);

    QImage alpha(4, 4, QImage::Format_ARGB32);
    alpha.fill(Qt::transparent);
    alpha.setPixel(1, 1, qRgba(10, 20, 30, 255));
    QCOMPARE(alpha.convertToFormat(QImage::Format_RGB32).pixel(0, 0), qRgb(0, 0, 0)); // what a plain save writes
    QVERIFY(SaveBmp24(alpha, path, kDpi, kDpi, nullptr));
    const QImage back(path);
    QCOMPARE(back.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(back.pixel(1, 1), qRgb(10, 20, 30));
    Failure error;
    QVERIFY(!SaveBmp24(QImage(), path, kDpi, kDpi, &error));
    QVERIFY(error);
    QVERIFY(!error.sentence.empty());
}

// Written in two steps, the file has no name of its own (or a hidden one, where the file system has no unnamed
// files) until it is committed; the old thumbnail of the name stays as it was meanwhile, and one let go uncommitted
// leaves nothing behind.
void ImagingTest::writtenBmpTakesItsNameOnlyWhenCommitted() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.bmp"));
    QVERIFY(SaveBmp24(RandomImage(QSize(8, 8), 1), path, kDpi, kDpi, nullptr));
    const QByteArray before = ReadFile(path);
    const QImage next = RandomImage(QSize(30, 20), 2);
    {
        imaging::PendingBmp dropped;
        QVERIFY(imaging::WriteBmp24(RandomImage(QSize(9, 9), 3), path, kDpi, kDpi, &dropped, nullptr));
        QVERIFY(FilesIn(QDir(dir.path())).size() <= 2);
        QCOMPARE(ReadFile(path), before);
    }
    QCOMPARE(FilesIn(QDir(dir.path())), QStringList{QStringLiteral("t.bmp")});
    imaging::PendingBmp pending;
    QVERIFY(imaging::WriteBmp24(next, path, kDpi, kDpi, &pending, nullptr));
    QCOMPARE(ReadFile(path), before);
    imaging::PendingBmp moved = std::move(pending);
    Failure error;
    QVERIFY(!pending.Commit(&error)); // moved from: nothing of its own to name
    QVERIFY(error);
    QVERIFY(moved.Commit(nullptr));
    QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB32), next);
    QCOMPARE(FilesIn(QDir(dir.path())), QStringList{QStringLiteral("t.bmp")});
}

// A process killed after it wrote a thumbnail and before it named it leaves no file behind.
void ImagingTest::aKilledSaveLeavesNothing() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.bmp"));
    const QImage image = RandomImage(QSize(40, 30), 4);
    const pid_t child = fork();
    if (child == 0) {
        imaging::PendingBmp pending;
        const bool written = imaging::WriteBmp24(image, path, kDpi, kDpi, &pending, nullptr);
        ::kill(getpid(), written ? SIGKILL : SIGTERM);
        _exit(1);
    }
    int status = 0;
    QVERIFY(waitpid(child, &status, 0) == child);
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Where the file system has no unnamed files, the hidden one is removed by the next save in the folder.
    QVERIFY(SaveBmp24(image, dir.filePath(QStringLiteral("u.bmp")), kDpi, kDpi, nullptr));
    QCOMPARE(FilesIn(QDir(dir.path())), QStringList{QStringLiteral("u.bmp")});
}

// Hidden temporary files left by a killed run are removed by the first save in their folder, but not one that a
// live run still writes (it holds its lock).
void ImagingTest::leftoversOfAKilledRunAreRemoved() {
    QTemporaryDir dir;
    QVERIFY(!WriteFile(dir, QStringLiteral(".thumbnail-left.tmp"), QByteArray(100, 'x')).isEmpty());
    QVERIFY(!WriteFile(dir, QStringLiteral(".thumbnail-live.tmp"), QByteArray(100, 'y')).isEmpty());
    QVERIFY(!WriteFile(dir, QStringLiteral(".thumbnail-notes.txt"), "mine").isEmpty());
    const int live = ::open(QFile::encodeName(dir.filePath(QStringLiteral(".thumbnail-live.tmp"))).constData(),
                            O_RDONLY | O_CLOEXEC);
    QVERIFY(live >= 0);
    // A lock of another run: another open file description, as another process has.
    QVERIFY(::flock(live, LOCK_EX) == 0);
    QVERIFY(SaveBmp24(RandomImage(QSize(4, 4), 5), dir.filePath(QStringLiteral("t.bmp")), kDpi, kDpi, nullptr));
    ::close(live);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{".thumbnail-live.tmp", ".thumbnail-notes.txt", "t.bmp"}));
}

// While folders are kept (a run), a destination replaced by a link or removed does not send the rest of the run
// elsewhere: the thumbnails go on into the folder first opened, or fail with the folder's reason.
void ImagingTest::aRunStaysInTheFolderItOpened_data() {
    QTest::addColumn<bool>("removed");
    QTest::newRow("replaced by a link") << false;
    QTest::newRow("removed") << true;
}
void ImagingTest::aRunStaysInTheFolderItOpened() {
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("thumbs"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(chosen));
    QVERIFY(QDir().mkpath(elsewhere));
    const QImage image = RandomImage(QSize(6, 6), 6);
    imaging::KeepFolders run;
    QVERIFY(SaveBmp24(image, chosen + QStringLiteral("/a.bmp"), kDpi, kDpi, nullptr));
    if (removed) {
        QVERIFY(QDir(chosen).removeRecursively());
    } else {
        QVERIFY(QDir().rename(chosen, dir.filePath(QStringLiteral("moved"))));
        QVERIFY(QFile::link(elsewhere, chosen));
    }
    Failure why;
    const bool saved = SaveBmp24(image, chosen + QStringLiteral("/b.bmp"), kDpi, kDpi, &why);
    QVERIFY(QDir(elsewhere).isEmpty());
    if (removed) {
        QVERIFY(!saved);
        QCOMPARE(why.kind, FailureKind::FolderMissing);
    } else {
        QVERIFY2(saved, why.sentence.c_str());
        QCOMPARE(FilesIn(QDir(dir.filePath(QStringLiteral("moved")))), (QStringList{"a.bmp", "b.bmp"}));
    }
}

void ImagingTest::saveBmpFailureKeepsOldFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<FailureKind>("failure");
    QTest::newRow("read-only folder") << "readonly" << FailureKind::NotWritable;
    QTest::newRow("parent is a file") << "file" << FailureKind::NotAFolder;
    QTest::newRow("missing folder") << "missing" << FailureKind::FolderMissing;
    QTest::newRow("name too long") << "long" << FailureKind::NameRefused;
}

// A save that cannot be made leaves the old thumbnail as it was and no temporary file behind.
void ImagingTest::saveBmpFailureKeepsOldFile() {
    QFETCH(QString, kind);
    QFETCH(FailureKind, failure);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    const QString old = folder + QStringLiteral("/thumbnail_a.bmp");
    QVERIFY(SaveBmp24(RandomImage(QSize(8, 8), 5), old, kDpi, kDpi, nullptr));
    const QByteArray before = ReadFile(old);

    QString target = old;
    if (kind == QLatin1String("readonly")) {
        if (geteuid() == 0)
            QSKIP("Permissions do not stop root; the other rows cover failed saves.");
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    } else if (kind == QLatin1String("file")) {
        target = old + QStringLiteral("/thumbnail_b.bmp");
    } else if (kind == QLatin1String("missing")) {
        target = folder + QStringLiteral("/gone/thumbnail_a.bmp");
    } else {
        target = folder + QLatin1Char('/') + QString(300, QLatin1Char('n')) + QStringLiteral(".bmp");
    }
    Failure error;
    const bool saved = SaveBmp24(RandomImage(QSize(64, 64), 6), target, kDpi, kDpi, &error);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!saved);
    QVERIFY2(error.kind == failure, error.sentence.c_str());
    QCOMPARE(ReadFile(old), before);
    QCOMPARE(FilesIn(QDir(folder)), QStringList{QStringLiteral("thumbnail_a.bmp")});
    if (kind == QLatin1String("long")) {
        // The refused name is given whole, also when the folder is shown as a drive's root ("C:\").
        const QString name = QFileInfo(target).fileName();
        for (const QString& shown : {QStringLiteral("C:\\"), QStringLiteral("C:\\out")}) {
            QVERIFY(!SaveBmp24(RandomImage(QSize(4, 4), 7), target, kDpi, kDpi, &error, shown));
            QCOMPARE(QString::fromStdString(error.sentence),
                     QStringLiteral("the file system refuses the name %1.").arg(name));
        }
    }
}

// A full disk, imitated by a limit on file size (writes past it fail with an error as on a full disk): the write
// fails part way, and the old thumbnail of that name is still there, unchanged.
void ImagingTest::saveBmpDiskFullKeepsOldFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("thumbnail_a.bmp"));
    QVERIFY(SaveBmp24(RandomImage(QSize(8, 8), 5), path, kDpi, kDpi, nullptr));
    const QByteArray before = ReadFile(path);

    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    Failure error;
    const bool ok = SaveBmp24(RandomImage(QSize(200, 200), 6), path, kDpi, kDpi, &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    QVERIFY(!ok);
    QVERIFY2(error.kind == FailureKind::DiskFull, error.sentence.c_str());
    QCOMPARE(ReadFile(path), before);
    QCOMPARE(FilesIn(QDir(dir.path())), QStringList{QStringLiteral("thumbnail_a.bmp")});
}

namespace {
// A disk on which one of the writer's calls fails, with `error` (saveBmpFailingLateLeavesNothing).
namespace failingdisk {
enum Call { Write, WritePartWay, Flush, Close };
Call call = Write;
int error = 0;
bool unnamedFiles = true; // whether the file system makes unnamed files
bool unnamedMade = false; // whether the save wrote one
bool failed = false;      // whether the call failed
int writes = 0;           // the writes of the save so far

imaging::detail::WriterCalls Calls() {
    imaging::detail::WriterCalls calls = imaging::detail::SystemWriterCalls();
    calls.openUnnamed = [](int dirFd) {
        if (!unnamedFiles) {
            errno = EOPNOTSUPP;
            return -1;
        }
        const int fd = imaging::detail::SystemWriterCalls().openUnnamed(dirFd);
        unnamedMade = fd >= 0;
        return fd;
    };
    calls.writev = [](int fd, const iovec* iov, int count) -> ssize_t {
        if (call == WritePartWay && writes++ == 0)
            return ::write(fd, iov[0].iov_base, iov[0].iov_len); // the header alone; the rest fails
        if (call == Write || call == WritePartWay) {
            failed = true;
            errno = error;
            return -1;
        }
        return ::writev(fd, iov, count);
    };
    calls.fdatasync = [](int fd) {
        if (call != Flush)
            return ::fdatasync(fd);
        failed = true;
        errno = error;
        return -1;
    };
    calls.close = [](int fd) {
        if (call != Close)
            return ::close(fd);
        ::close(fd); // as Linux does: the descriptor is gone whatever close says
        failed = true;
        errno = error;
        return -1;
    };
    return calls;
}
} // namespace failingdisk
} // namespace

void ImagingTest::saveBmpFailingLateLeavesNothing_data() {
    QTest::addColumn<int>("call"); // a failingdisk::Call
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("unnamed"); // the file is written unnamed (O_TMPFILE), or under a hidden name
    QTest::addColumn<bool>("old");     // a thumbnail of the name is there from an earlier run
    QTest::addColumn<FailureKind>("kind");
    QTest::addColumn<QString>("reason");
    const QString io = QStringLiteral("the disk could not be written to (an input or output error).");
    const QString full = QStringLiteral("the disk is full.");
    struct Fault {
        const char* name;
        failingdisk::Call call;
        int error;
        FailureKind kind;
        QString reason;
    };
    const Fault faults[] = {
        {"write: input or output error", failingdisk::Write, EIO, FailureKind::WriteError, io},
        {"write after the header: disk full", failingdisk::WritePartWay, ENOSPC, FailureKind::DiskFull, full},
        {"flush: input or output error", failingdisk::Flush, EIO, FailureKind::WriteError, io},
        {"flush: disk full", failingdisk::Flush, ENOSPC, FailureKind::DiskFull, full},
        {"close: input or output error", failingdisk::Close, EIO, FailureKind::WriteError, io},
        {"close: over quota", failingdisk::Close, EDQUOT, FailureKind::DiskFull, full},
    };
    for (const Fault& f : faults)
        for (const bool unnamed : {true, false})
            for (const bool old : {true, false})
                QTest::addRow("%s, %s file, %s", f.name, unnamed ? "unnamed" : "named",
                              old ? "over an old thumbnail" : "no old thumbnail")
                    << int(f.call) << f.error << unnamed << old << f.kind << f.reason;
}

// A write, a flush or a close of the thumbnail's file that fails fails the save with its reason, and leaves the
// folder as it was: no thumbnail, whole or in part, no temporary file, the old thumbnail of the name unchanged.
void ImagingTest::saveBmpFailingLateLeavesNothing() {
    QFETCH(int, call);
    QFETCH(int, error);
    QFETCH(bool, unnamed);
    QFETCH(bool, old);
    QFETCH(FailureKind, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("thumbnail_a.bmp"));
    QByteArray before;
    if (old) {
        QVERIFY(SaveBmp24(RandomImage(QSize(8, 8), 5), path, kDpi, kDpi, nullptr));
        before = ReadFile(path);
    }
    failingdisk::call = failingdisk::Call(call);
    failingdisk::error = error;
    failingdisk::unnamedFiles = unnamed;
    failingdisk::unnamedMade = failingdisk::failed = false;
    failingdisk::writes = 0;
    struct Restore {
        ~Restore() { imaging::detail::BmpWriterCalls() = imaging::detail::SystemWriterCalls(); }
    } restore;
    imaging::detail::BmpWriterCalls() = failingdisk::Calls();
    Failure why;
    const bool saved = SaveBmp24(RandomImage(QSize(64, 64), 6), path, kDpi, kDpi, &why, QStringLiteral("C:\\Thumbs"));
    if (unnamed && !failingdisk::unnamedMade)
        QSKIP("The file system of the temporary folder makes no unnamed files; the named rows cover the writer.");
    QVERIFY(failingdisk::failed);
    QVERIFY(!saved);
    QCOMPARE(why.kind, kind);
    QCOMPARE(QString::fromStdString(why.sentence), reason);
    if (old) {
        QCOMPARE(FilesIn(QDir(dir.path())), QStringList{QStringLiteral("thumbnail_a.bmp")});
        QCOMPARE(ReadFile(path), before);
    } else {
        QCOMPARE(FilesIn(QDir(dir.path())), QStringList());
    }
}

void ImagingTest::saveBmpNeverWritesThroughALink_data() {
    QTest::addColumn<QString>("pointsTo");
    QTest::newRow("link to a file outside") << "file";
    QTest::newRow("link to a missing file") << "missing";
    QTest::newRow("link to a folder outside") << "folder";
}

// A link in the destination folder that carries the thumbnail's name is replaced by the thumbnail, as a rename
// replaces it; what it points to, outside the folder, stays as it was and nothing new appears there.
void ImagingTest::saveBmpNeverWritesThroughALink() {
    QFETCH(QString, pointsTo);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("dst")), outside = dir.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(outside));
    const QString victim = outside + QStringLiteral("/victim");
    if (pointsTo == QLatin1String("file"))
        QVERIFY(!WriteFile(dir, QStringLiteral("outside/victim"), "keep me").isEmpty());
    const QString target = pointsTo == QLatin1String("folder") ? outside : victim;
    const QString link = folder + QStringLiteral("/thumbnail_a.bmp");
    QVERIFY(QFile::link(target, link));
    const QStringList outsideBefore = QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const QImage image = RandomImage(QSize(16, 8), 3);
    Failure error;
    QVERIFY2(SaveBmp24(image, link, kDpi, kDpi, &error), error.sentence.c_str());
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(QImage(link).convertToFormat(QImage::Format_RGB32), image);
    QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), outsideBefore);
    if (pointsTo == QLatin1String("file"))
        QCOMPARE(ReadFile(victim), QByteArray("keep me"));
    QCOMPARE(FilesIn(QDir(folder)), QStringList{QStringLiteral("thumbnail_a.bmp")});
}

void ImagingTest::saveBmpOnAFullDiskSaysSo_data() {
    QTest::addColumn<int>("fillTo"); // bytes of the small disk taken before the save
    QTest::newRow("full before the save") << -1;
    QTest::newRow("full during the save") << 16 * 1024;
}

// A small disk of its own (a tmpfs, which needs root; skipped elsewhere): the reason is the full disk, whichever
// write or flush hits it, and the old thumbnail stays.
void ImagingTest::saveBmpOnAFullDiskSaysSo() {
    QFETCH(int, fillTo);
    QTemporaryDir dir;
    const QString mount = dir.filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(mount));
    const QByteArray where = QFile::encodeName(mount);
    if (::mount("tmpfs", where.constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("A small disk of its own needs root and tmpfs; saveBmpDiskFullKeepsOldFile covers a limited file.");
    struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount(at.constData()); }
    } unmount{where};
    const QString old = mount + QStringLiteral("/thumbnail_a.bmp");
    QVERIFY(SaveBmp24(RandomImage(QSize(8, 8), 5), old, kDpi, kDpi, nullptr));
    const QByteArray before = ReadFile(old);
    {
        QFile filler(mount + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(1024, 'x');
        qint64 total = 0;
        while ((fillTo < 0 || total < 64 * 1024 - fillTo) && filler.write(block) == block.size() && filler.flush())
            total += block.size();
    }
    Failure error;
    QVERIFY(!SaveBmp24(RandomImage(QSize(100, 100), 6), old, kDpi, kDpi, &error));
    QCOMPARE(error.kind, FailureKind::DiskFull);
    QCOMPARE(error.sentence, std::string("the disk is full."));
    QCOMPARE(ReadFile(old), before);
    QCOMPARE(FilesIn(QDir(mount)), QStringList({QStringLiteral("filler"), QStringLiteral("thumbnail_a.bmp")}));
}

// A read-only file of the thumbnail's name is left alone, as Windows leaves it; the reason names the file the way
// the caller shows the folder.
void ImagingTest::saveBmpRefusesAReadOnlyFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("thumbnail_3.bmp"));
    QVERIFY(SaveBmp24(RandomImage(QSize(8, 8), 5), path, kDpi, kDpi, nullptr));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = ReadFile(path);
    Failure error;
    QVERIFY(!SaveBmp24(RandomImage(QSize(9, 9), 6), path, kDpi, kDpi, &error, QStringLiteral("C:\\Thumbs")));
    QCOMPARE(error.kind, FailureKind::ReadOnly);
    // The file is named as the user knows the folder, not by the host's path.
    QCOMPARE(error.sentence, std::string("the file C:\\Thumbs\\thumbnail_3.bmp is read-only."));
    QCOMPARE(ReadFile(path), before);
    QCOMPARE(FilesIn(QDir(dir.path())), QStringList{QStringLiteral("thumbnail_3.bmp")});
}

QTEST_MAIN(ImagingTest)
#include "tst_imaging.moc"
