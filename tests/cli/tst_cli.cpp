// quavrel-thumbnails run as a user runs it, in a shell with no display: the thumbnails it writes and what it says,
// set against the wizard's rules and against a real export run of the wizard over the same pictures.
#include "console.h"
#include "exportsetup.h"
#include "run.h"

#include "testfiles.h"
#include "thumbnail_rules.h"
#include "units.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace exporttest;

namespace {

const QString kHint = QStringLiteral("Try 'quavrel-thumbnails --help' for more information.");

QString ProgramPath() {
    return QStringLiteral(TEST_PROGRAM_DIR "/quavrel-thumbnails");
}

// A shell on a machine without a display: no X server, no Wayland, no Qt platform chosen.
QProcessEnvironment NoDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QUAVREL_WORKERS"));
    return env;
}

struct Ran {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QString out, err;
    QStringList errLines() const { return err.split(u'\n', Qt::SkipEmptyParts); }
    QStringList outLines() const { return out.split(u'\n', Qt::SkipEmptyParts); }
};

// What a started run left, once it ended (two minutes at the most).
Ran Finished(QProcess& p) {
    Ran r;
    r.finished = p.waitForFinished(120000);
    r.status = p.exitStatus();
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// `asNobody`: run it as the unprivileged user nobody (the caller is root), through util-linux's setpriv.
Ran RunProgram(const QStringList& args, const QString& workDir, bool asNobody = false) {
    QProcess p;
    p.setProcessEnvironment(NoDisplay());
    p.setWorkingDirectory(workDir);
    if (asNobody)
        p.start(QStringLiteral("setpriv"),
                QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", ProgramPath()} + args);
    else
        p.start(ProgramPath(), args);
    return Finished(p);
}

// QProcess carries arguments as text, and these are bytes that are not UTF-8: the child it forks becomes the
// program by hand, with the bytes as they are, keeping the pipes QProcess gave it.
Ran RunProgramWithBytes(const QList<QByteArray>& args, const QString& workDir) {
    const QByteArray program = QFile::encodeName(ProgramPath());
    std::vector<QByteArray> owned{program};
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (QByteArray& arg : owned)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    QProcess p;
    p.setProcessEnvironment(NoDisplay());
    p.setWorkingDirectory(workDir);
    p.setChildProcessModifier([&argv] {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    });
    p.start(ProgramPath(), {});
    return Finished(p);
}

// Removes a folder named by its bytes, with everything in it, when the test ends.
struct RemovedAtEnd {
    explicit RemovedAtEnd(const QByteArray& folder) : path(folder.toStdString()) {}
    ~RemovedAtEnd() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// The line that names a file and what went wrong with it on standard error, in the GNU form.
QString Diagnostic(const QString& file, const QString& reason) {
    return "quavrel-thumbnails: " + file + ": " + reason;
}

// Runs the program as the user nobody when the tests run as root (root may write anywhere), from a copy of the
// programs in a folder that nobody can reach: the build may lie in a folder only its owner can read, as the
// Debian package's build does. Run as another user, the program is the user's own.
class OtherUser {
public:
    OtherUser() {
        root_ = geteuid() == 0;
        if (!root_)
            return;
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) {
            skip_ = QStringLiteral("root writes into read-only folders, and setpriv is missing to run as nobody");
            return;
        }
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
        programs_ = dir_.filePath(QStringLiteral("bin"));
        QDir().mkpath(programs_);
        for (const QString& name : {QStringLiteral("quavrel-thumbnails"), QStringLiteral("quavrel-decoder")})
            QFile::copy(QStringLiteral(TEST_PROGRAM_DIR "/") + name, programs_ + u'/' + name);
        QFile::setPermissions(dir_.path(), open);
        QFile::setPermissions(programs_, open);
        if (run({"--version"}, QDir::rootPath()).exitCode != 0)
            skip_ = QStringLiteral("the user nobody cannot run the programs even from ") + programs_ +
                    QStringLiteral(" (a temporary folder it cannot reach?)");
    }
    bool root() const { return root_; }
    // Why this user cannot be had here; empty when it can.
    const QString& skipReason() const { return skip_; }
    Ran run(const QStringList& args, const QString& workDir) const {
        if (!root_)
            return RunProgram(args, workDir);
        QProcess p;
        p.setProcessEnvironment(NoDisplay());
        p.setWorkingDirectory(workDir);
        p.start(QStringLiteral("setpriv"), QStringList{"--reuid=65534", "--regid=65534", "--clear-groups",
                                                       programs_ + QStringLiteral("/quavrel-thumbnails")} +
                                               args);
        return Finished(p);
    }

private:
    bool root_ = false;
    QTemporaryDir dir_;
    QString programs_;
    QString skip_;
};

// Every file below a folder whose name is a thumbnail's, by its path below the folder, sorted.
QStringList ThumbnailsBelow(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, {"thumbnail_*"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

// Sets a file's time of last change to `secondsAgo` before now.
bool SetAge(const QString& path, int secondsAgo) {
    timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= secondsAgo;
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

qint64 ModifiedNanoseconds(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// A folder that the other user (or, not root, the user) may read and enter but not write.
void MakeReadOnlyForOthers(const QString& folder) {
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
}
void MakeWritable(const QString& folder) {
    QFile::setPermissions(folder,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
}

// Qt reads GIF but does not write it. An uncompressed GIF: 8-bit codes over a palette of at most 128 colours, with
// a clear code often enough that the decoder's table never needs a wider code.
QByteArray GifBytes(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QList<QRgb> palette;
    QByteArray codes(1, char(128));
    int sinceClear = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y) | 0xff000000u;
            qsizetype index = palette.indexOf(px);
            if (index < 0) {
                if (palette.size() == 128)
                    return {};
                index = palette.size();
                palette.append(px);
            }
            if (sinceClear == 100) {
                codes.append(char(128));
                sinceClear = 0;
            }
            codes.append(char(index));
            ++sinceClear;
        }
    }
    codes.append(char(129));
    QByteArray gif("GIF89a");
    auto put16 = [&](int v) { gif.append(char(v & 0xff)).append(char(v >> 8)); };
    put16(image.width());
    put16(image.height());
    gif.append(char(0xF6)).append(char(0)).append(char(0));
    for (int i = 0; i < 128; ++i) {
        const QRgb c = i < palette.size() ? palette[i] : 0;
        gif.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    }
    gif.append(char(0x2C));
    put16(0), put16(0), put16(image.width()), put16(image.height());
    gif.append(char(0)).append(char(7));
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif.append(char(block.size())).append(block);
    }
    gif.append(char(0)).append(char(0x3B));
    return gif;
}

bool WriteImage(const QString& path, const QImage& image, const char* format = nullptr) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (path.endsWith(QLatin1String(".gif"))) {
        QFile f(path);
        const QByteArray gif = GifBytes(image);
        return !gif.isEmpty() && f.open(QIODevice::WriteOnly) && f.write(gif) == gif.size();
    }
    return image.save(path, format, 95);
}

// A placeable Windows metafile: a black rectangle on a frame of widthInches x heightInches at 1440 units per inch.
QByteArray MetafileBytes(double widthInches, double heightInches) {
    QByteArray data;
    auto put16 = [&](int v) {
        const quint16 le = qToLittleEndian(quint16(v));
        data.append(reinterpret_cast<const char*>(&le), 2);
    };
    auto put32 = [&](quint32 v) {
        const quint32 le = qToLittleEndian(v);
        data.append(reinterpret_cast<const char*>(&le), 4);
    };
    const int right = int(std::lround(widthInches * 1440)), bottom = int(std::lround(heightInches * 1440));
    put32(0x9AC6CDD7u);
    put16(0);
    for (int v : {0, 0, right, bottom})
        put16(v);
    put16(1440);
    put32(0);
    quint16 checksum = 0;
    for (int i = 0; i < 20; i += 2)
        checksum ^= quint16(uchar(data[i]) | uchar(data[i + 1]) << 8);
    put16(checksum);
    // Records in words: window origin (5), window extent (5), rectangle (7), end (3).
    const quint32 recordWords = 5 + 5 + 7 + 3;
    put16(1);
    put16(9);
    put16(0x0300);
    put32(9 + recordWords);
    put16(0);
    put32(7);
    put16(0);
    put32(5), put16(0x020B), put16(0), put16(0);
    put32(5), put16(0x020C), put16(bottom), put16(right);
    put32(7), put16(0x041B), put16(bottom * 3 / 4), put16(right * 3 / 4), put16(bottom / 4), put16(right / 4);
    put32(3), put16(0);
    return data;
}

quint32 Le32(const QByteArray& b, int at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// A thumbnail file as written: a whole 24-bit BMP, bottom-up, of exactly the size its header gives.
struct Bmp {
    bool complete = false;
    QSize size;
    quint32 pixelsPerMetreX = 0;
};
Bmp ReadBmp(const QString& path);
// The same for a file named by its bytes.
Bmp ReadBmpAt(const QByteArray& path) {
    QFile f;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return {};
    return ReadBmp(QStringLiteral("/proc/self/fd/%1").arg(fd));
}
Bmp ReadBmp(const QString& path) {
    const QByteArray b = ReadFile(path);
    Bmp bmp;
    if (b.size() < 54 || !b.startsWith("BM"))
        return bmp;
    const int w = int(Le32(b, 18)), h = int(Le32(b, 22));
    const int bits = qFromLittleEndian<quint16>(b.constData() + 28);
    const qint64 stride = (qint64(w) * 3 + 3) / 4 * 4;
    bmp.complete = bits == 24 && Le32(b, 2) == quint32(b.size()) && b.size() == 54 + stride * h;
    bmp.size = QSize(w, h);
    bmp.pixelsPerMetreX = Le32(b, 38);
    return bmp;
}

// The wizard's inputs for the same choices: a list entry "P%" in percentage mode, or the size boxes' twips.
SizeInputs WizardPercentInputs(QSize picture, int percent) {
    return SizeInputs{picture.width(), picture.height(), true, std::to_string(percent) + "%", 0, 0, {15, 15}, false};
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT

private slots:
    void percentageMatchesWizardList_data();
    void percentageMatchesWizardList();
    void anyPercentage_data();
    void anyPercentage();
    void sizeInUnits_data();
    void sizeInUnits();
    void dpiJoinsUnitsAndFile();
    void sameFilesAsWizardExport_data();
    void sameFilesAsWizardExport();
    void folderGivesItsPictures();
    void picturesOfOneThumbnailAreAllRefused();
    void badPicturesAmongGood();
    void usageErrors_data();
    void usageErrors();
    void helpAndVersion();
    void doubleDashEndsOptions();
    void outputMadeWhenMissing();
    void outputThatCannotBeMade();
    void thumbnailThatCannotBeWritten();
    void outputFolderThatCannotBeChecked_data();
    void outputFolderThatCannotBeChecked();
    void destinationCheckedOnceBeforeAnyPicture();
    void namesThatAreNotUtf8_data();
    void namesThatAreNotUtf8();
    void writeErrorOnStandardOutput_data();
    void writeErrorOnStandardOutput();
    void thumbnailNeverReplacesAPictureOfTheRun_data();
    void thumbnailNeverReplacesAPictureOfTheRun();
    void stickyFolderGivesTheRightReason();
    void noMoreHelpersThanPictures_data();
    void noMoreHelpersThanPictures();
    void largePicturesAheadKeepToTheBound_data();
    void largePicturesAheadKeepToTheBound();
    void progressOnTerminalOnly_data();
    void progressOnTerminalOnly();
    void timeLeftFromTheRecentRate_data();
    void timeLeftFromTheRecentRate();
    void interruptFinishesInFlightAndLeavesNoPartialFile();
    void interruptAfterTheLastPictureStopsNothing();
    void namesForAnyFile_data();
    void namesForAnyFile();
    void folderTakesTheUsualExtensions();
    void folderWithoutPictures();
    void ownThumbnailsAreNotPictures();
    void trees_data();
    void trees();
    void treeOfMoreFoldersThanAShellLetsOpen();
    void updateDecisions_data();
    void updateDecisions();
    void listsOfNames_data();
    void listsOfNames();
    void listThatCannotBeRead();
    void manifestOfARun();
    void manifestOfAKilledRun();
    void fannedOutByParallelAsOneRun();

private:
    // Runs the program over one generated picture and gives the size of the thumbnail it wrote.
    QSize thumbnailOf(QSize picture, const QStringList& sizeArgs);
};

QSize TestCli::thumbnailOf(QSize picture, const QStringList& sizeArgs) {
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in/picture.bmp"));
    if (!WriteImage(in, cornerPicture(picture.width(), picture.height())))
        return {};
    const Ran r = RunProgram(sizeArgs + QStringList{"-o", "out", "in/picture.bmp"}, dir.path());
    if (!r.finished || r.exitCode != 0 || !r.err.isEmpty() || !r.out.isEmpty()) {
        qWarning() << "exit" << r.exitCode << r.err;
        return {};
    }
    const Bmp bmp = ReadBmp(dir.filePath(QStringLiteral("out/thumbnail_picture.bmp")));
    return bmp.complete ? bmp.size : QSize();
}

void TestCli::percentageMatchesWizardList_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("10 % of 640 x 480") << QSize(640, 480) << 10 << QSize(64, 48);
    QTest::newRow("50 % of 640 x 480") << QSize(640, 480) << 50 << QSize(320, 240);
    QTest::newRow("70 % of 90 x 90, just below 63") << QSize(90, 90) << 70 << QSize(62, 62);
    QTest::newRow("80 % of 1 x 3") << QSize(1, 3) << 80 << QSize(1, 2);
    QTest::newRow("10 % of 4 x 4, raised to one pixel") << QSize(4, 4) << 10 << QSize(1, 1);
    QTest::newRow("30 % of 333 x 7") << QSize(333, 7) << 30 << QSize(99, 2);
}

// The entries of the wizard's list give what the wizard's canvas takes.
void TestCli::percentageMatchesWizardList() {
    QFETCH(QSize, picture);
    QFETCH(int, percent);
    QFETCH(QSize, expected);
    const CanvasPixels wizard = CanvasSize(WizardPercentInputs(picture, percent));
    QVERIFY(wizard.ok());
    QCOMPARE(QSize(wizard.width, wizard.height), expected);
    QCOMPARE(thumbnailOf(picture, {"--scale", QString::number(percent)}), expected);
}

void TestCli::anyPercentage_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QSize>("expected");
    // The wizard's way: the fraction P / 100 first, then the whole part of side times fraction.
    QTest::newRow("29 % of 100 is 28 (100 * 0.29 falls below 29)") << QSize(100, 100) << "29" << QSize(28, 28);
    QTest::newRow("57 % of 100 and 200 are 56 and 113") << QSize(100, 200) << "57" << QSize(56, 113);
    QTest::newRow("1 % of 250 x 99") << QSize(250, 99) << "1" << QSize(2, 1);
    QTest::newRow("5 %, one digit") << QSize(640, 480) << "5" << QSize(32, 24);
    QTest::newRow("99 % of 101 x 100") << QSize(101, 100) << "99" << QSize(99, 99);
    QTest::newRow("100 %, not read as 10") << QSize(37, 23) << "100" << QSize(37, 23);
    QTest::newRow("100 % of a wide picture") << QSize(1601, 3) << "100%" << QSize(1601, 3);
    QTest::newRow("with a percent sign") << QSize(640, 480) << "25%" << QSize(160, 120);
}

void TestCli::anyPercentage() {
    QFETCH(QSize, picture);
    QFETCH(QString, scale);
    QFETCH(QSize, expected);
    const int percent = QString(scale).remove(u'%').toInt();
    const double fraction = percent / 100.0;
    const QSize rule(std::max(1, int(std::floor(picture.width() * fraction))),
                     std::max(1, int(std::floor(picture.height() * fraction))));
    QCOMPARE(rule, expected);
    QCOMPARE(thumbnailOf(picture, {"--scale", scale}), expected);
}

void TestCli::sizeInUnits_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QString>("unit"); // empty: no --unit
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QSize>("expected");
    const QSize p(640, 480);
    QTest::newRow("pixels") << p << "pixels"
                            << "100"
                            << "50" << false << QSize(100, 50);
    QTest::newRow("pixels, a fraction") << p << "pixels"
                                        << "66.5"
                                        << "33.4" << false << QSize(67, 33);
    QTest::newRow("pixels, below half a pixel") << p << "pixels"
                                                << "0.2"
                                                << "10" << false << QSize(1, 10);
    QTest::newRow("twips, 1000 x 500") << p << "twips"
                                       << "1000"
                                       << "500" << false << QSize(67, 33);
    QTest::newRow("twips, 2.5 to the even 2") << p << "twips"
                                              << "22.5"
                                              << "37.5" << false << QSize(1, 3);
    QTest::newRow("inches") << p << "inches"
                            << "1.5"
                            << "1" << false << QSize(144, 96);
    QTest::newRow("centimeters") << p << "centimeters"
                                 << "2.5"
                                 << "1.5" << false << QSize(95, 57);
    QTest::newRow("millimeters, 15 and 5 at the halves") << p << "millimeters"
                                                         << "15"
                                                         << "5" << false << QSize(57, 19);
    QTest::newRow("cm, short name") << p << "cm"
                                    << "1"
                                    << "1" << false << QSize(38, 38);
    QTest::newRow("kept, 800 x 600 into 200 x 200") << QSize(800, 600) << "pixels"
                                                    << "200"
                                                    << "200" << true << QSize(200, 150);
    QTest::newRow("kept, 600 x 800 into 200 x 200") << QSize(600, 800) << "pixels"
                                                    << "200"
                                                    << "200" << true << QSize(150, 200);
    QTest::newRow("kept, equal proportions by width") << p << "pixels"
                                                      << "320"
                                                      << "240" << true << QSize(320, 240);
    QTest::newRow("kept, equal proportions by height") << QSize(1280, 1024) << "pixels"
                                                       << "640"
                                                       << "512" << true << QSize(640, 512);
    QTest::newRow("kept, 100 x 194 into 50 x 97") << QSize(100, 194) << "pixels"
                                                  << "50"
                                                  << "97" << true << QSize(49, 97);
    QTest::newRow("kept, twips") << p << "twips"
                                 << "3000"
                                 << "3000" << true << QSize(200, 150);
    QTest::newRow("kept, inches") << QSize(300, 600) << "inches"
                                  << "2"
                                  << "2" << true << QSize(96, 192);
    QTest::newRow("kept, centimeters") << p << "centimeters"
                                       << "3"
                                       << "2" << true << QSize(101, 76);
    QTest::newRow("kept, millimeters") << QSize(480, 640) << "millimeters"
                                       << "25"
                                       << "25" << true << QSize(71, 95);
    QTest::newRow("kept, a 1-pixel side raised") << QSize(1000, 1) << "pixels"
                                                 << "100"
                                                 << "100" << true << QSize(100, 1);
    // Without --unit: pixels, the default that --help gives, as in the README's icons of at most 64 x 64 pixels.
    QTest::newRow("no unit: pixels") << p << ""
                                     << "100"
                                     << "50" << false << QSize(100, 50);
    QTest::newRow("no unit, a fraction") << p << ""
                                         << "66.5"
                                         << "33.4" << false << QSize(67, 33);
    QTest::newRow("no unit, kept, 800 x 600 into 64 x 64") << QSize(800, 600) << ""
                                                           << "64"
                                                           << "64" << true << QSize(64, 48);
}

