// The reasons the export window's report and the command line give for a picture that got no thumbnail, for each
// kind of failure the engine gives, as it gives them: the picture read by the tests' worker (the real readers, and
// misdeeds on purpose) in the pool, the thumbnail written by the engine's BMP writer. In English and in each
// language of the catalogues, a reason is one sentence with one colon, after which it goes on in lower case and in the
// language, and a detail is there as it was given where it is the system's or a library's words, and in the
// catalogue's words where it is the program's own.
#include "export_reasons.h"
#include "forms_testing.h"
#include "imaging.h"
#include "pool.h"
#include "processes.h"
#include "testfiles.h"
#include "testpictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

using decoding::Outcome;
using decoding::Pool;

const QStringList kLocales = {"C", "de_DE", "fr_FR", "es_ES"};

QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage Plain(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    return image;
}

// A BMP file header and info header for a picture of `width` x `height` at 24 bits, with no pixels after them.
QByteArray BmpHeaderOnly(qint32 width, qint32 height) {
    QByteArray b(54, '\0');
    auto put32 = [&b](int at, quint32 v) { std::memcpy(b.data() + at, &v, 4); };
    auto put16 = [&b](int at, quint16 v) { std::memcpy(b.data() + at, &v, 2); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(width));
    put32(22, quint32(height));
    put16(26, 1);
    put16(28, 24);
    return b;
}

} // namespace

class TestReasons : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void readFailuresAreOneSentence_data();
    void readFailuresAreOneSentence();
    void saveFailuresAreOneSentence_data();
    void saveFailuresAreOneSentence();
    void unexpectedErrorIsOneSentence();
    void commandLineReasonsAreOneSentence_data();
    void commandLineReasonsAreOneSentence();
    void aSentenceAloneStartsWithACapital_data();
    void aSentenceAloneStartsWithACapital();

private:
    // One sentence: `colons` colons that join (a drive's colon, C:\Thumbs, is part of a name and has no space
    // after it), a lower-case letter after the last, a full stop at the end.
    static void CheckJoined(const QString& reason, int colons, const QString& where);
    // The failure as the pool gives it for the file `path`, read with the tests' worker.
    Failure Read(const QString& path, const QString& how);
    // Checks the reason in every language; `detail` (if any) must be in it, in parentheses, as it was given. With
    // `translated` the failure's sentence is the catalogue's too, not only the words around it.
    void CheckInEveryLanguage(ExportStep step, const Failure& failure, const QString& detail);
    QTemporaryDir dir_;
};

void TestReasons::initTestCase() {
    QVERIFY(dir_.isValid());
}

void TestReasons::cleanupTestCase() {
    forms::Testing::SetLanguage("C");
}

void TestReasons::CheckJoined(const QString& reason, int colons, const QString& where) {
    QVERIFY2(reason.count(QStringLiteral(": ")) == colons, qPrintable(where));
    const QString after = colons ? reason.mid(reason.lastIndexOf(QStringLiteral(": ")) + 2) : reason;
    QVERIFY2(!after.isEmpty() && after.front().isLower(), qPrintable(where));
    QVERIFY2(reason.endsWith(u'.') && !reason.endsWith(QStringLiteral("..")), qPrintable(where));
}

