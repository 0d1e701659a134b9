// The BMP reader: every variant Windows reads, made here from pictures of known pixels; damaged RLE data refused
// with its reason; pixels a file does not set are the same whatever was decoded before; real files read as Qt
// reads them where Qt reads them right.
#include "bmpmaker.h"
#include "imaging.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(bmpmaker::Spec)

using bmpmaker::Rle;
using bmpmaker::Spec;
using imaging::Decode;
using imaging::Decoded;

namespace {

const double kDpi = 96;
const QColor kBackground(255, 0, 255);

QString Data(const QString& name) {
    return QStringLiteral(TEST_DATA_DIR "/images/") + name;
}

// A data file the test needs; missing, the test fails naming it.
QByteArray ReadData(const QString& name) {
    QFile f(Data(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& data) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        return {};
    return path;
}

// The largest difference of one channel between two pictures of the same size; 256 for different sizes.
int MaxDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return 256;
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most =
                qMax(most, qMax(qAbs(qRed(p) - qRed(q)), qMax(qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q)))));
        }
    return most;
}

// The expected picture as the canvas shows it: its transparent parts on the background.
QImage OnBackground(const QImage& image) {
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(kBackground);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const double a = qAlpha(p) / 255.0;
            out.setPixel(x, y,
                         qRgb(qRound(qRed(p) * a + kBackground.red() * (1 - a)),
                              qRound(qGreen(p) * a + kBackground.green() * (1 - a)),
                              qRound(qBlue(p) * a + kBackground.blue() * (1 - a))));
        }
    return out;
}

Spec Variant(int header, int bpp, int compression, Rle rle = Rle::EveryRowEnded) {
    Spec s;
    s.header = header;
    s.bpp = bpp;
    s.compression = compression;
    s.rle = rle;
    return s;
}

Spec WithMasks(Spec s, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    s.masks[0] = r;
    s.masks[1] = g;
    s.masks[2] = b;
    s.masks[3] = a;
    return s;
}

Spec WithPalette(Spec s, int entries) {
    s.paletteSize = entries;
    return s;
}

Spec TopDown(Spec s) {
    s.topDown = true;
    return s;
}

// Decodes a few other pictures first, so that memory they leave behind would show in pixels left unset.
void DecodeOthers(const QTemporaryDir& dir) {
    for (int k = 0; k < 3; ++k) {
        const bmpmaker::Made other = bmpmaker::Make(Variant(40, 24, 0), 61 + k, 37);
        Decode(Write(dir, QStringLiteral("other%1.bmp").arg(k), other.file), QSize(), kBackground, kDpi, kDpi);
    }
}

// An icon file of one bitmap image made from `bmp` (a BMP file's DIB part): the directory, then the DIB with its
// height doubled, then `mask` (the AND mask's bytes, possibly cut short).
QByteArray Icon(const QByteArray& bmp, int w, int h, const QByteArray& mask) {
    QByteArray dib = bmp.mid(14);
    bmpmaker::Put32(dib, 8, uint32_t(2 * h));
    dib += mask;
    QByteArray ico(6 + 16, '\0');
    bmpmaker::Put16(ico, 2, 1);
    bmpmaker::Put16(ico, 4, 1);
    ico[6] = char(w);
    ico[7] = char(h);
    bmpmaker::Put16(ico, 6 + 4, 1);
    bmpmaker::Put16(ico, 6 + 6, uint32_t(qFromLittleEndian<quint16>(dib.constData() + 14)));
    bmpmaker::Put32(ico, 6 + 8, uint32_t(dib.size()));
    bmpmaker::Put32(ico, 6 + 12, 22);
    return ico + dib;
}

} // namespace

class BmpTest : public QObject {
    Q_OBJECT

private slots:
    void readsEveryVariant_data();
    void readsEveryVariant();
    void damagedRleIsRefused_data();
    void damagedRleIsRefused();
    void damagedStreamIsRefused_data();
    void damagedStreamIsRefused();
    void pixelsNotSetAreTheFirstColour_data();
    void pixelsNotSetAreTheFirstColour();
    void iconWithoutItsMaskIsOpaqueAndTheSameEachTime();
    void realFilesAsQtReadsThem_data();
    void realFilesAsQtReadsThem();
    void iconMaskMakesItsPixelsTransparent();
    void iconOfEachDepthWithItsMask_data();
    void iconOfEachDepthWithItsMask();
    void paddedRle8ThatViewersRead();
};