// The same numbers in the same unit give what the wizard's canvas takes from its size boxes.
void TestCli::sizeInUnits() {
    QFETCH(QSize, picture);
    QFETCH(QString, unit);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(bool, keep);
    QFETCH(QSize, expected);

    const std::map<QString, MeasurementUnit> units{
        {"pixels", MeasurementUnit::Pixels},  {"twips", MeasurementUnit::Twips},
        {"inches", MeasurementUnit::Inches},  {"centimeters", MeasurementUnit::Centimeters},
        {"cm", MeasurementUnit::Centimeters}, {"millimeters", MeasurementUnit::Millimeters}};
    const TwipsPerPixel tpp{15, 15};
    // No unit given: pixels, the default of --help and the README.
    const MeasurementUnit given = unit.isEmpty() ? MeasurementUnit::Pixels : units.at(unit);
    const auto w = UnitToTwips(LeadingNumber(width.toStdString()), given, SizeAxis::Width, tpp);
    const auto h = UnitToTwips(LeadingNumber(height.toStdString()), given, SizeAxis::Height, tpp);
    QVERIFY(w && h);
    const CanvasPixels wizard = CanvasSize(SizeInputs{picture.width(), picture.height(), false, "", *w, *h, tpp, keep});
    QVERIFY(wizard.ok());
    QCOMPARE(QSize(wizard.width, wizard.height), expected);

    QStringList args{"--width", width, "--height", height};
    if (!unit.isEmpty())
        args << "--unit" << unit;
    if (keep)
        args << "--keep-proportions";
    QCOMPARE(thumbnailOf(picture, args), expected);
}

// --dpi stands for the screen: it joins the units to pixels and is what the file records.
void TestCli::dpiJoinsUnitsAndFile() {
    QTemporaryDir dir;
    QVERIFY(WriteImage(dir.filePath("a.bmp"), cornerPicture(50, 50)));
    const Ran r = RunProgram({"-W", "1", "-H", "0.5", "-u", "in", "--dpi", "120", "a.bmp"}, dir.path());
    QCOMPARE(r.exitCode, 0);
    const Bmp bmp = ReadBmp(dir.filePath("thumbnail_a.bmp"));
    QVERIFY(bmp.complete);
    QCOMPARE(bmp.size, QSize(120, 60));
    QCOMPARE(bmp.pixelsPerMetreX, quint32(std::lround(120 / 0.0254)));

    const Ran plain = RunProgram({"--scale", "50", "-o", "plain", "a.bmp"}, dir.path());
    QCOMPARE(plain.exitCode, 0);
    QCOMPARE(ReadBmp(dir.filePath("plain/thumbnail_a.bmp")).pixelsPerMetreX, quint32(std::lround(96 / 0.0254)));
}