Failure TestReasons::Read(const QString& path, const QString& how) {
    Pool::Options o;
    o.program = QStringLiteral(TEST_PROGRAM_DIR "/quavrel-test-decoder");
    o.workers = 1;
    o.timeLimitMs = how == "spin" ? 300 : 20000;
    o.wallLimitMs = 20000;
    o.memoryLimitBytes = 512LL << 20;
    Pool pool(o);
    decoding::Request request;
    request.hostPath = path;
    request.sizer = [](QSize, QString*) { return std::optional<QSize>(QSize(8, 8)); };
    const auto job = pool.Submit(request);
    std::atomic<bool> done{false};
    std::thread killer;
    if (how == "killed") {
        // Whatever reads the picture is killed, as the kernel's out-of-memory killer would kill it, in the first
        // worker and in the fresh one that tries the picture again.
        killer = std::thread([&done] {
            while (!done) {
                for (const pid_t worker : ChildrenOf(getpid())) {
                    const std::vector<pid_t> readers = ChildrenOf(worker);
                    ::kill(readers.empty() ? worker : readers.front(), SIGKILL);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    const Outcome outcome = pool.Wait(job);
    done = true;
    if (killer.joinable())
        killer.join();
    return Failure{outcome.failure, outcome.reason.toStdString()};
}

void TestReasons::CheckInEveryLanguage(ExportStep step, const Failure& failure, const QString& detail) {
    QString english;
    for (const QString& locale : kLocales) {
        const std::string language = forms::Testing::SetLanguage(locale.toStdString());
        QVERIFY2(locale == "C" || !language.empty(), qPrintable(locale));
        const QString reason = QString::fromStdString(FailureReason(step, failure, "thumbnail_a.bmp", "C:\\Thumbs"));
        const QString where = locale + QStringLiteral(": ") + reason;
        // None for what was not foreseen, whose message is a detail.
        CheckJoined(reason, step == ExportStep::Unexpected ? 0 : 1, where);
        if (QTest::currentTestFailed())
            return;
        // The program's own words for the detail are the catalogue's; the system's and a library's are as they were.
        const QString given = QCoreApplication::translate("failures", detail.toUtf8().constData());
        if (!detail.isEmpty())
            QVERIFY2(reason.contains(u'(' + given + u')'), qPrintable(where + QStringLiteral(" without ") + given));
        // In another language the words around the sentence are the catalogue's.
        if (locale != "C")
            QVERIFY2(!reason.startsWith(QStringLiteral("the picture could not be read")) &&
                         !reason.contains(QStringLiteral("could not be saved in")),
                     qPrintable(where));
        const QString sentence = reason.mid(reason.indexOf(QStringLiteral(": ")) + 2);
        // The preview gives the same sentence on its own, with a capital.
        if (step == ExportStep::Read) {
            QString alone = QString::fromStdString(AsSentenceEnd(SentenceAlone(failure)));
            QVERIFY2(alone.front().isUpper() && alone.front().toLower() + alone.mid(1) == sentence,
                     qPrintable(where + QStringLiteral(" alone: ") + alone));
        }
        if (locale == "C")
            english = sentence;
        else
            QVERIFY2(sentence != english, qPrintable(where));
    }
    forms::Testing::SetLanguage("C");
}

void TestReasons::readFailuresAreOneSentence_data() {
    QTest::addColumn<QString>("how");      // the file's name, or what the worker does
    QTest::addColumn<QByteArray>("bytes"); // the file
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("detail"); // a detail of its own that the reason gives (the words of whoever gave it)
    const QByteArray bmp = Encoded(Plain(QSize(40, 30)), "BMP");
    // A frame header whose length does not fit its components, which libjpeg refuses in its own words.
    const QByteArray badMarker = DamagedJpeg();
    QTest::newRow("damaged, the reader's words") << "cut.bmp" << bmp.left(bmp.size() / 2) << int(FailureKind::Damaged)
                                                 << "it ends before its picture data is complete";
    QTest::newRow("damaged, libjpeg's words")
        << "marker.jpg" << badMarker << int(FailureKind::Damaged) << "Bogus marker length";
    QTest::newRow("cannot open, missing") << "missing.jpg" << QByteArray() << int(FailureKind::CannotOpen)
                                          << QString::fromLocal8Bit(std::strerror(ENOENT));
    QTest::newRow("cannot open, a folder")
        << "folder.jpg" << QByteArray() << int(FailureKind::CannotOpen) << "it is a folder";
    QTest::newRow("not a picture") << "text.jpg" << QByteArray("just some words\n") << int(FailureKind::NotAPicture)
                                   << "";
    // A phrase of the program's in a phrase of the program's, with numbers of its own, read by the real reader: one
    // sentence in each language (the catalogue tests hold each phrase in it to the catalogue's words).
    QTest::newRow("damaged, the header's size")
        << "zero.bmp" << BmpHeaderOnly(0, 30) << int(FailureKind::Damaged) << "";
    QTest::newRow("too large") << "huge.bmp" << BmpHeaderOnly(70000, 70000) << int(FailureKind::TooLarge) << "";
    QTest::newRow("unsupported") << "png.bmp" << Encoded(Plain(QSize(4, 4)), "PNG") << int(FailureKind::Unsupported)
                                 << "";
    QTest::newRow("reader failed") << "crash" << QByteArray() << int(FailureKind::ReaderCrashed) << "";
    QTest::newRow("out of memory") << "hog" << QByteArray() << int(FailureKind::OutOfMemory) << "";
    QTest::newRow("took too long") << "spin" << QByteArray() << int(FailureKind::TimedOut) << "";
    QTest::newRow("ended from outside") << "killed" << QByteArray() << int(FailureKind::ReaderCrashed) << "";
}

void TestReasons::readFailuresAreOneSentence() {
    QFETCH(QString, how);
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QFETCH(QString, detail);
    QString path = dir_.filePath(how.contains(u'.') ? how : how + QStringLiteral(".jpg"));
    if (how == "folder.jpg")
        QVERIFY(QDir().mkpath(path));
    else if (how == "killed")
        QVERIFY(WriteFile(path, "QUAVREL-TEST hang\n"));
    else if (!how.contains(u'.'))
        QVERIFY(WriteFile(path, "QUAVREL-TEST " + how.toLatin1() + "\n"));
    else if (how != "missing.jpg")
        QVERIFY(WriteFile(path, bytes));
    const Failure failure = Read(path, how);
    QCOMPARE(int(failure.kind), kind);
    CheckInEveryLanguage(ExportStep::Read, failure, detail);
}

void TestReasons::saveFailuresAreOneSentence_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("detail");
    QTest::newRow("disk full") << "full" << int(FailureKind::DiskFull) << "";
    QTest::newRow("name refused") << "long" << int(FailureKind::NameRefused) << "";
    QTest::newRow("file size limit") << "limit" << int(FailureKind::DiskFull) << "";
    QTest::newRow("no permission") << "readonly folder" << int(FailureKind::NotWritable) << "";
    QTest::newRow("read-only file") << "readonly file" << int(FailureKind::ReadOnly) << "";
    QTest::newRow("a folder of its name") << "folder" << int(FailureKind::NameTaken) << "";
}

void TestReasons::saveFailuresAreOneSentence() {
    QFETCH(QString, how);
    QFETCH(int, kind);
    QFETCH(QString, detail);
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("Thumbs"));
    QVERIFY(QDir().mkpath(folder));
    QString name = QStringLiteral("thumbnail_a.bmp");
    QImage image = Plain(QSize(200, 200));
    QByteArray mounted;
    rlimit savedLimit{};
    void (*savedSignal)(int) = SIG_DFL;
    if (how == "full") {
        mounted = QFile::encodeName(folder);
        if (::mount("tmpfs", mounted.constData(), "tmpfs", 0, "size=16k") != 0)
            QSKIP("A small disk of its own needs root and tmpfs; the file size limit gives the other way to run out.");
    } else if (how == "long") {
        name = QString(300, u'n') + QStringLiteral(".bmp");
    } else if (how == "readonly folder") {
        if (geteuid() == 0)
            QSKIP("Permissions do not stop root.");
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    } else if (how == "readonly file") {
        QVERIFY(WriteFile(folder + u'/' + name, "old"));
        QVERIFY(QFile::setPermissions(folder + u'/' + name, QFile::ReadOwner));
    } else if (how == "folder") {
        QVERIFY(QDir().mkpath(folder + u'/' + name));
    } else if (how == "limit") {
        QVERIFY(getrlimit(RLIMIT_FSIZE, &savedLimit) == 0);
        savedSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = savedLimit;
        small.rlim_cur = 4096;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    }
    Failure failure;
    const bool saved = imaging::SaveBmp24(image, folder + u'/' + name, 96, 96, &failure, QStringLiteral("C:\\Thumbs"));
    if (how == "limit") {
        setrlimit(RLIMIT_FSIZE, &savedLimit);
        std::signal(SIGXFSZ, savedSignal);
    }
    if (!mounted.isEmpty())
        ::umount(mounted.constData());
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!saved);
    QCOMPARE(int(failure.kind), kind);
    CheckInEveryLanguage(ExportStep::Save, failure, detail);
}

// What the program did not foresee (an exception's message) is given as a detail.
void TestReasons::unexpectedErrorIsOneSentence() {
    CheckInEveryLanguage(ExportStep::Unexpected, Failure{FailureKind::Internal, std::bad_alloc().what()},
                         QString::fromLatin1(std::bad_alloc().what()));
}

void TestReasons::commandLineReasonsAreOneSentence_data() {
    QTest::addColumn<QString>("picture"); // as named on the command line and in its line of failure
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("picture missing") << "missing.bmp" << QStringList{"-s", "50", "-o", "out", "missing.bmp"};
    // The thumbnail's folder below the destination is taken by a file.
    QTest::newRow("folder taken by a file")
        << "photos/deeper/a.bmp" << QStringList{"-s", "50", "--recursive", "-o", "out", "photos"};
}

// The command line's own sentences are its catalogue's, in the joined form: each language's line of failure is one
// sentence, and the sentence after the colon is in the language too.
void TestReasons::commandLineReasonsAreOneSentence() {
    QFETCH(QString, picture);
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("photos/deeper")) && QDir().mkpath(dir.filePath("out")));
    QVERIFY(Plain(QSize(20, 20)).save(dir.filePath("photos/deeper/a.bmp"), "BMP"));
    QVERIFY(WriteFile(dir.filePath("out/deeper"), "a file"));
    QString english;
    for (const QString& locale : kLocales) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"})
            env.remove(name);
        env.insert("LANG", locale == "C" ? locale : locale + QStringLiteral(".UTF-8"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(TEST_PROGRAM_DIR "/quavrel-thumbnails"), arguments);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        const QString prefix = QStringLiteral("quavrel-thumbnails: ") + picture + QStringLiteral(": ");
        const QStringList lines = QString::fromUtf8(p.readAllStandardError()).split(u'\n');
        const auto line =
            std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(prefix); });
        QVERIFY2(line != lines.end(), qPrintable(locale + u'\n' + lines.join(u'\n')));
        const QString reason = line->mid(prefix.size());
        CheckJoined(reason, 1, locale + QStringLiteral(": ") + reason);
        if (QTest::currentTestFailed())
            return;
        const QString after = reason.mid(reason.indexOf(QStringLiteral(": ")) + 2);
        if (locale == "C")
            english = after;
        else
            QVERIFY2(after != english, qPrintable(locale + QStringLiteral(": ") + reason));
    }
}