void BmpTest::readsEveryVariant_data() {
    QTest::addColumn<Spec>("spec");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("qtReads"); // Qt's own reader gives this picture right

    const QSize odd(37, 23), even(64, 20);
    QTest::newRow("1 bit") << Variant(40, 1, 0) << odd << true;
    QTest::newRow("2 bits") << Variant(40, 2, 0) << odd << false;
    QTest::newRow("4 bits") << Variant(40, 4, 0) << odd << true;
    QTest::newRow("8 bits") << Variant(40, 8, 0) << odd << true;
    QTest::newRow("8 bits, 20 colours") << WithPalette(Variant(40, 8, 0), 20) << odd << true;
    QTest::newRow("8 bits, top-down") << TopDown(Variant(40, 8, 0)) << odd << true;
    // Qt's reader makes the brightest 5-bit value 248, not 255 as Windows does.
    QTest::newRow("16 bits, 5-5-5") << Variant(40, 16, 0) << odd << false;
    QTest::newRow("16 bits, 5-6-5 bit fields")
        << WithMasks(Variant(40, 16, 3), 0xf800, 0x07e0, 0x001f, 0) << odd << false;
    QTest::newRow("24 bits") << Variant(40, 24, 0) << odd << true;
    QTest::newRow("24 bits, top-down") << TopDown(Variant(40, 24, 0)) << odd << true;
    QTest::newRow("32 bits") << Variant(40, 32, 0) << odd << true;
    QTest::newRow("32 bits, bit fields") << WithMasks(Variant(40, 32, 3), 0x00ff0000, 0x0000ff00, 0x000000ff, 0) << odd
                                         << true;
    QTest::newRow("32 bits, alpha bit fields")
        << WithMasks(Variant(40, 32, 6), 0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000) << odd << false;
    QTest::newRow("52-byte header, 16 bits")
        << WithMasks(Variant(52, 16, 3), 0xf800, 0x07e0, 0x001f, 0) << odd << false;
    QTest::newRow("52-byte header, 32 bits")
        << WithMasks(Variant(52, 32, 3), 0x000000ff, 0x0000ff00, 0x00ff0000, 0) << odd << false;
    QTest::newRow("56-byte header, alpha mask")
        << WithMasks(Variant(56, 32, 3), 0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000) << odd << false;
    QTest::newRow("56-byte header, 8 bits") << Variant(56, 8, 0) << odd << false;
    QTest::newRow("V4 header, alpha mask")
        << WithMasks(Variant(108, 32, 3), 0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000) << odd << true;
    QTest::newRow("V5 header, 8 bits") << Variant(124, 8, 0) << odd << true;
    QTest::newRow("OS/2 1.x, 8 bits") << Variant(12, 8, 0) << odd << true;
    QTest::newRow("OS/2 1.x, 8 bits, 20 colours") << WithPalette(Variant(12, 8, 0), 20) << odd << false;
    QTest::newRow("OS/2 1.x, 4 bits, 5 colours") << WithPalette(Variant(12, 4, 0), 5) << odd << false;
    QTest::newRow("OS/2 1.x, 1 bit") << Variant(12, 1, 0) << odd << true;
    QTest::newRow("OS/2 1.x, 24 bits") << Variant(12, 24, 0) << odd << true;
    for (int header : {16, 20, 24, 36, 64})
        QTest::addRow("OS/2 2.x, %d-byte header, 8 bits", header) << Variant(header, 8, 0) << odd << (header == 64);
    QTest::newRow("OS/2 2.x, 16-byte header, 24 bits") << Variant(16, 24, 0) << odd << false;
    QTest::newRow("OS/2 2.x, RLE24") << Variant(64, 24, 4) << odd << false;
    QTest::newRow("OS/2 2.x, RLE24, literals") << Variant(64, 24, 4, Rle::Literals) << odd << false;
    QTest::newRow("OS/2 2.x, 20-byte header, RLE24") << Variant(20, 24, 4) << even << false;
    QTest::newRow("OS/2 2.x, RLE8") << Variant(64, 8, 1) << odd << false;
    for (int bpp : {8, 4}) {
        const int c = bpp == 8 ? 1 : 2;
        QTest::addRow("RLE%d, every row ended", bpp) << Variant(40, bpp, c) << odd << true;
        QTest::addRow("RLE%d, even width", bpp) << Variant(40, bpp, c) << even << true;
        QTest::addRow("RLE%d, literals", bpp) << Variant(40, bpp, c, Rle::Literals) << odd << true;
        QTest::addRow("RLE%d, last row without end of line", bpp)
            << Variant(40, bpp, c, Rle::LastRowOpen) << odd << true;
        QTest::addRow("RLE%d, rows compressed with their padding", bpp)
            << Variant(40, bpp, c, Rle::PaddedRows) << QSize(70, 46) << false;
        QTest::addRow("RLE%d, no end of bitmap", bpp) << Variant(40, bpp, c, Rle::NoEndOfBitmap) << odd << false;
        QTest::addRow("RLE%d, 20 colours", bpp) << WithPalette(Variant(40, bpp, c), bpp == 8 ? 20 : 9) << odd << true;
    }
    // A JPEG or PNG file as the pixel data, as the BMP test suites and printer drivers write them.
    QTest::newRow("JPEG inside, 24 bits") << Variant(40, 24, 4) << odd << false;
    QTest::newRow("JPEG inside, bit count 0") << Variant(40, 0, 4) << even << false;
    QTest::newRow("JPEG inside, V5 header, top-down") << TopDown(Variant(124, 24, 4)) << odd << false;
    QTest::newRow("PNG inside, 24 bits") << Variant(40, 24, 5) << odd << false;
    QTest::newRow("PNG inside, bit count 0") << Variant(40, 0, 5) << even << false;
    QTest::newRow("PNG inside, V4 header, alpha") << Variant(108, 32, 5) << odd << false;
}