void TestCli::sameFilesAsWizardExport_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QString>("wizardScale"); // empty: manual
    QTest::addColumn<int>("widthTwips");
    QTest::addColumn<int>("heightTwips");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("70 %") << QSize(90, 90) << "70%" << 0 << 0 << false << QStringList{"--scale", "70"};
    QTest::newRow("1000 x 500 twips") << QSize(640, 480) << "" << 1000 << 500 << false
                                      << QStringList{"-W", "1000", "-H", "500", "-u", "twips"};
    QTest::newRow("2 x 2 cm, proportions kept")
        << QSize(100, 194) << "" << 1134 << 1134 << true << QStringList{"-W", "2", "-H", "2", "-u", "cm", "-k"};
}

// A real export run of the wizard and the command line over the same picture write the same file.
void TestCli::sameFilesAsWizardExport() {
    QFETCH(QSize, picture);
    QFETCH(QString, wizardScale);
    QFETCH(int, widthTwips);
    QFETCH(int, heightTwips);
    QFETCH(bool, keep);
    QFETCH(QStringList, args);

    ProgramFixture fx(15.0f, 15.0f);
    frmMain& main = startProgram();
    QVERIFY(writePicture(fx, "Photos/beach.bmp", cornerPicture(picture.width(), picture.height())));
    selectPictures(main, fx, "Photos", {"beach.bmp"});
    if (wizardScale.isEmpty())
        chooseManualSize(main, widthTwips, heightTwips, keep);
    else
        chooseScale(main, wizardScale);
    chooseDestination(main, fx, "Thumbs");
    runExport(main);
    const QByteArray wizardFile = ReadFile(fx.hostPath("Thumbs/thumbnail_beach.bmp"));
    QVERIFY(!wizardFile.isEmpty());

    QTemporaryDir dir;
    const Ran r = RunProgram(args + QStringList{"-o", dir.path(), fx.hostPath("Photos/beach.bmp")}, dir.path());
    QCOMPARE(r.exitCode, 0);
    const QByteArray cliFile = ReadFile(dir.filePath("thumbnail_beach.bmp"));
    QCOMPARE(ReadBmp(dir.filePath("thumbnail_beach.bmp")).size,
             ReadBmp(fx.hostPath("Thumbs/thumbnail_beach.bmp")).size);
    QVERIFY(cliFile == wizardFile);
}

// A folder stands for its pictures of the five kinds, in the wizard's order, hidden ones and others left out.
void TestCli::folderGivesItsPictures() {
    QTemporaryDir dir;
    const QString in = dir.filePath("Photos");
    QVERIFY(WriteImage(in + "/photo10.jpg", cornerPicture(40, 30)));
    QVERIFY(WriteImage(in + "/photo2.jpg", cornerPicture(40, 30)));
    QVERIFY(WriteImage(in + "/Photo1.JPG", cornerPicture(40, 30)));
    QVERIFY(WriteImage(in + "/b.Bmp", cornerPicture(20, 20), "BMP"));
    QVERIFY(WriteImage(in + "/c.gif", cornerPicture(20, 20)));
    QVERIFY(WriteImage(in + "/d.ico", cornerPicture(32, 32)));
    QVERIFY(WriteFile(in + "/e.wmf", MetafileBytes(1, 0.5)));
    QVERIFY(WriteImage(in + "/.hidden.jpg", cornerPicture(20, 20)));
    QVERIFY(WriteImage(in + "/f.png", cornerPicture(20, 20)));
    QVERIFY(WriteFile(in + "/notes.txt", "not a picture"));
    QVERIFY(WriteImage(in + "/sub/deeper.jpg", cornerPicture(20, 20)));

    const Ran r = RunProgram({"--scale", "50", "--verbose", "-o", "out", "Photos"}, dir.path());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.outLines(), (QStringList{
                               "Photos/b.Bmp -> out/thumbnail_b.bmp (10 x 10)",
                               "Photos/c.gif -> out/thumbnail_c.bmp (10 x 10)",
                               "Photos/d.ico -> out/thumbnail_d.bmp (16 x 16)",
                               "Photos/e.wmf -> out/thumbnail_e.bmp (48 x 24)",
                               "Photos/Photo1.JPG -> out/thumbnail_Photo1.bmp (20 x 15)",
                               "Photos/photo2.jpg -> out/thumbnail_photo2.bmp (20 x 15)",
                               "Photos/photo10.jpg -> out/thumbnail_photo10.bmp (20 x 15)",
                           }));
    QCOMPARE(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"thumbnail_Photo1.bmp", "thumbnail_b.bmp", "thumbnail_c.bmp", "thumbnail_d.bmp",
                          "thumbnail_e.bmp", "thumbnail_photo10.bmp", "thumbnail_photo2.bmp"}));
    for (const QString& name : QDir(dir.filePath("out")).entryList(QDir::Files))
        QVERIFY2(ReadBmp(dir.filePath("out/" + name)).complete, qPrintable(name));
}

// beach.jpg and beach.gif of twelve folders give one name: no picture's thumbnail replaces another's, however many
// pictures are decoded at once; each is named as a failure with another of them, and the old thumbnail is left.
void TestCli::picturesOfOneThumbnailAreAllRefused() {
    QTemporaryDir dir;
    QStringList args{"--scale", "50", "--jobs", "8", "-o", "out"};
    for (int i = 0; i < 12; ++i) {
        const QString big = QStringLiteral("a%1/beach.jpg").arg(i);
        QVERIFY(WriteImage(dir.filePath(big), plainPicture(1600, 1200, Qt::blue)));
        args << big;
    }
    QVERIFY(WriteImage(dir.filePath("beach.gif"), plainPicture(8, 6, Qt::red)));
    QVERIFY(WriteImage(dir.filePath("lone.gif"), plainPicture(8, 6, Qt::red)));
    QVERIFY(WriteFile(dir.filePath("out/thumbnail_beach.bmp"), "the last run's"));
    args << "beach.gif"
         << "lone.gif";
    const Ran r = RunProgram(args, dir.path());
    QCOMPARE(r.exitCode, 1);
    const QStringList lines = r.errLines();
    QCOMPARE(lines.size(), 14);
    QCOMPARE(lines[0], Diagnostic("a0/beach.jpg", "its thumbnail out/thumbnail_beach.bmp would also be made from "
                                                  "a1/beach.jpg and 11 other pictures; none is made."));
    QCOMPARE(lines[12], Diagnostic("beach.gif", "its thumbnail out/thumbnail_beach.bmp would also be made from "
                                                "a0/beach.jpg and 11 other pictures; none is made."));
    QCOMPARE(lines[13], QString("quavrel-thumbnails: 13 of 14 thumbnails could not be made"));
    QCOMPARE(ReadFile(dir.filePath("out/thumbnail_beach.bmp")), QByteArray("the last run's"));
    QVERIFY(ReadBmp(dir.filePath("out/thumbnail_lone.bmp")).complete);

    // Two of them: both named on each line.
    const Ran two = RunProgram({"--scale", "50", "-o", "two", "a0/beach.jpg", "beach.gif"}, dir.path());
    QCOMPARE(two.errLines().mid(0, 2),
             (QStringList{Diagnostic("a0/beach.jpg", "its thumbnail two/thumbnail_beach.bmp would also be made from "
                                                     "beach.gif; neither is made."),
                          Diagnostic("beach.gif", "its thumbnail two/thumbnail_beach.bmp would also be made from "
                                                  "a0/beach.jpg; neither is made.")}));
    QCOMPARE(QDir(dir.filePath("two")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

// Each bad picture is named with the reason the wizard's report gives for it; the good ones are written.
void TestCli::badPicturesAmongGood() {
    ProgramFixture fx(15.0f, 15.0f);
    frmMain& main = startProgram();
    QVERIFY(writePicture(fx, "Photos/good.bmp", cornerPicture(40, 40)));
    QVERIFY(WriteFile(fx.hostPath("Photos/letter.jpg"), "Dear reader,\nthis is no picture.\n"));
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(cornerPicture(200, 200).save(&buffer, "JPEG"));
    }
    QVERIFY(WriteFile(fx.hostPath("Photos/cut.jpg"), jpeg.left(jpeg.size() / 3)));
    QVERIFY(WriteFile(fx.hostPath("Photos/empty.gif"), {}));
    QVERIFY(WriteImage(fx.hostPath("Photos/last.gif"), cornerPicture(30, 20)));
    const QStringList names{"good.bmp", "letter.jpg", "cut.jpg", "empty.gif", "last.gif"};

    selectPictures(main, fx, "Photos", names);
    chooseScale(main, "50%");
    chooseDestination(main, fx, "Thumbs");
    runExport(main);
    QString report;
    for (const auto& m : fx.messages())
        if (m.prompt.find("could not be made") != std::string::npos)
            report = QString::fromStdString(m.prompt);
    QVERIFY(!report.isEmpty());

    QTemporaryDir dir;
    QStringList args{"--scale", "50", "-o", "out"};
    for (const QString& name : names)
        args << fx.hostPath("Photos/" + name);
    args << dir.filePath("missing.jpg");
    const Ran r = RunProgram(args, dir.path());
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QString());
    const QStringList lines = r.errLines();
    QCOMPARE(lines.size(), 5);
    for (const QString bad : {"letter.jpg", "cut.jpg", "empty.gif"}) {
        const QString prefix = Diagnostic(fx.hostPath("Photos/" + QString(bad)), QString());
        const auto line =
            std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(prefix); });
        QVERIFY2(line != lines.end(), qPrintable(bad));
        const QString reason = line->mid(prefix.size());
        QVERIFY2(reason.startsWith("the picture could not be read: "), qPrintable(reason));
        QVERIFY2(report.contains(QString(bad) + " - " + reason), qPrintable(report + "\n" + reason));
    }
    QVERIFY(lines.contains(Diagnostic(dir.filePath("missing.jpg"),
                                      "the picture could not be read: the file cannot be opened (No such file or "
                                      "directory).")));
    QCOMPARE(lines.last(), QString("quavrel-thumbnails: 4 of 6 thumbnails could not be made"));
    QCOMPARE(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"thumbnail_good.bmp", "thumbnail_last.bmp"}));
    QCOMPARE(ReadBmp(dir.filePath("out/thumbnail_last.bmp")).size, QSize(15, 10));
}

