// The decoding pool with its workers: pictures of the five kinds at the size asked for, the kind and own size
// alone, what a worker that crashes, hangs or takes too much memory costs (one picture, and the pool goes on),
// and what the sandbox refuses a worker.
#include "imaging.h"
#include "pool.h"
#include "processes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

#include <QProcess>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <unistd.h>
#include <cerrno>
#include <sys/resource.h>
#include <sys/stat.h>

using decoding::Outcome;
using decoding::Pool;
using decoding::Request;

namespace {

const QString kImages = QStringLiteral(TEST_DATA_DIR "/images");

QString realWorker() {
    return QStringLiteral(TEST_PROGRAM_DIR "/quavrel-decoder");
}
QString testWorker() {
    return QStringLiteral(TEST_PROGRAM_DIR "/quavrel-test-decoder");
}

Pool::Options options(const QString& program, int workers = 2) {
    Pool::Options o;
    o.program = program;
    o.workers = workers;
    return o;
}

decoding::Sizer fixedSize(QSize size) {
    return [size](QSize, QString*) { return std::optional<QSize>(size); };
}

Request request(const QString& path, decoding::Sizer sizer = {}) {
    Request r;
    r.hostPath = path;
    r.sizer = std::move(sizer);
    return r;
}

// The resident memory of all that `pid` started and they in turn, in bytes (statm, which a process that may not be
// looked into still shows).
qint64 ResidentBytesBelow(pid_t pid) {
    qint64 bytes = 0;
    for (const pid_t child : ChildrenOf(pid)) {
        QFile statm(QStringLiteral("/proc/%1/statm").arg(child));
        if (statm.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> fields = statm.readAll().split(' ');
            if (fields.size() > 1)
                bytes += fields[1].toLongLong() * sysconf(_SC_PAGESIZE);
        }
        bytes += ResidentBytesBelow(child);
    }
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class PoolTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

    QString misdeed(const QString& name, const QByteArray& what) {
        const QString path = dir_.filePath(name);
        writeFile(path, "QUAVREL-TEST " + what + "\n");
        return path;
    }
    QString picture(const QString& name, QSize size, const char* format) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(200, 40, 40));
        const QString path = dir_.filePath(name);
        image.save(path, format);
        return path;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY(QFile::exists(realWorker()));
        QVERIFY(QFile::exists(testWorker()));
    }

    void decodesAtTheSizeAsked_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("own");
        QTest::newRow("jpeg") << "jpg/hopper.jpg"
                              << "jpeg" << QSize(128, 128);
        QTest::newRow("jpeg turned by EXIF") << "jpg/hopper_orientation_6.jpg"
                                             << "jpeg" << QSize(128, 128);
        QTest::newRow("bmp") << "bmp/rgb24.bmp"
                             << "bmp" << QSize(127, 64);
        QTest::newRow("gif") << "gif/hopper.gif"
                             << "gif" << QSize(128, 128);
        QTest::newRow("icon") << "ico/python.ico"
                              << "ico" << QSize();
        // Metafile text is drawn with fonts read through FreeType inside the sandbox.
        QTest::newRow("metafile with text") << "wmf/text.wmf"
                                            << "wmf" << QSize();
        QTest::newRow("metafile") << "wmf/clock.wmf"
                                  << "wmf" << QSize();
    }
    void decodesAtTheSizeAsked() {
        QFETCH(QString, file);
        QFETCH(QString, format);
        QFETCH(QSize, own);
        Pool pool(options(realWorker()));
        QSize toldOwn;
        const Outcome o = pool.Run(request(kImages + "/" + file, [&](QSize ownSize, QString*) {
            toldOwn = ownSize;
            return std::optional<QSize>(QSize(37, 23));
        }));
        QVERIFY2(o.ok(), qPrintable(o.reason));
        QCOMPARE(o.format, format);
        QCOMPARE(toldOwn, o.ownSize);
        if (own.isValid())
            QCOMPARE(o.ownSize, own);
        QVERIFY(o.ownSize.width() > 0 && o.ownSize.height() > 0);
        QCOMPARE(o.image.size(), QSize(37, 23));
        QCOMPARE(o.image.format(), QImage::Format_RGB32);

        // In the rows of a BMP file (blue, green, red, each row padded to four bytes) the pixels are the same,
        // reduced or enlarged, whether the worker writes them in place or converts them at the end.
        for (const QSize size : {QSize(37, 23), QSize(201, 150)}) {
            const Outcome plain = pool.Run(request(kImages + "/" + file, fixedSize(size)));
            Request asRows = request(kImages + "/" + file, fixedSize(size));
            asRows.layout = decoding::Layout::BmpRows;
            const Outcome rows = pool.Run(asRows);
            QVERIFY2(plain.ok() && rows.ok(), qPrintable(plain.reason + rows.reason));
            QCOMPARE(rows.image.format(), QImage::Format_BGR888);
            QCOMPARE(rows.image.bytesPerLine(), qsizetype((size.width() * 3 + 3) / 4 * 4));
            QCOMPARE(rows.image.convertToFormat(QImage::Format_RGB32), plain.image);
        }
    }

    // The sandbox leaves the readers every file they draw with: what a worker makes is what the engine makes
    // unconfined, in this process (a metafile's text in its fonts, Qt's plugins for icons and GIFs).
    void theSandboxLeavesTheReadersTheirFiles_data() {
        QTest::addColumn<QString>("file");
        for (const char* file : {"wmf/text.wmf", "wmf/clock.wmf", "ico/python.ico", "gif/hopper.gif", "jpg/hopper.jpg"})
            QTest::newRow(file) << QString::fromLatin1(file);
    }
    void theSandboxLeavesTheReadersTheirFiles() {
        QFETCH(QString, file);
        Pool pool(options(realWorker(), 1));
        const QSize size(90, 70);
        const Outcome o = pool.Run(request(kImages + "/" + file, fixedSize(size)));
        QVERIFY2(o.ok(), qPrintable(o.reason));
        const imaging::Decoded here = imaging::DecodeStretched(kImages + "/" + file, size, Qt::white, 96, 96);
        QVERIFY2(here.ok(), qPrintable(here.error));
        QCOMPARE(o.image.convertToFormat(QImage::Format_RGB32), here.image.convertToFormat(QImage::Format_RGB32));
    }

    // A picture's kind and size without its pixels, as the program loads a picture before it knows its canvas.
    void inspectsWithoutPixels() {
        Pool pool(options(realWorker(), 1));
        const Outcome o = pool.Run(request(picture("wide.bmp", QSize(300, 20), "BMP")));
        QVERIFY2(o.ok(), qPrintable(o.reason));
        QCOMPARE(o.ownSize, QSize(300, 20));
        QCOMPARE(o.format, QStringLiteral("bmp"));
        QVERIFY(o.image.isNull());
    }

    // Rows and columns come back where they were: a blue right half stays on the right of a wide thumbnail.
    void pixelsAreThePicture() {
        QImage image(QSize(64, 48), QImage::Format_RGB32);
        image.fill(QColor(200, 40, 40));
        for (int y = 0; y < 48; ++y)
            for (int x = 32; x < 64; ++x)
                image.setPixelColor(x, y, QColor(20, 40, 220));
        const QString path = dir_.filePath("halves.bmp");
        QVERIFY(image.save(path, "BMP"));
        Pool pool(options(realWorker(), 1));
        const Outcome o = pool.Run(request(path, fixedSize(QSize(40, 12))));
        QVERIFY2(o.ok(), qPrintable(o.reason));
        QCOMPARE(o.image.size(), QSize(40, 12));
        QCOMPARE(o.image.pixelColor(2, 6), QColor(200, 40, 40));
        QCOMPARE(o.image.pixelColor(37, 6), QColor(20, 40, 220));
        QCOMPARE(o.image.pixelColor(37, 0), QColor(20, 40, 220));
    }

    void refusals_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("failure");
        QTest::newRow("missing") << dir_.filePath("nothing-here.jpg") << int(FailureKind::CannotOpen);
        QTest::newRow("text") << QString("text") << int(FailureKind::NotAPicture);
        QTest::newRow("truncated jpeg") << kImages + "/bad/truncated_jpeg.jpg" << int(FailureKind::Damaged);
        QTest::newRow("empty") << QString("empty") << int(FailureKind::NotAPicture);
        // The kind the engine found crosses from the worker as it was found, whatever its sentence says.
        QTest::newRow("too large") << kImages + "/bad/reallybig.bmp" << int(FailureKind::TooLarge);
        // 64 bytes that ask for 8,388,610 x 2 pixels: refused from the header, well within the time a worker has.
        QTest::newRow("too wide") << kImages + "/bad/rle8-wide-8388610x2.bmp" << int(FailureKind::TooLarge);
        QTest::newRow("enhanced metafile") << kImages + "/bad/drawing_emf_named.wmf" << int(FailureKind::Unsupported);
        // Not a file a worker could read to its end: refused before any worker sees it.
        QTest::newRow("folder") << QString("folder") << int(FailureKind::CannotOpen);
        QTest::newRow("fifo") << QString("fifo") << int(FailureKind::CannotOpen);
    }
    void refusals() {
        QFETCH(QString, path);
        QFETCH(int, failure);
        if (path == "text") {
            path = dir_.filePath("notes.jpg");
            writeFile(path, "Only words in here.\n");
        } else if (path == "empty") {
            path = dir_.filePath("empty.jpg");
            writeFile(path, "");
        } else if (path == "folder") {
            path = dir_.filePath("folder.jpg");
            QDir().mkpath(path);
        } else if (path == "fifo") {
            path = dir_.filePath("fifo.jpg");
            QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0644) == 0 || errno == EEXIST);
        }
        Pool pool(options(realWorker(), 1));
        const Outcome o = pool.Run(request(path, fixedSize(QSize(10, 10))));
        QCOMPARE(int(o.failure), failure);
        QVERIFY(!o.reason.isEmpty());
        QVERIFY(o.image.isNull());
    }

    // A size past what the program holds is too large, however far past: the check of its bytes cannot overflow.
    void aHugeThumbnailIsTooLarge() {
        Pool pool(options(realWorker(), 1));
        const Outcome o = pool.Run(request(kImages + "/jpg/hopper.jpg", fixedSize(QSize(2000000000, 2000000000))));
        QCOMPARE(o.failure, FailureKind::TooLarge);
        QVERIFY(o.image.isNull());
    }

    void sizerRefusalKeepsItsReason() {
        Pool pool(options(realWorker(), 1));
        const Outcome o = pool.Run(request(kImages + "/jpg/hopper.jpg", [](QSize, QString* why) {
            *why = QStringLiteral("No size for this one.");
            return std::optional<QSize>();
        }));
        QCOMPARE(o.failure, FailureKind::NoSize);
        QCOMPARE(o.reason, QStringLiteral("No size for this one."));
        QCOMPARE(o.ownSize, QSize(128, 128));
    }

    // Each misdeed costs its own picture, with its reason; the worker is replaced and the next picture is read.
    void aWorkerThatFailsCostsOnePicture_data() {
        QTest::addColumn<QByteArray>("what");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("reason");
        QTest::newRow("crash") << QByteArray("crash") << int(FailureKind::ReaderCrashed)
                               << "the picture made the reader fail.";
        QTest::newRow("abort") << QByteArray("abort") << int(FailureKind::ReaderCrashed)
                               << "the picture made the reader fail.";
        QTest::newRow("hang") << QByteArray("hang") << int(FailureKind::TimedOut) << "reading it took too long.";
        QTest::newRow("memory without end") << QByteArray("hog") << int(FailureKind::OutOfMemory)
                                            << "reading it needed more memory than a reader may take.";
    }
    void aWorkerThatFailsCostsOnePicture() {
        QFETCH(QByteArray, what);
        QFETCH(int, failure);
        QFETCH(QString, reason);
        Pool::Options o = options(testWorker(), 1);
        o.timeLimitMs = 1500;
        o.wallLimitMs = 1500;
        o.memoryLimitBytes = 768LL << 20;
        Pool pool(o);
        const QString good = kImages + "/jpg/hopper.jpg";
        const auto before = pool.Submit(request(good, fixedSize(QSize(20, 20))));
        const auto bad = pool.Submit(request(misdeed("bad_" + what + ".jpg", what), fixedSize(QSize(20, 20))));
        const auto after = pool.Submit(request(good, fixedSize(QSize(30, 30))));
        QVERIFY(pool.Wait(before).ok());
        const Outcome failed = pool.Wait(bad);
        QCOMPARE(int(failed.failure), failure);
        QCOMPARE(failed.reason, reason);
        QVERIFY(failed.image.isNull());
        const Outcome next = pool.Wait(after);
        QVERIFY2(next.ok(), qPrintable(next.reason));
        QCOMPARE(next.image.size(), QSize(30, 30));
    }

    // A worker is held to the processor time it uses, which a loaded machine does not stretch: one that sits
    // still past it is waited for, one that spins is stopped; one killed from outside, as the kernel's
    // out-of-memory killer would, is replaced and the picture read again.
    void aWorkerIsJudgedByItsOwnWork_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("cpuMs");
        QTest::addColumn<bool>("killFromOutside");
        QTest::addColumn<int>("failure");
        QTest::newRow("sits still past its processor time") << "sleepy" << 500 << false << int(FailureKind::None);
        QTest::newRow("spins") << "spin" << 500 << false << int(FailureKind::TimedOut);
        QTest::newRow("killed from outside") << "sleepy" << 10000 << true << int(FailureKind::None);
    }
    void aWorkerIsJudgedByItsOwnWork() {
        QFETCH(QString, file);
        QFETCH(int, cpuMs);
        QFETCH(bool, killFromOutside);
        QFETCH(int, failure);
        const QString path = file == "spin" ? misdeed("spin.jpg", "spin") : picture("a_sleepy.bmp", QSize(20, 20), "BMP");
        Pool::Options o = options(testWorker(), 1);
        o.timeLimitMs = cpuMs;
        o.wallLimitMs = 20000;
        Pool pool(o);
        const auto job = pool.Submit(request(path, fixedSize(QSize(5, 5))));
        if (killFromOutside) {
            QThread::msleep(500);
            // The process that reads: the worker's child where it reads in a PID namespace of its own.
            int killed = 0;
            for (const pid_t worker : ChildrenOf(getpid())) {
                const std::vector<pid_t> readers = ChildrenOf(worker);
                killed += ::kill(readers.empty() ? worker : readers.front(), SIGKILL) == 0;
            }
            QCOMPARE(killed, 1);
        }
        const Outcome o2 = pool.Wait(job);
        QVERIFY2(int(o2.failure) == failure, qPrintable(o2.reason));
        if (failure == int(FailureKind::TimedOut))
            QCOMPARE(o2.reason, QStringLiteral("reading it took too long."));
        else
            QCOMPARE(o2.image.size(), QSize(5, 5));
    }

    // Under a limit of a file's size (ulimit -f) smaller than the thumbnail, the pixels still come back: shared
    // memory counts against that limit, so they come on the socket instead.
    void aFileSizeLimitCostsNoPixels() {
        rlimit old{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
        rlimit small = old;
        small.rlim_cur = 1 << 20;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        Outcome o;
        {
            Pool pool(options(realWorker(), 1));
            o = pool.Run(request(kImages + "/jpg/hopper.jpg", fixedSize(QSize(1000, 700))));
        }
        QVERIFY(setrlimit(RLIMIT_FSIZE, &old) == 0);
        QVERIFY2(o.ok(), qPrintable(o.reason));
        Pool pool(options(realWorker(), 1));
        const Outcome shared = pool.Run(request(kImages + "/jpg/hopper.jpg", fixedSize(QSize(1000, 700))));
        QCOMPARE(o.image, shared.image);
    }

    // Workers start as pictures come: one picture, one worker, however many the pool may have.
    void onePictureStartsOneWorker() {
        Pool pool(options(realWorker(), 4));
        QVERIFY(ChildrenOf(getpid()).empty());
        QVERIFY(pool.Run(request(kImages + "/jpg/hopper.jpg", fixedSize(QSize(10, 10)))).ok());
        QCOMPARE(ChildrenOf(getpid()).size(), size_t(1));
    }

    // The memory a picture took goes back to the system once the worker waits for its next picture, so that workers
    // at rest do not each sit on their last large picture's buffers. A progressive JPEG holds all its coefficients
    // while it is read, 12 MB for this one.
    void aWorkerGivesBackWhatAPictureTook_data() {
        QTest::addColumn<int>("workers");
        QTest::newRow("a lone worker") << 1;
        QTest::newRow("one of two") << 2;
    }
    void aWorkerGivesBackWhatAPictureTook() {
        QFETCH(int, workers);
        const auto progressive = [this](int side) {
            QImage image(side, side, QImage::Format_RGB32);
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    image.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, (x ^ y) % 256));
            const QString path = dir_.filePath(QStringLiteral("progressive%1.jpg").arg(side));
            QImageWriter writer(path, "jpeg");
            writer.setProgressiveScanWrite(true);
            return writer.write(image) ? path : QString();
        };
        // The small one first, so that the code that reads such files is in memory before the worker is at rest.
        const QString small = progressive(64), large = progressive(2000);
        QVERIFY(!small.isEmpty() && !large.isEmpty());
        const auto workersBytes = [] { return ResidentBytesBelow(getpid()); };
        Pool pool(options(realWorker(), workers));
        pool.WarmUp(workers);
        QTRY_COMPARE_WITH_TIMEOUT(ChildrenOf(getpid()).size(), size_t(workers), 10000);
        std::vector<std::shared_ptr<decoding::Job>> warming;
        for (int i = 0; i < workers; ++i)
            warming.push_back(pool.Submit(request(small, fixedSize(QSize(10, 10)))));
        for (const auto& job : warming)
            QVERIFY(pool.Wait(job).ok());
        QTest::qWait(500);
        const qint64 rest = workersBytes();
        QVERIFY(rest > 0);
        QVERIFY(pool.Run(request(large, fixedSize(QSize(200, 200)))).ok());
        QTRY_VERIFY2_WITH_TIMEOUT(workersBytes() < rest + (8 << 20),
                                  qPrintable(QStringLiteral("%1 MB above rest").arg((workersBytes() - rest) >> 20)),
                                  5000);
    }

    // Warming up starts workers before any picture comes, as many as asked in all (those a picture started count),
    // never more than the pool has; and they then read the pictures.
    void warmingUpStartsAsManyWorkersAsAsked_data() {
        QTest::addColumn<int>("workers"); // the pool's
        QTest::addColumn<int>("before");  // pictures read before warming up
        QTest::addColumn<int>("warm");    // workers asked for
        QTest::addColumn<int>("started"); // workers running then
        QTest::newRow("two of four") << 4 << 0 << 2 << 2;
        QTest::newRow("all three") << 3 << 0 << 3 << 3;
        QTest::newRow("more than the pool has") << 2 << 0 << 5 << 2;
        QTest::newRow("none") << 4 << 0 << 0 << 0;
        QTest::newRow("one asked, one of a picture running") << 4 << 1 << 1 << 1;
        QTest::newRow("three asked, one of a picture running") << 4 << 1 << 3 << 3;
    }
    void warmingUpStartsAsManyWorkersAsAsked() {
        QFETCH(int, workers);
        QFETCH(int, before);
        QFETCH(int, warm);
        QFETCH(int, started);
        const QString hopper = kImages + "/jpg/hopper.jpg";
        Pool pool(options(realWorker(), workers));
        QVERIFY(ChildrenOf(getpid()).empty());
        for (int i = 0; i < before; ++i)
            QVERIFY(pool.Run(request(hopper, fixedSize(QSize(10, 10)))).ok());
        pool.WarmUp(warm);
        pool.WarmUp(warm); // asked again: nothing more
        QTRY_COMPARE_WITH_TIMEOUT(ChildrenOf(getpid()).size(), size_t(started), 10000);
        QTest::qWait(300); // none comes late
        QCOMPARE(ChildrenOf(getpid()).size(), size_t(started));
        std::vector<std::shared_ptr<decoding::Job>> jobs;
        for (int i = 0; i < workers; ++i)
            jobs.push_back(pool.Submit(request(hopper, fixedSize(QSize(10 + i, 10)))));
        for (int i = 0; i < workers; ++i)
            QCOMPARE(pool.Wait(jobs[size_t(i)]).image.size(), QSize(10 + i, 10));
        QVERIFY(ChildrenOf(getpid()).size() <= size_t(workers));
    }

    void theWorkerIsNotStartedByHand() {
        QProcess process;
        process.start(realWorker(), {});
        QVERIFY(process.waitForFinished(5000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("not started by hand"));
    }

    void noWorkerProgram() {
        Pool pool(options(dir_.filePath("no-such-decoder"), 1));
        const Outcome o = pool.Run(request(kImages + "/jpg/hopper.jpg", fixedSize(QSize(10, 10))));
        QCOMPARE(o.failure, FailureKind::Internal);
        QVERIFY(o.reason.contains("cannot be started"));
    }

    // Many pictures on several workers: every outcome belongs to its own request, whatever order they end in.
    void manyPicturesOnSeveralWorkers() {
        Pool pool(options(testWorker(), 4));
        QCOMPARE(pool.Workers(), 4);
        std::vector<std::shared_ptr<decoding::Job>> jobs;
        std::vector<QSize> asked;
        for (int i = 0; i < 24; ++i) {
            const QSize size(10 + i, 5 + i);
            const QString name = QStringLiteral("p%1%2.bmp").arg(i).arg(i % 3 == 0 ? "_slow" : "");
            asked.push_back(size);
            jobs.push_back(pool.Submit(request(picture(name, QSize(40 + i, 30), "BMP"), fixedSize(size))));
        }
        for (int i = 0; i < 24; ++i) {
            const Outcome o = pool.Wait(jobs[size_t(i)]);
            QVERIFY2(o.ok(), qPrintable(o.reason));
            QCOMPARE(o.ownSize, QSize(40 + i, 30));
            QCOMPARE(o.image.size(), asked[size_t(i)]);
            QVERIFY(pool.Done(jobs[size_t(i)]));
        }
    }

    // A caller waiting for a picture that takes long is woken as each other one is done, so that it can ask for
    // more meanwhile; the wait ends when its own is done.
    void waitingForOneWakesAsOthersAreDone() {
        Pool pool(options(testWorker(), 2));
        const auto slow = pool.Submit(request(picture("long_slow.bmp", QSize(20, 20), "BMP"), fixedSize(QSize(5, 5))));
        const QString plain = picture("plain.bmp", QSize(20, 20), "BMP");
        std::vector<std::shared_ptr<decoding::Job>> others;
        for (int i = 0; i < 3; ++i)
            others.push_back(pool.Submit(request(plain, fixedSize(QSize(6 + i, 6)))));
        int woken = 0;
        while (!pool.WaitForThisOrAnother(slow)) {
            ++woken;
            QVERIFY(!pool.Done(slow));
            QVERIFY(std::any_of(others.begin(), others.end(), [&](const auto& job) { return pool.Done(job); }));
        }
        QVERIFY(woken >= 1);
        QVERIFY(pool.Done(slow));
        QVERIFY(pool.WaitForThisOrAnother(slow)); // done already: returns at once
        QCOMPARE(pool.Wait(slow).image.size(), QSize(5, 5));
    }

    // A request that no worker has begun can be taken back; the others are read as asked.
    void aQueuedRequestCanBeTakenBack() {
        Pool pool(options(testWorker(), 1));
        const QString slow = picture("first_slow.bmp", QSize(20, 20), "BMP");
        const QString plain = picture("plain.bmp", QSize(20, 20), "BMP");
        const auto first = pool.Submit(request(slow, fixedSize(QSize(5, 5))));
        const auto second = pool.Submit(request(plain, fixedSize(QSize(6, 6))));
        const auto third = pool.Submit(request(plain, fixedSize(QSize(7, 7))));
        pool.Cancel(second);
        QVERIFY(pool.Done(second));
        const Outcome taken = pool.Wait(second);
        QCOMPARE(taken.failure, FailureKind::Internal);
        QVERIFY(taken.image.isNull());
        QCOMPARE(pool.Wait(first).image.size(), QSize(5, 5));
        QCOMPARE(pool.Wait(third).image.size(), QSize(7, 7));
        pool.Cancel(first); // done already: nothing changes
        QVERIFY(pool.Wait(first).ok());
    }

    void workersFromTheEnvironment() {
        qputenv("QUAVREL_WORKERS", "3");
        Pool fromEnvironment(options(realWorker(), 0));
        QCOMPARE(fromEnvironment.Workers(), 3);
        qunsetenv("QUAVREL_WORKERS");
        Pool oneEach(options(realWorker(), 0));
        QCOMPARE(oneEach.Workers(), std::max(1, QThread::idealThreadCount()));
    }
};

QTEST_GUILESS_MAIN(PoolTest)
#include "tst_pool.moc"