// Each variant gives exactly the picture it was made from.
void BmpTest::readsEveryVariant() {
    QFETCH(Spec, spec);
    QFETCH(QSize, size);
    QFETCH(bool, qtReads);
    const bmpmaker::Made made = bmpmaker::Make(spec, size.width(), size.height());
    QVERIFY(!made.file.isEmpty());
    QTemporaryDir dir;
    const QString path = Write(dir, QStringLiteral("v.bmp"), made.file);
    const Decoded inspected = imaging::Inspect(path, kDpi, kDpi);
    QVERIFY2(inspected.ok(), qPrintable(inspected.error));
    QCOMPARE(inspected.info.ownSize, size);
    const Decoded d = Decode(path, QSize(), kBackground, kDpi, kDpi);
    QVERIFY2(d.ok(), qPrintable(d.error));
    QCOMPARE(d.image.size(), size);
    // One step of rounding where alpha lays the picture on the background.
    const bool alpha = spec.masks[3] || (spec.compression == 5 && spec.bpp == 32);
    QVERIFY(MaxDifference(d.image, OnBackground(made.expected)) <= (alpha ? 1 : 0));
    if (qtReads) {
        QImage qt;
        QImageReader reader(path, "bmp");
        qt = reader.read();
        QVERIFY2(!qt.isNull(), "the file made is not one Qt reads either");
        QVERIFY(MaxDifference(OnBackground(qt.convertToFormat(QImage::Format_ARGB32)), OnBackground(made.expected)) <=
                1);
    }
}

void BmpTest::damagedRleIsRefused_data() {
    QTest::addColumn<QByteArray>("data"); // RLE8 data of a 8 x 4 picture with 4 colours
    QTest::addColumn<QString>("reason");
    QTest::newRow("run past the row's padding") << QByteArray("\x09\x01\x00\x01", 4) << "outside the picture";
    QTest::newRow("literal past the row's padding")
        << QByteArray("\x00\x0a\0\0\0\0\0\0\0\0\0\0\x00\x01", 14) << "outside the picture";
    QTest::newRow("run below the last row")
        << QByteArray("\x08\x01\0\0\x08\x01\0\0\x08\x01\0\0\x08\x01\0\0\x02\x01\x00\x01", 20) << "outside the picture";
    QTest::newRow("delta below the picture") << QByteArray("\x00\x02\x00\x05\x00\x01", 6) << "outside the picture";
    QTest::newRow("ends in the second row") << QByteArray("\x08\x01\0\0\x03\x01", 6) << "ends before";
    QTest::newRow("ends inside a literal") << QByteArray("\x00\x05\x01\x02", 4) << "ends before";
    QTest::newRow("colour past the palette") << QByteArray("\x02\x07\x00\x01", 4) << "palette";
}