void TestCli::usageErrors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message"); // the line before the hint; empty: only the hint is checked
    QTest::newRow("nothing") << QStringList{}
                             << "quavrel-thumbnails: no size given: use --scale, or --width and --height";
    QTest::newRow("no pictures") << QStringList{"--scale", "10"} << "quavrel-thumbnails: no pictures given";
    QTest::newRow("0 %") << QStringList{"--scale", "0", "a.jpg"}
                         << "quavrel-thumbnails: invalid percentage '0': give a whole number from 1 to 100";
    QTest::newRow("101 %") << QStringList{"--scale=101", "a.jpg"}
                           << "quavrel-thumbnails: invalid percentage '101': give a whole number from 1 to 100";
    QTest::newRow("12.5 %") << QStringList{"-s", "12.5", "a.jpg"}
                            << "quavrel-thumbnails: invalid percentage '12.5': give a whole number from 1 to 100";
    QTest::newRow("width alone") << QStringList{"--width", "10", "a.jpg"}
                                 << "quavrel-thumbnails: give both --width and --height";
    QTest::newRow("scale and width") << QStringList{"--scale", "10", "--width", "5", "a.jpg"} << "";
    QTest::newRow("negative width") << QStringList{"--width", "-5", "--height", "5", "a.jpg"} << "";
    QTest::newRow("zero height") << QStringList{"-W", "5", "-H", "0", "a.jpg"} << "";
    QTest::newRow("width less than a twip") << QStringList{"-W", "0.4", "-H", "5", "-u", "twips", "a.jpg"} << "";
    QTest::newRow("width with a comma") << QStringList{"-W", "1,5", "-H", "5", "a.jpg"} << "";
    QTest::newRow("width beyond twips") << QStringList{"-W", "99999999999", "-H", "5", "a.jpg"} << "";
    QTest::newRow("unknown unit") << QStringList{"-W", "5", "-H", "5", "--unit", "furlongs", "a.jpg"} << "";
    QTest::newRow("unknown option") << QStringList{"--scale", "10", "--frobnicate", "a.jpg"}
                                    << "quavrel-thumbnails: unrecognized option '--frobnicate'";
    QTest::newRow("missing value") << QStringList{"a.jpg", "--scale"} << "";
    QTest::newRow("no jobs") << QStringList{"--scale", "10", "--jobs", "0", "a.jpg"} << "";
    // More than the helpers the pool starts.
    QTest::newRow("too many jobs")
        << QStringList{"--scale", "10", "--jobs", "257", "a.jpg"}
        << "quavrel-thumbnails: invalid number of jobs '257': give a whole number from 1 to 256";
    QTest::newRow("dpi zero") << QStringList{"--scale", "10", "--dpi", "0", "a.jpg"} << "";
    QTest::newRow("quiet and verbose") << QStringList{"--scale", "10", "-q", "-v", "a.jpg"} << "";
}

// A wrong command line: status 2, a message and the hint, nothing made.
void TestCli::usageErrors() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(WriteImage(dir.filePath("a.jpg"), cornerPicture(20, 20)));
    const Ran r = RunProgram(QStringList{"-o", "out"} + args, dir.path());
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QString());
    const QStringList lines = r.errLines();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.last(), kHint);
    QVERIFY(lines.first().startsWith("quavrel-thumbnails: "));
    if (!message.isEmpty())
        QCOMPARE(lines.first(), message);
    QVERIFY(!QFileInfo::exists(dir.filePath("out")));
}

void TestCli::helpAndVersion() {
    QTemporaryDir dir;
    const Ran help = RunProgram({"--help"}, dir.path());
    QCOMPARE(help.exitCode, 0);
    QCOMPARE(help.err, QString());
    QVERIFY(help.out.startsWith("Usage: quavrel-thumbnails [OPTION]... PICTURE|FOLDER...\n"));
    for (const char* option :
         {"--scale", "--width", "--height", "--unit", "--keep-proportions", "--output", "--jobs", "--dpi", "--quiet",
          "--verbose", "--version", "--recursive", "--update", "--files-from", "--null", "--manifest"})
        QVERIFY2(help.out.contains(option), option);
    const Ran version = RunProgram({"--scale", "10", "--version"}, dir.path());
    QCOMPARE(version.exitCode, 0);
    // The GNU form: the name and version, then the copyright and the licence.
    QVERIFY2(QRegularExpression("^quavrel-thumbnails \\(Quavrel Thumbnailer\\) \\d+\\.\\d+\n"
                                "Copyright \\(C\\) \\d{4} The Quavrel Thumbnailer developers\\.\n"
                                "License MIT: <https://opensource.org/licenses/MIT>\\.\n"
                                "This is free software: you are free to change and redistribute it\\.\n"
                                "There is NO WARRANTY, to the extent permitted by law\\.\n$")
                 .match(version.out)
                 .hasMatch(),
             qPrintable(version.out));
}

void TestCli::doubleDashEndsOptions() {
    QTemporaryDir dir;
    QVERIFY(WriteImage(dir.filePath("-v.bmp"), cornerPicture(20, 20), "BMP"));
    const Ran r = RunProgram({"--scale", "50", "--", "-v.bmp"}, dir.path());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QString()); // -v was a picture, not --verbose
    QCOMPARE(ReadBmp(dir.filePath("thumbnail_-v.bmp")).size, QSize(10, 10));
}

void TestCli::outputMadeWhenMissing() {
    QTemporaryDir dir;
    QVERIFY(WriteImage(dir.filePath("a.gif"), cornerPicture(20, 20)));
    const Ran r = RunProgram({"--scale", "50", "--output", "x/y/z", "a.gif"}, dir.path());
    QCOMPARE(r.exitCode, 0);
    QVERIFY(ReadBmp(dir.filePath("x/y/z/thumbnail_a.bmp")).complete);
}

// An output below a file cannot be made: said once, status 1, nothing written.
void TestCli::outputThatCannotBeMade() {
    QTemporaryDir dir;
    QVERIFY(WriteImage(dir.filePath("a.gif"), cornerPicture(20, 20)));
    QVERIFY(WriteFile(dir.filePath("file"), "x"));
    const Ran r = RunProgram({"--scale", "50", "-o", "file/thumbs", "a.gif"}, dir.path());
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.errLines(), QStringList{Diagnostic("file/thumbs", "the folder could not be made: Not a directory.")});
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.gif", "file"}));
}