void TestReasons::aSentenceAloneStartsWithACapital_data() {
    QTest::addColumn<QString>("sentence"); // as a reason joins it
    QTest::addColumn<QString>("alone");
    QTest::newRow("a-z, its detail as it was given") << "the file is damaged (the reader's words: at (1))."
                                                     << "The file is damaged (the reader's words: at (1)).";
    QTest::newRow("an accented letter") << QString::fromUtf8("échec de la lecture.")
                                        << QString::fromUtf8("Échec de la lecture.");
    QTest::newRow("the first of Latin-1's pairs") << QString::fromUtf8("à lire.") << QString::fromUtf8("À lire.");
    QTest::newRow("the last of Latin-1's pairs") << QString::fromUtf8("þ.") << QString::fromUtf8("Þ.");
    QTest::newRow("a letter whose capital is beyond Latin-1") << QString::fromUtf8("ÿ.") << QString::fromUtf8("ÿ.");
    QTest::newRow("ß, which has no capital there") << QString::fromUtf8("ß.") << QString::fromUtf8("ß.");
    QTest::newRow("not a letter") << QString::fromUtf8("÷ 2.") << QString::fromUtf8("÷ 2.");
    QTest::newRow("a digit") << "2 pictures."
                             << "2 pictures.";
    QTest::newRow("a capital already") << "Quavrel's reader failed."
                                       << "Quavrel's reader failed.";
    QTest::newRow("nothing") << ""
                             << "";
}

// Only the first letter is raised, and only one whose capital is one letter of Latin-1.
void TestReasons::aSentenceAloneStartsWithACapital() {
    QFETCH(QString, sentence);
    QFETCH(QString, alone);
    QCOMPARE(QString::fromStdString(SentenceAlone(Failure{FailureKind::Internal, sentence.toStdString()})), alone);
}

QTEST_MAIN(TestReasons)
#include "tst_reasons.moc"