void BmpTest::damagedRleIsRefused() {
    QFETCH(QByteArray, data);
    QFETCH(QString, reason);
    bmpmaker::Made made = bmpmaker::Make(WithPalette(Variant(40, 8, 1), 4), 8, 4);
    const int offset = qFromLittleEndian<quint32>(made.file.constData() + 10);
    made.file = made.file.left(offset) + data;
    QTemporaryDir dir;
    const Decoded d = Decode(Write(dir, QStringLiteral("d.bmp"), made.file), QSize(), kBackground, kDpi, kDpi);
    QVERIFY(!d.ok());
    QVERIFY(d.image.isNull());
    QVERIFY2(d.failure == FailureKind::Damaged, qPrintable(d.error));
    QVERIFY2(d.error.contains(reason), qPrintable(d.error));
}

void BmpTest::damagedStreamIsRefused_data() {
    QTest::addColumn<int>("compression"); // 4 JPEG, 5 PNG, of a 37 x 23 picture
    QTest::addColumn<int>("keep");        // bytes of the stream left in the file
    QTest::addColumn<bool>("sizeGiven");  // the header's image size stays the stream's length (else 0)
    QTest::addColumn<int>("width");       // the header's width
    QTest::addColumn<QString>("reason");
    for (int c : {4, 5}) {
        const char* kind = c == 4 ? "JPEG" : "PNG";
        const char* unreadable = c == 4 ? "ends early" : "image data"; // libjpeg's reason, Qt's
        QTest::addRow("%s cut short, its size given", kind) << c << 200 << true << 37 << "ends before";
        QTest::addRow("%s cut short, no size given", kind) << c << 200 << false << 37 << unreadable;
        QTest::addRow("%s only 8 bytes", kind) << c << 8 << false << 37 << unreadable;
        QTest::addRow("%s of another size than the header's", kind) << c << -1 << true << 36 << "header declares";
    }
}

// A JPEG or PNG inside that is cut short or does not fit the header: damage, never a picture partly grey.
void BmpTest::damagedStreamIsRefused() {
    QFETCH(int, compression);
    QFETCH(int, keep);
    QFETCH(bool, sizeGiven);
    QFETCH(int, width);
    QFETCH(QString, reason);
    bmpmaker::Made made = bmpmaker::Make(Variant(40, 24, compression), 37, 23);
    QVERIFY(made.file.size() > 14 + 40 + 400);
    if (keep >= 0)
        made.file.truncate(14 + 40 + keep);
    if (!sizeGiven)
        bmpmaker::Put32(made.file, 14 + 20, 0);
    bmpmaker::Put32(made.file, 14 + 4, uint32_t(width));
    QTemporaryDir dir;
    const QString path = Write(dir, QStringLiteral("s.bmp"), made.file);
    QVERIFY(imaging::Inspect(path, kDpi, kDpi).ok()); // the header alone is sound
    const Decoded d = Decode(path, QSize(), kBackground, kDpi, kDpi);
    QVERIFY(!d.ok());
    QVERIFY(d.image.isNull());
    QVERIFY2(d.failure == FailureKind::Damaged, qPrintable(d.error));
    QVERIFY2(d.error.contains(reason), qPrintable(d.error));
}

void BmpTest::pixelsNotSetAreTheFirstColour_data() {
    QTest::addColumn<int>("bpp");
    QTest::addColumn<QByteArray>("data"); // for a picture of 8 x 4
    QTest::addColumn<QList<int>>("set");  // the pixels set, counted from the top left, row by row
    // Bottom-up: the first row of the data is the picture's last row.
    QTest::newRow("RLE8, ends after 3 pixels") << 8 << QByteArray("\x03\x02\x00\x01", 4) << QList<int>{24, 25, 26};
    QTest::newRow("RLE8, delta over pixels")
        << 8 << QByteArray("\x01\x02\x00\x02\x03\x01\x01\x03\x00\x01", 10) << QList<int>{24, 20};
    QTest::newRow("RLE4, ends after 2 pixels") << 4 << QByteArray("\x02\x23\x00\x01", 4) << QList<int>{24, 25};
    QTest::newRow("RLE24, ends after 1 pixel") << 24 << QByteArray("\x01\x10\x20\x30\x00\x01", 6) << QList<int>{24};
}