// One thumbnail's name is taken by a folder: that picture fails with the wizard's save reason, the rest are written.
void TestCli::thumbnailThatCannotBeWritten() {
    QTemporaryDir dir;
    QVERIFY(WriteImage(dir.filePath("a.gif"), cornerPicture(20, 20)));
    QVERIFY(WriteImage(dir.filePath("b.gif"), cornerPicture(20, 20)));
    QVERIFY(QDir().mkpath(dir.filePath("out/thumbnail_a.bmp")));
    const Ran r = RunProgram({"--scale", "50", "-o", "out", "a.gif", "b.gif"}, dir.path());
    QCOMPARE(r.exitCode, 1);
    const QStringList lines = r.errLines();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], Diagnostic("a.gif", "thumbnail_a.bmp could not be saved in out: the path out/thumbnail_a.bmp "
                                           "is a folder."));
    QVERIFY(QFileInfo(dir.filePath("out/thumbnail_a.bmp")).isDir());
    QVERIFY(ReadBmp(dir.filePath("out/thumbnail_b.bmp")).complete);
    QCOMPARE(QDir(dir.filePath("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"thumbnail_a.bmp", "thumbnail_b.bmp"}));
}

void TestCli::outputFolderThatCannotBeChecked_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("otherUser"); // run as a user who may not enter the folder `locked`
    QTest::addColumn<QString>("reason");
    QTest::newRow("inside a folder it may not enter")
        << "locked/x" << true << "the folder could not be made: Permission denied.";
    QTest::newRow("a link that leads to itself")
        << "loop" << false << "the folder could not be made: Too many levels of symbolic links.";
    QTest::newRow("a path longer than the system takes")
        << QString("d/").repeated(2100) + "x" << false << "the folder could not be made: File name too long.";
}

// A destination that cannot even be looked at is said in one line, with status 1: never a crash.
void TestCli::outputFolderThatCannotBeChecked() {
    QFETCH(QString, output);
    QFETCH(bool, otherUser);
    QFETCH(QString, reason);
    const OtherUser other;
    if (otherUser && !other.skipReason().isEmpty())
        QSKIP(qPrintable(other.skipReason()));
    QTemporaryDir dir;
    MakeWritable(dir.path());
    QVERIFY(WriteImage(dir.filePath("a.gif"), cornerPicture(20, 20)));
    QFile::setPermissions(dir.filePath("a.gif"), QFile::ReadOwner | QFile::ReadOther);
    QVERIFY(QDir().mkpath(dir.filePath("locked")));
    QVERIFY(QFile::setPermissions(dir.filePath("locked"), other.root()
                                                              ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                              : QFile::Permissions()));
    QVERIFY(QFile::link("loop", dir.filePath("loop")));
    const QStringList args{"--scale", "50", "-o", output, "a.gif"};
    const Ran r = otherUser ? other.run(args, dir.path()) : RunProgram(args, dir.path());
    MakeWritable(dir.filePath("locked"));
    QVERIFY(r.finished);
    QCOMPARE(r.status, QProcess::NormalExit);
    QCOMPARE(r.errLines(), QStringList{Diagnostic(output, reason)});
    QCOMPARE(r.exitCode, 1);
}

// A folder the user may not write to is found before any picture is read: one line for the run, not one a
// picture. Root may write anywhere, so as root the program runs as nobody.
void TestCli::destinationCheckedOnceBeforeAnyPicture() {
    const OtherUser other;
    if (!other.skipReason().isEmpty())
        QSKIP(qPrintable(other.skipReason()));
    QTemporaryDir dir;
    QVERIFY(WriteImage(dir.filePath("in/p000.gif"), cornerPicture(20, 20)));
    for (int i = 1; i < 200; ++i)
        QVERIFY(QFile::copy(dir.filePath("in/p000.gif"),
                            dir.filePath(QStringLiteral("in/p%1.gif").arg(i, 3, 10, QChar(u'0')))));
    QVERIFY(WriteFile(dir.filePath("in/broken.gif"), "GIF89a, and then nothing"));
    QVERIFY(QDir().mkpath(dir.filePath("out")));
    MakeWritable(dir.path());
    MakeReadOnlyForOthers(dir.filePath("out"));
    const Ran r = other.run({"--scale", "50", "-o", "out", "in"}, dir.path());
    MakeWritable(dir.filePath("out"));
    QCOMPARE(r.errLines(), QStringList{Diagnostic("out", "the folder cannot be written to: Permission denied.")});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(QDir(dir.filePath("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

void TestCli::namesThatAreNotUtf8_data() {
    QTest::addColumn<QList<QByteArray>>("args");
    QTest::addColumn<QByteArray>("picture");   // made first
    QTest::addColumn<QByteArray>("thumbnail"); // expected, whole
    QTest::addColumn<QString>("shown");        // the line --verbose prints
    const QString bad(QChar::ReplacementCharacter);
    QTest::newRow("a picture named") << QList<QByteArray>{"-o", "out", "x\xff.gif"} << QByteArray("x\xff.gif")
                                     << QByteArray("out/thumbnail_x\xff.bmp")
                                     << "x" + bad + ".gif -> out/thumbnail_x" + bad + ".bmp (10 x 10)";
    QTest::newRow("a picture in a folder")
        << QList<QByteArray>{"-o", "out", "in\xfe"} << QByteArray("in\xfe/\xe9t\xe9.gif")
        << QByteArray("out/thumbnail_\xe9t\xe9.bmp")
        << "in" + bad + "/" + bad + "t" + bad + ".gif -> out/thumbnail_" + bad + "t" + bad + ".bmp (10 x 10)";
    QTest::newRow("the output folder") << QList<QByteArray>{"-o", "out\xff", "a.gif"} << QByteArray("a.gif")
                                       << QByteArray("out\xff/thumbnail_a.bmp")
                                       << "a.gif -> out" + bad + "/thumbnail_a.bmp (10 x 10)";
}

// The bytes of a name are kept from the command line or the folder to the thumbnail; only what is printed shows
// the bytes that are no text as replacement characters.
void TestCli::namesThatAreNotUtf8() {
    QFETCH(QList<QByteArray>, args);
    QFETCH(QByteArray, picture);
    QFETCH(QByteArray, thumbnail);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path()) + '/';
    const RemovedAtEnd removed(root); // Qt cannot remove names that are not text
    QVERIFY(WriteImage(dir.filePath("made.gif"), cornerPicture(20, 20)));
    if (picture.contains('/'))
        QCOMPARE(::mkdir((root + picture.left(picture.indexOf('/'))).constData(), 0755), 0);
    QCOMPARE(::rename(QFile::encodeName(dir.filePath("made.gif")).constData(), (root + picture).constData()), 0);
    const Ran r = RunProgramWithBytes(QList<QByteArray>{"--scale", "50", "--verbose"} + args, dir.path());
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.outLines(), QStringList{shown});
    const Bmp bmp = ReadBmpAt(root + thumbnail);
    QVERIFY(bmp.complete);
    QCOMPARE(bmp.size, QSize(10, 10));
    QCOMPARE(NamesIn(root + thumbnail.left(thumbnail.lastIndexOf('/'))),
             QList<QByteArray>{thumbnail.mid(thumbnail.lastIndexOf('/') + 1)});
}

void TestCli::writeErrorOnStandardOutput_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("--help") << QStringList{"--help"};
    QTest::newRow("--version") << QStringList{"--version"};
    QTest::newRow("--verbose") << QStringList{"--verbose", "--scale", "50", "a.gif"};
    QTest::newRow("--manifest=-") << QStringList{"--manifest=-", "--scale", "50", "a.gif"};
}

// Standard output on a full disk: said as GNU programs say it, status 1, and the thumbnails still made.
void TestCli::writeErrorOnStandardOutput() {
    QFETCH(QStringList, args);
    if (!QFileInfo::exists("/dev/full"))
        QSKIP("this system has no /dev/full");
    QTemporaryDir dir;
    QVERIFY(WriteImage(dir.filePath("a.gif"), cornerPicture(20, 20)));
    QProcess p;
    p.setProcessEnvironment(NoDisplay());
    p.setWorkingDirectory(dir.path());
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(ProgramPath(), args);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
             QString("quavrel-thumbnails: write error: No space left on device\n"));
    QCOMPARE(p.exitCode(), 1);
    if (args.contains("a.gif"))
        QVERIFY(ReadBmp(dir.filePath("thumbnail_a.bmp")).complete);
}

void TestCli::thumbnailNeverReplacesAPictureOfTheRun_data() {
    QTest::addColumn<QStringList>("pictures");
    QTest::newRow("the picture first") << QStringList{"io/x.gif", "io/thumbnail_x.bmp"};
    QTest::newRow("the thumbnail's name first") << QStringList{"io/thumbnail_x.bmp", "io/x.gif"};
    QTest::newRow("through a link") << QStringList{"io/x.gif", "link.bmp"};
}

// io/thumbnail_x.bmp is a picture of the run and the name of io/x.gif's thumbnail: it is read, never replaced, and
// x.gif fails naming it.
void TestCli::thumbnailNeverReplacesAPictureOfTheRun() {
    QFETCH(QStringList, pictures);
    QTemporaryDir dir;
    QVERIFY(WriteImage(dir.filePath("io/x.gif"), cornerPicture(20, 20)));
    QVERIFY(WriteImage(dir.filePath("io/thumbnail_x.bmp"), cornerPicture(40, 40), "BMP"));
    QVERIFY(QFile::link("io/thumbnail_x.bmp", dir.filePath("link.bmp")));
    const QByteArray before = ReadFile(dir.filePath("io/thumbnail_x.bmp"));
    const Ran r = RunProgram(QStringList{"--scale", "50", "-o", "io"} + pictures, dir.path());
    const QString other = pictures[0] == "io/x.gif" ? pictures[1] : pictures[0];
    QCOMPARE(r.errLines(), (QStringList{Diagnostic("io/x.gif", "its thumbnail would replace " + other +
                                                                   ", which this run also reads; it is not made."),
                                        "quavrel-thumbnails: 1 of 2 thumbnails could not be made"}));
    QCOMPARE(r.exitCode, 1);
    QVERIFY(ReadFile(dir.filePath("io/thumbnail_x.bmp")) == before);
    QCOMPARE(
        ReadBmp(dir.filePath(pictures.contains("link.bmp") ? "io/thumbnail_link.bmp" : "io/thumbnail_thumbnail_x.bmp"))
            .size,
        QSize(20, 20));
}

// In a folder with the sticky bit, another user's old thumbnail can be replaced only by that user, though the
// folder can be written to: the reason says so.
void TestCli::stickyFolderGivesTheRightReason() {
    const OtherUser other;
    if (!other.root())
        QSKIP("a file of another user can be made only as root");
    if (!other.skipReason().isEmpty())
        QSKIP(qPrintable(other.skipReason()));
    QTemporaryDir dir;
    MakeWritable(dir.path());
    QVERIFY(WriteImage(dir.filePath("a.gif"), cornerPicture(20, 20)));
    QFile::setPermissions(dir.filePath("a.gif"), QFile::ReadOwner | QFile::ReadOther);
    QVERIFY(QDir().mkpath(dir.filePath("shared")));
    QCOMPARE(::chmod(QFile::encodeName(dir.filePath("shared")).constData(), 01777), 0);
    QVERIFY(WriteFile(dir.filePath("shared/thumbnail_a.bmp"), "an old thumbnail of root's"));
    QCOMPARE(::chmod(QFile::encodeName(dir.filePath("shared/thumbnail_a.bmp")).constData(), 0666), 0);
    const Ran r = other.run({"--scale", "50", "-o", "shared", "a.gif"}, dir.path());
    QCOMPARE(r.errLines().value(0),
             Diagnostic("a.gif", "thumbnail_a.bmp could not be saved in shared: the file shared/thumbnail_a.bmp "
                                 "belongs to another user, and in this folder only a file's owner may replace it."));
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(ReadFile(dir.filePath("shared/thumbnail_a.bmp")), QByteArray("an old thumbnail of root's"));
    QCOMPARE(QDir(dir.filePath("shared")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"thumbnail_a.bmp"});
}

void TestCli::noMoreHelpersThanPictures_data() {
    QTest::addColumn<int>("pictures");
    QTest::addColumn<QStringList>("jobs");
    QTest::addColumn<int>("most"); // helpers at once
    QTest::newRow("--jobs 8 over two pictures") << 2 << QStringList{"--jobs", "8"} << 2;
    QTest::newRow("--jobs 2 over three pictures") << 3 << QStringList{"--jobs", "2"} << 2;
    QTest::newRow("one per core over one picture") << 1 << QStringList{} << 1;
}

// The helper processes of a run, counted while it runs: its helpers start before the first picture is read, as
// many as it needs at once and never more than there are pictures, nor more than --jobs.
void TestCli::noMoreHelpersThanPictures() {
    QFETCH(int, pictures);
    QFETCH(QStringList, jobs);
    QFETCH(int, most);
    QTemporaryDir dir;
    QStringList names;
    QVERIFY(WriteImage(dir.filePath("a.jpg"), cornerPicture(3000, 2000)));
    for (int i = 0; i < pictures; ++i) {
        names << QStringLiteral("%1.jpg").arg(QChar(u'a' + i));
        QVERIFY(i == 0 || QFile::copy(dir.filePath("a.jpg"), dir.filePath(names.back())));
    }
    QProcess p;
    p.setProcessEnvironment(NoDisplay());
    p.setWorkingDirectory(dir.path());
    p.start(ProgramPath(), QStringList{"--scale", "50"} + jobs + names);
    QVERIFY(p.waitForStarted());
    const QString parent = QString::number(p.processId());
    int seen = 0;
    while (!p.waitForFinished(5)) {
        int helpers = 0;
        for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
            const QByteArray stat = ReadFile("/proc/" + pid + "/stat");
            // pid (name) state ppid ...: the parent is the fourth field, after the name in parentheses.
            const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && fields[1] == parent.toLatin1())
                ++helpers;
        }
        seen = std::max(seen, helpers);
    }
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(seen >= 1 && seen <= most, qPrintable(QString::number(seen)));
}

void TestCli::largePicturesAheadKeepToTheBound_data() {
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<int>("mostAhead"); // as many as fit within a bound of 64 MB, but one for each of four helpers
    // 2000 x 1500 at 50 %, 9 000 000 bytes each: 7 fit, where eight go to the four helpers without the bound.
    QTest::newRow("photos of 9 MB each") << QSize(4000, 3000) << 50 << 12 << 7;
    // 4800 x 4720 at 80 %, more than the bound each: still each helper gets one (here all three at once).
    QTest::newRow("pictures larger than the bound") << QSize(6000, 5900) << 80 << 3 << 3;
}

// The pictures held ahead of their turn to be written (at a helper, decoded, or at the writer) never take more
// pixels than the export's bound, unless they are no more than one for each helper (so that none waits for work);
// every thumbnail is still written whole.
void TestCli::largePicturesAheadKeepToTheBound() {
    QFETCH(QSize, pictureSize);
    QFETCH(int, percent);
    QFETCH(int, pictures);
    QFETCH(int, mostAhead);
    const int helpers = 4;
    QTemporaryDir dir;
    cli::Options options;
    options.scalePercent = percent;
    options.jobs = helpers;
    options.verbosity = cli::Verbosity::Quiet;
    options.output = QFile::encodeName(dir.filePath("out")).toStdString();
    for (int k = 1; k <= pictures; ++k) {
        const QString path = dir.filePath(QString("large%1.jpg").arg(k, 2, 10, QChar('0')));
        QVERIFY(WriteImage(path,
                           plainPicture(pictureSize.width(), pictureSize.height(), QColor::fromHsv(k * 25, 255, 200))));
        options.inputs.push_back(QFile::encodeName(path).toStdString());
    }
    QVERIFY(QDir().mkpath(dir.filePath("out")));
    const QSize canvas(pictureSize.width() * percent / 100, pictureSize.height() * percent / 100);
    const long long bytesEach = (canvas.width() * 3LL + 3) / 4 * 4 * canvas.height();

    std::vector<std::vector<std::string>> held;
    cli::Testing::SetBytesHeldAheadAtMost(64LL << 20);
    cli::Testing::SetHeldAheadHook([&](const std::vector<std::string>& paths) { held.push_back(paths); });
    const int status = cli::Run(options);
    cli::Testing::SetHeldAheadHook({});
    cli::Testing::SetBytesHeldAheadAtMost(0);
    QCOMPARE(status, 0);

    QVERIFY(!held.empty());
    std::set<std::string> seen;
    size_t most = 0;
    for (const std::vector<std::string>& paths : held) {
        const long long bytes = bytesEach * (long long)paths.size();
        QVERIFY2(paths.size() <= size_t(helpers) || bytes <= 64LL << 20,
                 qPrintable(QString("%1 pictures ahead, %2 bytes").arg(paths.size()).arg(bytes)));
        most = std::max(most, paths.size());
        seen.insert(paths.begin(), paths.end());
    }
    QCOMPARE(int(most), mostAhead);
    QCOMPARE(seen, std::set<std::string>(options.inputs.begin(), options.inputs.end()));
    for (int k = 1; k <= pictures; ++k) {
        const Bmp bmp = ReadBmp(dir.filePath(QString("out/thumbnail_large%1.bmp").arg(k, 2, 10, QChar('0'))));
        QVERIFY(bmp.complete);
        QCOMPARE(bmp.size, canvas);
    }
}

void TestCli::progressOnTerminalOnly_data() {
    QTest::addColumn<QString>("term"); // empty: not set
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<bool>("escapes");
    QTest::newRow("xterm") << "xterm" << false << true;
    QTest::newRow("a dumb terminal") << "dumb" << false << false;
    QTest::newRow("no TERM") << "" << false << false;
    QTest::newRow("quiet") << "xterm" << true << false;
}

// The progress line is for a person at a terminal; a pipe (as in every run above) gets none, and a terminal that
// cannot take escape codes gets none of them.
void TestCli::progressOnTerminalOnly() {
    QFETCH(QString, term);
    QFETCH(bool, quiet);
    QFETCH(bool, escapes);
    QTemporaryDir dir;
    for (int i = 0; i < 3; ++i)
        QVERIFY(WriteImage(dir.filePath(QStringLiteral("p%1.bmp").arg(i)), cornerPicture(40, 40), "BMP"));
    int master = -1, slave = -1;
    QVERIFY(openpty(&master, &slave, nullptr, nullptr, nullptr) == 0);
    QProcess p;
    QProcessEnvironment env = NoDisplay();
    env.remove("TERM");
    if (!term.isEmpty())
        env.insert("TERM", term);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.setChildProcessModifier([slave] { dup2(slave, STDERR_FILENO); });
    QStringList args{"--scale", "50", "p0.bmp", "p1.bmp", "p2.bmp"};
    if (quiet)
        args << "--quiet";
    p.start(ProgramPath(), args);
    QVERIFY(p.waitForFinished(60000));
    ::close(slave);
    QCOMPARE(p.exitCode(), 0);
    QByteArray screen;
    fcntl(master, F_SETFL, O_NONBLOCK);
    char buffer[4096];
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
        screen.append(buffer, n);
    ::close(master);
    QCOMPARE(p.readAllStandardError(), QByteArray());
    if (quiet) {
        QCOMPARE(screen, QByteArray());
        return;
    }
    QVERIFY2(screen.contains("3/3 100 %"), screen.constData());
    QVERIFY2(screen.contains("/s"), screen.constData());
    QCOMPARE(screen.contains('\033'), escapes);
    // The line is gone at the end: cleared, or written over with blanks.
    if (escapes)
        QVERIFY2(screen.endsWith("\r\033[K"), screen.constData());
    else
        QVERIFY2(QRegularExpression("\r {40,}\r$").match(QString::fromLatin1(screen)).hasMatch(), screen.constData());
}

void TestCli::timeLeftFromTheRecentRate_data() {
    QTest::addColumn<QList<QPoint>>("samples"); // milliseconds since the start, pictures done
    QTest::addColumn<double>("rate");           // pictures a second
    // Helpers made ready in five seconds, then ten pictures a second: the average since the start would be 1.8.
    QList<QPoint> slowStart;
    for (int i = 0; i <= 10; ++i)
        slowStart << QPoint(5000 + 100 * i, 1 + i);
    QTest::newRow("a slow start") << slowStart << 10.0;
    // One a second for twenty seconds, then five a second for twelve: the last ten seconds count.
    QList<QPoint> faster;
    for (int i = 1; i <= 20; ++i)
        faster << QPoint(1000 * i, i);
    for (int i = 1; i <= 60; ++i)
        faster << QPoint(20000 + 200 * i, 20 + i);
    QTest::newRow("faster of late") << faster << 5.0;
    QTest::newRow("one picture done") << QList<QPoint>{QPoint(3000, 1)} << 0.0;
}

// The time left is worked out from the rate of the last seconds, not from the average since the start.
void TestCli::timeLeftFromTheRecentRate() {
    QFETCH(QList<QPoint>, samples);
    QFETCH(double, rate);
    cli::Console::Rate recent;
    for (const QPoint& sample : samples)
        recent.Add(sample.x(), sample.y());
    QVERIFY2(std::abs(recent.PerSecond() - rate) < 0.3, qPrintable(QString::number(recent.PerSecond())));
}

// Ctrl+C: the pictures already being decoded are finished and written, no other is started, no partial or
// temporary file is left, and the status is 130.
void TestCli::interruptFinishesInFlightAndLeavesNoPartialFile() {
    QTemporaryDir dir;
    const QString first = dir.filePath("in/p000.jpg");
    QVERIFY(WriteImage(first, cornerPicture(2400, 1800)));
    constexpr int kPictures = 300;
    for (int i = 1; i < kPictures; ++i)
        QVERIFY(QFile::copy(first, dir.filePath(QStringLiteral("in/p%1.jpg").arg(i, 3, 10, QLatin1Char('0')))));

    QProcess p;
    p.setProcessEnvironment(NoDisplay());
    p.setWorkingDirectory(dir.path());
    // A process group of its own, as a shell gives a command it runs, so that Ctrl+C reaches the whole group (any
    // helper process included) and not this test.
    p.setChildProcessModifier([] { setpgid(0, 0); });
    p.start(ProgramPath(), {"--scale", "50", "--jobs", "1", "--verbose", "-o", "out", "in"});
    QVERIFY(p.waitForStarted());
    QByteArray out;
    while (!out.contains('\n') && p.state() == QProcess::Running) {
        p.waitForReadyRead(1000);
        out += p.readAllStandardOutput();
    }
    QCOMPARE(p.state(), QProcess::Running);
    QVERIFY(::kill(-pid_t(p.processId()), SIGINT) == 0);
    QVERIFY(p.waitForFinished(60000));
    out += p.readAllStandardOutput();
    const QString err = QString::fromUtf8(p.readAllStandardError());

    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 130);
    const QStringList written =
        QDir(dir.filePath("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QVERIFY(!written.isEmpty());
    QVERIFY2(written.size() < kPictures, "the run did not stop");
    for (const QString& name : written) {
        QVERIFY2(QRegularExpression("^thumbnail_p\\d{3}\\.bmp$").match(name).hasMatch(), qPrintable(name));
        const Bmp bmp = ReadBmp(dir.filePath("out/" + name));
        QVERIFY2(bmp.complete, qPrintable(name));
        QCOMPARE(bmp.size, QSize(1200, 900));
    }
    // Every file written was reported, and the report says where it stopped.
    QCOMPARE(QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts).size(), written.size());
    QCOMPARE(err, QStringLiteral("quavrel-thumbnails: stopped: %1 of %2 thumbnails written\n")
                      .arg(written.size())
                      .arg(kPictures));
}

// Ctrl+C while the last picture is being read stops nothing: that picture is written, and the run ends as it
// would have, without a line that says it stopped.
void TestCli::interruptAfterTheLastPictureStopsNothing() {
    QTemporaryDir dir;
    QVERIFY(WriteImage(dir.filePath("big.jpg"), cornerPicture(6000, 4000)));
    QProcess p;
    p.setProcessEnvironment(NoDisplay());
    p.setWorkingDirectory(dir.path());
    p.setChildProcessModifier([] { setpgid(0, 0); });
    p.start(ProgramPath(), {"--scale", "50", "big.jpg"});
    QVERIFY(p.waitForStarted());
    // The picture is open in the program while a helper reads it: it was asked for, and nothing is left to ask.
    const QString fds = QStringLiteral("/proc/%1/fd").arg(p.processId());
    const QString picture = QFileInfo(dir.filePath("big.jpg")).canonicalFilePath();
    bool reading = false;
    while (!reading && p.state() == QProcess::Running) {
        for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System))
            reading = reading || QFile::symLinkTarget(fds + u'/' + fd) == picture;
    }
    QVERIFY2(reading, "the picture was read too fast to be interrupted");
    QVERIFY(::kill(-pid_t(p.processId()), SIGINT) == 0);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QString());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(ReadBmp(dir.filePath("thumbnail_big.bmp")).size, QSize(3000, 2000));
}

void TestCli::namesForAnyFile_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("thumbnail");
    QTest::newRow("four letters of extension") << "IMG_0001.jpeg"
                                               << "thumbnail_IMG_0001.bmp";
    QTest::newRow("no extension") << "README"
                                  << "thumbnail_README.bmp";
    QTest::newRow("shorter than four") << "ab"
                                       << "thumbnail_ab.bmp";
    QTest::newRow("two dots") << "x.tar.gif"
                              << "thumbnail_x.tar.bmp";
    QTest::newRow("a dot first") << ".hidden"
                                 << "thumbnail_.hidden.bmp";
}

// Named on the command line, a picture of any name gets a thumbnail whose name ends in .bmp and keeps all of the
// name but its extension.
void TestCli::namesForAnyFile() {
    QFETCH(QString, picture);
    QFETCH(QString, thumbnail);
    QTemporaryDir dir;
    QVERIFY(WriteFile(dir.filePath(picture), GifBytes(cornerPicture(20, 20))));
    const Ran r = RunProgram({"--scale", "50", "-o", "out", picture}, dir.path());
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(ThumbnailsBelow(dir.filePath("out")), QStringList{thumbnail});
    QCOMPARE(ReadBmp(dir.filePath("out/" + thumbnail)).size, QSize(10, 10));
}