// Whatever was decoded before, twice in a row: the pixels a file leaves unset are all its first palette colour
// (black without a palette), and the two decodes are the same picture.
void BmpTest::pixelsNotSetAreTheFirstColour() {
    QFETCH(int, bpp);
    QFETCH(QByteArray, data);
    QFETCH(QList<int>, set);
    bmpmaker::Made made =
        bmpmaker::Make(bpp == 24 ? Variant(64, 24, 4) : WithPalette(Variant(40, bpp, bpp == 8 ? 1 : 2), 4), 8, 4);
    const int offset = qFromLittleEndian<quint32>(made.file.constData() + 10);
    made.file = made.file.left(offset) + data;
    const QRgb first = bpp == 24 ? qRgb(0, 0, 0) : bmpmaker::Palette(4)[0];

    QTemporaryDir dir;
    const QString path = Write(dir, QStringLiteral("early.bmp"), made.file);
    QImage previous;
    for (int round = 0; round < 2; ++round) {
        DecodeOthers(dir);
        const Decoded d = Decode(path, QSize(), kBackground, kDpi, kDpi);
        QVERIFY2(d.ok(), qPrintable(d.error));
        QCOMPARE(d.image.size(), QSize(8, 4));
        for (int i = 0; i < 32; ++i)
            if (!set.contains(i))
                QCOMPARE(d.image.pixel(i % 8, i / 8), first);
        for (int i : set)
            QVERIFY(d.image.pixel(i % 8, i / 8) != first);
        if (round == 1)
            QCOMPARE(d.image, previous);
        previous = d.image;
    }
}

// An icon whose transparency mask is missing from the file: its pixels are opaque, and the same on every decode.
void BmpTest::iconWithoutItsMaskIsOpaqueAndTheSameEachTime() {
    const bmpmaker::Made made = bmpmaker::Make(WithPalette(Variant(40, 8, 0), 16), 16, 16);
    const QByteArray halfMask(4 * 8, '\xff'); // the first 8 rows of 16 transparent, then the file ends
    QTemporaryDir dir;
    for (const QByteArray& mask : {QByteArray(), halfMask}) {
        const QString path = Write(dir, QStringLiteral("i.ico"), Icon(made.file, 16, 16, mask));
        QImage previous;
        for (int round = 0; round < 2; ++round) {
            DecodeOthers(dir);
            const Decoded d = Decode(path, QSize(), kBackground, kDpi, kDpi);
            QVERIFY2(d.ok(), qPrintable(d.error));
            QImage expected = OnBackground(made.expected);
            // Bottom-up: the mask's first rows are the picture's last ones.
            for (int y = 8; y < 16 && !mask.isEmpty(); ++y)
                for (int x = 0; x < 16; ++x)
                    expected.setPixel(x, y, kBackground.rgb());
            QCOMPARE(MaxDifference(d.image, expected), 0);
            if (round == 1)
                QCOMPARE(d.image, previous);
            previous = d.image;
        }
    }
}

void BmpTest::realFilesAsQtReadsThem_data() {
    QTest::addColumn<QString>("file");
    for (const char* f : {"bmp/pal1.bmp", "bmp/pal4rle.bmp", "bmp/pal8rle.bmp", "bmp/pal8os2.bmp", "bmp/pal8v5.bmp",
                          "bmp/rgba32.bmp", "ico/bmp-32bpp-alpha.ico"})
        QTest::newRow(f) << QString::fromLatin1(f);
}

// Real files from other encoders, where Qt's reader is right about them.
void BmpTest::realFilesAsQtReadsThem() {
    QFETCH(QString, file);
    const QByteArray data = ReadData(file);
    QVERIFY2(!data.isEmpty(), qPrintable(QStringLiteral("missing test data file: ") + Data(file)));
    const QImage qt = QImage::fromData(data).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!qt.isNull());
    const Decoded d = Decode(Data(file), QSize(), kBackground, kDpi, kDpi);
    QVERIFY2(d.ok(), qPrintable(d.error));
    QVERIFY(MaxDifference(d.image, OnBackground(qt)) <= 1);
}