// A folder stands for the five kinds in the usual spellings of their extensions, whatever their letter case.
void TestCli::folderTakesTheUsualExtensions() {
    QTemporaryDir dir;
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(cornerPicture(20, 20).save(&buffer, "JPEG"));
    }
    QByteArray bmp;
    {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(cornerPicture(20, 20).save(&buffer, "BMP"));
    }
    for (const QString name : {"a.jpeg", "b.JPE", "c.jfif", "e.Jpg", "README", "k.jpeg.txt"})
        QVERIFY(WriteFile(dir.filePath("Photos/" + name), jpeg));
    for (const QString name : {"d.dib", "i.BMP"})
        QVERIFY(WriteFile(dir.filePath("Photos/" + name), bmp));
    QVERIFY(WriteImage(dir.filePath("Photos/f.gif"), cornerPicture(20, 20)));
    QVERIFY(WriteImage(dir.filePath("Photos/g.ICO"), cornerPicture(32, 32), "ICO"));
    QVERIFY(WriteFile(dir.filePath("Photos/h.wmf"), MetafileBytes(1, 0.5)));
    QVERIFY(WriteImage(dir.filePath("Photos/j.png"), cornerPicture(20, 20)));
    const Ran r = RunProgram({"--scale", "50", "-o", "out", "Photos"}, dir.path());
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(ThumbnailsBelow(dir.filePath("out")),
             (QStringList{"thumbnail_a.bmp", "thumbnail_b.bmp", "thumbnail_c.bmp", "thumbnail_d.bmp", "thumbnail_e.bmp",
                          "thumbnail_f.bmp", "thumbnail_g.bmp", "thumbnail_h.bmp", "thumbnail_i.bmp"}));
}

// A folder that holds no picture is said to hold none, and the run fails.
void TestCli::folderWithoutPictures() {
    QTemporaryDir dir;
    QVERIFY(WriteFile(dir.filePath("Photos/notes.txt"), "not a picture"));
    QVERIFY(WriteImage(dir.filePath("Photos/sub/deeper.jpg"), cornerPicture(20, 20)));
    QVERIFY(WriteImage(dir.filePath("b.gif"), cornerPicture(20, 20)));
    const Ran r = RunProgram({"--scale", "50", "-o", "out", "Photos", "b.gif"}, dir.path());
    QCOMPARE(r.errLines(), QStringList{"quavrel-thumbnails: no pictures in Photos"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(ThumbnailsBelow(dir.filePath("out")), QStringList{"thumbnail_b.bmp"});
}

// The thumbnails in the destination are not pictures of the next run: run after run the same files, for a folder
// and for a tree; named on the command line, such a file is read as any other.
void TestCli::ownThumbnailsAreNotPictures() {
    QTemporaryDir dir;
    for (const QString name : {"a.jpg", "b.gif", "sub/c.gif"})
        QVERIFY(WriteImage(dir.filePath(name), cornerPicture(20, 20)));
    for (int run = 0; run < 3; ++run) {
        const Ran folder = RunProgram({"--scale", "50", "."}, dir.path());
        QCOMPARE(folder.exitCode, 0);
        QCOMPARE(folder.err, QString());
        const Ran tree = RunProgram({"--scale", "50", "--recursive", "-o", "sub", "sub"}, dir.path());
        QCOMPARE(tree.exitCode, 0);
        QCOMPARE(ThumbnailsBelow(dir.path()),
                 (QStringList{"sub/thumbnail_c.bmp", "thumbnail_a.bmp", "thumbnail_b.bmp"}));
    }
    const Ran verbose = RunProgram({"--scale", "50", "--verbose", "."}, dir.path());
    QCOMPARE(verbose.outLines(),
             (QStringList{"./thumbnail_a.bmp: left out, a thumbnail of the destination",
                          "./thumbnail_b.bmp: left out, a thumbnail of the destination",
                          "./a.jpg -> ./thumbnail_a.bmp (10 x 10)", "./b.gif -> ./thumbnail_b.bmp (10 x 10)"}));
    QCOMPARE(verbose.errLines(),
             QStringList{"quavrel-thumbnails: 2 of 2 thumbnails written (2 thumbnails of the destination left out)"});
    const Ran named = RunProgram({"--scale", "50", "thumbnail_a.bmp"}, dir.path());
    QCOMPARE(named.exitCode, 0);
    QCOMPARE(ReadBmp(dir.filePath("thumbnail_thumbnail_a.bmp")).size, QSize(5, 5));
}

void TestCli::trees_data() {
    QTest::addColumn<QStringList>("pictures"); // made below the test's folder
    QTest::addColumn<QStringList>("links");    // "link=target"
    QTest::addColumn<QStringList>("args");     // after --scale 50 --recursive
    QTest::addColumn<QStringList>("expected"); // every thumbnail below the test's folder after two runs
    QTest::addColumn<int>("exitCode");
    QTest::newRow("nested") << QStringList{"t/a.jpg", "t/x/b.gif", "t/x/y/c.bmp"} << QStringList{}
                            << QStringList{"-o", "out", "t"}
                            << QStringList{"out/thumbnail_a.bmp", "out/x/thumbnail_b.bmp", "out/x/y/thumbnail_c.bmp"}
                            << 0;
    QTest::newRow("one name in three folders")
        << QStringList{"t/a.jpg", "t/x/a.jpg", "t/y/a.gif"} << QStringList{} << QStringList{"-o", "out", "t"}
        << QStringList{"out/thumbnail_a.bmp", "out/x/thumbnail_a.bmp", "out/y/thumbnail_a.bmp"} << 0;
    QTest::newRow("next to the pictures")
        << QStringList{"t/a.jpg", "t/x/b.gif"} << QStringList{} << QStringList{"-o", "t", "t"}
        << QStringList{"t/thumbnail_a.bmp", "t/x/thumbnail_b.bmp"} << 0;
    QTest::newRow("the destination inside the tree")
        << QStringList{"t/a.jpg", "t/x/b.gif"} << QStringList{} << QStringList{"-o", "t/thumbs", "t"}
        << QStringList{"t/thumbs/thumbnail_a.bmp", "t/thumbs/x/thumbnail_b.bmp"} << 0;
    QTest::newRow("hidden folders left out")
        << QStringList{"t/a.jpg", "t/.cache/b.jpg"} << QStringList{} << QStringList{"-o", "out", "t"}
        << QStringList{"out/thumbnail_a.bmp"} << 0;
    QTest::newRow("links to folders not followed")
        << QStringList{"t/a.jpg", "elsewhere/b.jpg"} << QStringList{"t/l=../elsewhere", "t/x/loop=.."}
        << QStringList{"-o", "out", "t"} << QStringList{"out/thumbnail_a.bmp"} << 0;
    QTest::newRow("a link to a picture") << QStringList{"t/a.jpg", "elsewhere/b.jpg"}
                                         << QStringList{"t/p.jpg=../elsewhere/b.jpg"} << QStringList{"-o", "out", "t"}
                                         << QStringList{"out/thumbnail_a.bmp", "out/thumbnail_p.bmp"} << 0;
    QTest::newRow("a tree named twice") << QStringList{"t/a.jpg", "t/x/b.gif"} << QStringList{}
                                        << QStringList{"-o", "out", "t", "t/", "t/x/b.gif", "t/x/b.gif"}
                                        << QStringList{"out/thumbnail_a.bmp", "out/thumbnail_b.bmp",
                                                       "out/x/thumbnail_b.bmp"}
                                        << 0;
    QTest::newRow("two trees that meet") << QStringList{"t/a.jpg", "u/a.gif", "u/v/b.gif"} << QStringList{}
                                         << QStringList{"-o", "out", "t", "u"} << QStringList{"out/v/thumbnail_b.bmp"}
                                         << 1;
}

// --recursive: each thumbnail at its picture's path below the destination, so that names of different folders
// never meet; run twice, the same files.
void TestCli::trees() {
    QFETCH(QStringList, pictures);
    QFETCH(QStringList, links);
    QFETCH(QStringList, args);
    QFETCH(QStringList, expected);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    for (const QString& picture : pictures)
        QVERIFY(WriteImage(dir.filePath(picture), cornerPicture(20, 20)));
    for (const QString& link : links) {
        QDir().mkpath(QFileInfo(dir.filePath(link.section(u'=', 0, 0))).path());
        QCOMPARE(::symlink(qPrintable(link.section(u'=', 1)), qPrintable(dir.filePath(link.section(u'=', 0, 0)))), 0);
    }
    for (int run = 0; run < 2; ++run) {
        const Ran r = RunProgram(QStringList{"--scale", "50", "--recursive"} + args, dir.path());
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(ThumbnailsBelow(dir.path()), expected);
    }
    for (const QString& thumbnail : expected)
        QCOMPARE(ReadBmp(dir.filePath(thumbnail)).size, QSize(10, 10));
}

// Every folder below the destination stays open for the run: a tree of more folders than the 256 descriptors a
// process is started with here is still written whole.
void TestCli::treeOfMoreFoldersThanAShellLetsOpen() {
    rlimit limit{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &limit) == 0);
    if (limit.rlim_max < 1024)
        QSKIP("this system lets a process have fewer than 1024 open files");
    QTemporaryDir dir;
    const QByteArray gif = GifBytes(cornerPicture(4, 4));
    constexpr int kFolders = 300;
    for (int i = 0; i < kFolders; ++i)
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("t/%1/a.gif").arg(i)), gif));
    QProcess p;
    p.setProcessEnvironment(NoDisplay());
    p.setWorkingDirectory(dir.path());
    p.setChildProcessModifier([] {
        rlimit few{};
        ::getrlimit(RLIMIT_NOFILE, &few);
        few.rlim_cur = 256;
        ::setrlimit(RLIMIT_NOFILE, &few);
    });
    p.start(ProgramPath(), {"--scale", "50", "--recursive", "-o", "out", "t"});
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QString());
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(ThumbnailsBelow(dir.filePath("out")).size(), kFolders);
}

void TestCli::updateDecisions_data() {
    QTest::addColumn<QString>("change"); // between the two runs
    QTest::addColumn<QString>("scale");  // of the second run
    QTest::addColumn<QString>("status"); // in the second run's manifest
    QTest::newRow("unchanged") << ""
                               << "50"
                               << "skipped";
    QTest::newRow("the picture newer") << "touch the picture"
                                       << "50"
                                       << "written";
    QTest::newRow("another size") << ""
                                  << "25"
                                  << "written";
    QTest::newRow("the thumbnail missing") << "remove the thumbnail"
                                           << "50"
                                           << "written";
    QTest::newRow("no BMP at the name") << "replace the thumbnail"
                                        << "50"
                                        << "written";
    QTest::newRow("a folder at the name") << "a folder at the name"
                                          << "50"
                                          << "failed";
}

// --update keeps a thumbnail that is newer than its picture and has the size the settings give it, untouched;
// any other is made again.
void TestCli::updateDecisions() {
    QFETCH(QString, change);
    QFETCH(QString, scale);
    QFETCH(QString, status);
    QTemporaryDir dir;
    QVERIFY(WriteImage(dir.filePath("a.jpg"), cornerPicture(40, 20)));
    const Ran first = RunProgram({"--scale", "50", "--update", "-o", "out", "a.jpg"}, dir.path());
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(first.err, QString());
    const QString thumbnail = dir.filePath("out/thumbnail_a.bmp");
    QVERIFY(SetAge(dir.filePath("a.jpg"), 100));
    if (change == "touch the picture")
        QVERIFY(SetAge(dir.filePath("a.jpg"), 10));
    else if (change == "remove the thumbnail")
        QVERIFY(QFile::remove(thumbnail));
    else if (change == "replace the thumbnail")
        QVERIFY(WriteFile(thumbnail, "a note of the same name"));
    else if (change == "a folder at the name")
        QVERIFY(QFile::remove(thumbnail) && QDir().mkpath(thumbnail));
    if (QFileInfo(thumbnail).isFile())
        QVERIFY(SetAge(thumbnail, 50));
    const qint64 before = ModifiedNanoseconds(thumbnail);

    const Ran second =
        RunProgram({"--scale", scale, "--update", "--manifest", "m.tsv", "-o", "out", "a.jpg"}, dir.path());
    const QStringList fields = QString::fromUtf8(ReadFile(dir.filePath("m.tsv"))).chopped(1).split(u'\t');
    QCOMPARE(fields.value(2), status);
    if (status == "skipped") {
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(second.errLines(), QStringList{"quavrel-thumbnails: 0 of 1 thumbnails written, 1 up to date"});
        QCOMPARE(ModifiedNanoseconds(thumbnail), before);
        QCOMPARE(fields, (QStringList{"a.jpg", "out/thumbnail_a.bmp", "skipped", "20", "10", "up to date"}));
    } else if (status == "written") {
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(second.err, QString());
        QVERIFY(ModifiedNanoseconds(thumbnail) != before);
        const int side = scale.toInt() * 40 / 100;
        QCOMPARE(ReadBmp(thumbnail).size, QSize(side, side / 2));
    } else {
        QCOMPARE(second.exitCode, 1);
    }
}

void TestCli::listsOfNames_data() {
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QStringList>("args"); // how the list is given, and any other picture
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("lines of a file") << QByteArray("a.gif\nsub\n\nb c.gif\n") << QStringList{"--files-from", "list"}
                                     << QStringList{"thumbnail_a.bmp", "thumbnail_b c.bmp", "thumbnail_s.bmp"};
    QTest::newRow("lines of standard input, and a picture named")
        << QByteArray("a.gif") << QStringList{"-T", "-", "b c.gif"}
        << QStringList{"thumbnail_a.bmp", "thumbnail_b c.bmp"};
    QTest::newRow("NUL-separated, a line feed in a name")
        << QByteArray("a.gif\0new\nline.gif\0", 19) << QStringList{"--null", "--files-from=-"}
        << QStringList{"thumbnail_a.bmp", "thumbnail_new\nline.bmp"};
    QTest::newRow("NUL-separated, the last one ended by the list's end")
        << QByteArray("sub\0a.gif", 9) << QStringList{"-0T", "list"}
        << QStringList{"thumbnail_a.bmp", "thumbnail_s.bmp"};
    QTest::newRow("an empty list") << QByteArray() << QStringList{"-T", "-"} << QStringList{};
}

// --files-from FILE (or - for standard input), its names one a line or NUL-separated with --null: pictures and
// folders as if named on the command line.
void TestCli::listsOfNames() {
    QFETCH(QByteArray, list);
    QFETCH(QStringList, args);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    for (const QString name : {"a.gif", "b c.gif", "new\nline.gif", "sub/s.gif"})
        QVERIFY(WriteImage(dir.filePath(name), cornerPicture(20, 20)));
    QVERIFY(WriteFile(dir.filePath("list"), list));
    QProcess p;
    p.setProcessEnvironment(NoDisplay());
    p.setWorkingDirectory(dir.path());
    p.start(ProgramPath(), QStringList{"--scale", "50", "-o", "out"} + args);
    p.write(list);
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.readAllStandardError(), QByteArray());
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(ThumbnailsBelow(dir.filePath("out")), expected);
}

void TestCli::listThatCannotBeRead() {
    QTemporaryDir dir;
    const Ran r = RunProgram({"--scale", "50", "--files-from", "missing"}, dir.path());
    QCOMPARE(r.errLines(), QStringList{Diagnostic("missing", "the list cannot be read: No such file or directory.")});
    QCOMPARE(r.exitCode, 1);
    const Ran null = RunProgram({"--scale", "50", "--null", "a.gif"}, dir.path());
    QCOMPARE(null.exitCode, 2);
    QCOMPARE(null.errLines().first(), QString("quavrel-thumbnails: --null is for the names of --files-from"));
}

// --manifest: a line for each picture, in the order given: picture, thumbnail, status, width, height, reason,
// with tabs, line feeds and backslashes in names written as \t, \n and \\.
void TestCli::manifestOfARun() {
    QTemporaryDir dir;
    QVERIFY(WriteImage(dir.filePath("a.gif"), cornerPicture(20, 20)));
    QVERIFY(WriteImage(dir.filePath("tab\tand\\.gif"), cornerPicture(40, 20)));
    QVERIFY(WriteFile(dir.filePath("letter.jpg"), "Dear reader,\nthis is no picture.\n"));
    const QStringList pictures{"a.gif", "tab\tand\\.gif", "letter.jpg"};
    const Ran first = RunProgram(QStringList{"-s", "50", "--manifest", "m.tsv", "-o", "out"} + pictures, dir.path());
    QCOMPARE(first.exitCode, 1);
    const QString reason = first.errLines().first().section(": ", 2);
    QVERIFY2(reason.startsWith("the picture could not be read: "), qPrintable(reason));
    QCOMPARE(QString::fromUtf8(ReadFile(dir.filePath("m.tsv"))),
             "a.gif\tout/thumbnail_a.bmp\twritten\t10\t10\t\n"
             "tab\\tand\\\\.gif\tout/thumbnail_tab\\tand\\\\.bmp\twritten\t20\t10\t\n"
             "letter.jpg\tout/thumbnail_letter.bmp\tfailed\t\t\t" +
                 reason + "\n");
    // Standard output takes it as well; a rerun with --update tells what it kept.
    const Ran second = RunProgram({"-s", "50", "--update", "--manifest=-", "-o", "out", "a.gif"}, dir.path());
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(second.out, QString("a.gif\tout/thumbnail_a.bmp\tskipped\t10\t10\tup to date\n"));
}

// A run killed at any moment leaves a manifest of whole lines, each of a thumbnail that is there, whole.
void TestCli::manifestOfAKilledRun() {
    QTemporaryDir dir;
    QVERIFY(WriteImage(dir.filePath("in/p000.jpg"), cornerPicture(2400, 1800)));
    for (int i = 1; i < 300; ++i)
        QVERIFY(QFile::copy(dir.filePath("in/p000.jpg"),
                            dir.filePath(QStringLiteral("in/p%1.jpg").arg(i, 3, 10, QChar(u'0')))));
    QProcess p;
    p.setProcessEnvironment(NoDisplay());
    p.setWorkingDirectory(dir.path());
    p.setChildProcessModifier([] { setpgid(0, 0); });
    p.start(ProgramPath(), {"--scale", "50", "--jobs", "2", "--manifest", "m.tsv", "-o", "out", "in"});
    QVERIFY(p.waitForStarted());
    while (ReadFile(dir.filePath("m.tsv")).count('\n') < 3 && p.state() == QProcess::Running)
        QThread::msleep(5);
    QCOMPARE(p.state(), QProcess::Running);
    QVERIFY(::kill(-pid_t(p.processId()), SIGKILL) == 0);
    QVERIFY(p.waitForFinished(60000));
    const QByteArray manifest = ReadFile(dir.filePath("m.tsv"));
    QVERIFY(manifest.endsWith('\n'));
    const QList<QByteArray> lines = manifest.chopped(1).split('\n');
    QVERIFY2(lines.size() >= 3 && lines.size() < 300, manifest.constData());
    for (int i = 0; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split('\t');
        QCOMPARE(fields.size(), 6);
        QCOMPARE(fields[0], QStringLiteral("in/p%1.jpg").arg(i, 3, 10, QChar(u'0')).toUtf8());
        QCOMPARE(fields[2], QByteArray("written"));
        QCOMPARE(ReadBmp(dir.filePath(QString::fromUtf8(fields[1]))).size, QSize(fields[3].toInt(), fields[4].toInt()));
        QVERIFY(ReadBmp(dir.filePath(QString::fromUtf8(fields[1]))).complete);
    }
}

// The unit of work that GNU parallel (or a batch queue) fans out: one run for each top folder of an archive, each
// with --recursive and --update into its own folder of one destination, gives the files of one run over the whole
// archive; and two such fan-outs into the same destination at once never clash.
void TestCli::fannedOutByParallelAsOneRun() {
    const QString parallel = QStandardPaths::findExecutable("parallel");
    QVERIFY2(!parallel.isEmpty(), "GNU parallel is not installed (scripts/setup.sh installs it)");
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("home")));
    const QStringList pictures{"archive/2019/a.jpg",  "archive/2019/trip/b.gif", "archive/2019/trip/deep/c.bmp",
                               "archive/2020/a.jpg",  "archive/2020/x.gif",      "archive/2021 spring/a.jpg",
                               "archive/.cache/h.jpg"};
    for (int i = 0; i < pictures.size(); ++i)
        QVERIFY(WriteImage(dir.filePath(pictures[i]), cornerPicture(40 + 2 * i, 30)));
    const QString program = ProgramPath();
    const Ran one = RunProgram({"-s", "50", "--recursive", "--update", "-o", "one", "archive"}, dir.path());
    QCOMPARE(one.err, QString());
    QCOMPARE(one.exitCode, 0);
    const QStringList expected = ThumbnailsBelow(dir.filePath("one"));
    QCOMPARE(expected.size(), 6);

    // Twice at once into one destination, as two machines sharing it would run.
    const QString fanOut = QStringLiteral("find archive -mindepth 1 -maxdepth 1 -type d ! -name '.*' -print0 | "
                                          "parallel -0 --will-cite '%1' -s 50 --recursive --update -o shared/{/} {}")
                               .arg(program);
    QProcess first, second;
    for (QProcess* p : {&first, &second}) {
        QProcessEnvironment env = NoDisplay();
        env.insert("HOME", dir.filePath("home"));
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(dir.path());
        p->start("sh", {"-c", fanOut});
    }
    // A run may find thumbnails the other fan-out has just made, and keep them: that it says, and nothing else.
    const QRegularExpression kept("^quavrel-thumbnails: \\d+ of \\d+ thumbnails written, \\d+ up to date$");
    for (QProcess* p : {&first, &second}) {
        QVERIFY(p->waitForFinished(120000));
        const QString err = QString::fromUtf8(p->readAllStandardError());
        for (const QString& line : err.split(u'\n', Qt::SkipEmptyParts))
            QVERIFY2(kept.match(line).hasMatch(), qPrintable(err));
        QCOMPARE(p->exitCode(), 0);
    }
    QCOMPARE(ThumbnailsBelow(dir.filePath("shared")), expected);
    for (const QString& thumbnail : expected)
        QVERIFY2(ReadFile(dir.filePath("shared/" + thumbnail)) == ReadFile(dir.filePath("one/" + thumbnail)),
                 qPrintable(thumbnail));
    QDirIterator all(dir.filePath("shared"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int files = 0;
    for (; all.hasNext(); all.next())
        ++files;
    QCOMPARE(files, expected.size()); // nothing else left behind
}

QTEST_MAIN(TestCli)
#include "tst_cli.moc"