// Qt's icon reader ignores the transparency mask of a 24-bit icon; Windows shows those pixels transparent.
void BmpTest::iconMaskMakesItsPixelsTransparent() {
    const QString file = QStringLiteral("ico/bmp-24bpp-mask.ico");
    QVERIFY2(QFile::exists(Data(file)), qPrintable(QStringLiteral("missing test data file: ") + Data(file)));
    const Decoded d = Decode(Data(file), QSize(), kBackground, kDpi, kDpi);
    QVERIFY2(d.ok(), qPrintable(d.error));
    // The mask's first row (the picture's last) is all set; its middle is clear.
    for (int x = 0; x < 32; ++x)
        QCOMPARE(d.image.pixel(x, 31), kBackground.rgb());
    QVERIFY(d.image.pixel(16, 16) != kBackground.rgb());
}

void BmpTest::iconOfEachDepthWithItsMask_data() {
    QTest::addColumn<int>("bpp");
    for (int bpp : {1, 4, 8, 24, 32})
        QTest::newRow(qPrintable(QStringLiteral("%1 bits").arg(bpp))) << bpp;
}

// Every depth an icon's bitmap takes, 19 pixels wide so that neither its rows nor its mask's fill whole words: each
// pixel the mask sets shows the background, every other one its colour; and the thumbnail made straight into the
// caller's pixels (as a helper makes it into shared memory, as BMP rows or as 32-bit pixels) is the thumbnail.
void BmpTest::iconOfEachDepthWithItsMask() {
    QFETCH(int, bpp);
    const int w = 19, h = 7;
    const bmpmaker::Made made = bmpmaker::Make(Variant(40, bpp, 0), w, h);
    const int maskStride = 4;
    QByteArray mask(maskStride * h, '\0');
    auto clear = [](int x, int y) { return (x * 3 + y) % 5 == 0; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (clear(x, y)) // bottom-up, as the colour rows
                mask[(h - 1 - y) * maskStride + x / 8] =
                    char(uchar(mask[(h - 1 - y) * maskStride + x / 8]) | (0x80 >> (x % 8)));
    QTemporaryDir dir;
    const QString path = Write(dir, QStringLiteral("i.ico"), Icon(made.file, w, h, mask));
    const Decoded d = Decode(path, QSize(), kBackground, kDpi, kDpi);
    QVERIFY2(d.ok(), qPrintable(d.error));
    QImage expected = OnBackground(made.expected);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (clear(x, y))
                expected.setPixel(x, y, kBackground.rgb());
    QCOMPARE(MaxDifference(d.image, expected), 0);

    const QSize small(11, 4);
    const Decoded stretched = imaging::DecodeStretched(path, small, kBackground, kDpi, kDpi);
    QVERIFY2(stretched.ok(), qPrintable(stretched.error));
    QCOMPARE(MaxDifference(stretched.image, imaging::Stretch(d, small)), 0);
    for (QImage::Format format : {QImage::Format_BGR888, QImage::Format_RGB32}) {
        QImage target(small, format);
        target.fill(Qt::green);
        const Decoded into = imaging::DecodeStretchedInto(path, target, kBackground, kDpi, kDpi);
        QVERIFY2(into.ok(), qPrintable(into.error));
        QCOMPARE(into.image.constBits(), target.constBits());
        QCOMPARE(MaxDifference(target.convertToFormat(QImage::Format_RGB32), stretched.image), 0);
    }
}

// A 70 x 46 RLE8 picture written with its rows' padding compressed too, as ImageMagick writes them.
void BmpTest::paddedRle8ThatViewersRead() {
    const QString file = QStringLiteral("bmp/rle8-padded-rows-70x46.bmp");
    const QByteArray data = ReadData(file);
    QVERIFY2(!data.isEmpty(), qPrintable(QStringLiteral("missing test data file: ") + Data(file)));
    QVERIFY(!QImage::fromData(data).isNull());
    const Decoded d = Decode(Data(file), QSize(), kBackground, kDpi, kDpi);
    QVERIFY2(d.ok(), qPrintable(d.error));
    QCOMPARE(d.image.size(), QSize(70, 46));
    QVERIFY(MaxDifference(d.image, QImage::fromData(data).convertToFormat(QImage::Format_RGB32)) == 0);
}

QTEST_MAIN(BmpTest)
#include "tst_bmp.moc"
