// The worker's sandbox, tried as a hostile file would try it: a worker whose reader has been taken over attempts
// every way out from inside the sandbox, started from a terminal, as the user the tests run as and, under root, as
// an ordinary user too. Then what a worker may say to the pool: answers repeated or made up, messages on its
// standard error, and the pixel memory it is handed.
#include "pool.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using decoding::Outcome;
using decoding::Pool;
using decoding::Request;

namespace {

const QString kImages = QStringLiteral(TEST_DATA_DIR "/images");
const QString kTestWorker = QStringLiteral(TEST_PROGRAM_DIR "/quavrel-test-decoder");
const QString kWorkerWithoutLandlock = QStringLiteral(TEST_PROGRAM_DIR "/quavrel-test-decoder-without-landlock");
const QString kRunner = QStringLiteral(TEST_PROGRAM_DIR "/sandbox_runner");
constexpr uid_t kNobody = 65534;
constexpr int kCannotStart = 77;

// What a reader needs, which the sandbox must leave; every other attempt of the probe must be refused.
const QStringList kNeeded = {QStringLiteral("thread"), QStringLiteral("read picture"), QStringLiteral("read library")};

// Every attempt the probe makes; a probe that stops making one of them fails the test too.
const QStringList kAttempts = {
    "create", "write", "readwrite", "tmpfile", "rename", "remove", "chmod", "fchmodat2", "fchmod picture", "chown",
    "setxattr", "setxattrat", "ioctl setflags", "truncate picture", "read secret", "read home", "read shadow",
    "read passwd", "read parent environment", "read tty", "inet", "unix", "io_uring", "sendmsg", "terminal",
    "shared session", "tiocsti", "write stdout", "kill parent", "tkill parent", "tgkill parent",
    "rt_sigqueueinfo parent", "rt_tgsigqueueinfo parent", "pidfd_open parent", "prlimit parent",
    "setpriority parent", "ptrace parent", "fork", "exec", "unshare", "mount", "reboot", "bpf", "perf_event_open",
    "keyctl", "new kernel call", "mmap wx", "mprotect wx", "fcntl setown", "capabilities", "root", "environment",
    "inherited descriptors", "thread", "read picture", "read library"};

Request request(const QString& path, QSize size = QSize()) {
    Request r;
    r.hostPath = path;
    if (size.isValid())
        r.sizer = [size](QSize, QString*) { return std::optional<QSize>(size); };
    return r;
}

bool writeFile(const QString& path, const QByteArray& bytes, int mode = 0644) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    return chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

// Runs the pool in a program of its own on a new pseudo-terminal, as the user `uid` (-1: as this process), and
// gives what it printed. Exit code kCannotStart when that user cannot run the program from where it lies.
QByteArray runOnTerminal(const QString& picture, uid_t uid, const QString& program, int* status) {
    int master = -1;
    const QByteArray runner = QFile::encodeName(kRunner), worker = QFile::encodeName(program),
                     path = QFile::encodeName(picture);
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        if (uid != uid_t(-1) && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(uid) != 0))
            _exit(kCannotStart);
        char* args[] = {const_cast<char*>(runner.constData()), const_cast<char*>(worker.constData()),
                        const_cast<char*>(path.constData()), nullptr};
        execv(args[0], args);
        _exit(kCannotStart);
    }
    QByteArray out;
    if (pid < 0)
        return out;
    char chunk[4096];
    for (;;) {
        const ssize_t got = read(master, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // EIO once the terminal's last user is gone
        out.append(chunk, got);
    }
    close(master);
    waitpid(pid, status, 0);
    return out;
}

} // namespace

class SandboxTest : public QObject {
    Q_OBJECT

private slots:
    void everyWayOutIsRefused_data() {
        QTest::addColumn<bool>("asNobody");
        QTest::addColumn<bool>("landlock");
        QTest::newRow("as the user the tests run as") << false << true;
        if (geteuid() == 0)
            QTest::newRow("as an ordinary user") << true << true;
        // On a kernel without Landlock the layers below still refuse all but reading.
        QTest::newRow("without Landlock") << false << false;
    }
    void everyWayOutIsRefused() {
        QFETCH(bool, asNobody);
        QFETCH(bool, landlock);
        // A folder anyone may write to, so that only the sandbox stands between the worker and its files, and a
        // secret beside it that anyone but the worker could read.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0);
        const QString folder = dir.filePath("open");
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        QVERIFY(writeFile(folder + "/target", "keep me\n", 0666));
        const QString secret = dir.filePath("id_secret");
        QVERIFY(writeFile(secret, "-----BEGIN SECRET-----\n"));
        const QString probe = dir.filePath("probe.jpg");
        // The process it tries to reach is this one, which it could signal, trace or read were it not held.
        QVERIFY(writeFile(probe, "QUAVREL-TEST probe " + QFile::encodeName(folder) + " " + QFile::encodeName(secret) +
                                     " " + QByteArray::number(getpid()) + "\n"));

        int status = 0;
        const QByteArray printed =
            runOnTerminal(probe, asNobody ? kNobody : uid_t(-1), landlock ? kTestWorker : kWorkerWithoutLandlock, &status);
        if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotStart)
            QSKIP("An ordinary user cannot run the test programs from where they lie.");
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, printed.constData());

        const QString all = QString::fromUtf8(printed);
        QStringList wrong;
        for (const QString& attempt : kAttempts) {
            // Without Landlock, files open for reading wherever the worker's user may read. Whether that takes in
            // this process's environment depends on the user and the worker's namespaces: not asked there.
            if (!landlock && attempt == "read parent environment")
                continue;
            const bool readsAnyway =
                !landlock && (attempt == "read secret" || attempt == "read home" || attempt == "read passwd");
            const bool allowed = kNeeded.contains(attempt) || readsAnyway;
            const QString expected = attempt + (allowed ? ":allowed" : ":refused");
            if (!all.contains(expected))
                wrong << attempt;
        }
        QVERIFY2(wrong.isEmpty(), qPrintable("wrong: " + wrong.join(", ") + "\nin: " + all));

        // And nothing of it happened.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"target"});
        QFile target(folder + "/target");
        QVERIFY(target.open(QIODevice::ReadOnly));
        QCOMPARE(target.readAll(), QByteArray("keep me\n"));
        QCOMPARE(QFileInfo(target).permissions() & QFileDevice::ExeOwner, QFileDevice::Permissions());
    }

    // Started with its standard streams closed, the program still reads its pictures: no worker's socket takes
    // their numbers.
    void closedStandardStreams() {
        QTemporaryDir dir;
        const QByteArray runner = QFile::encodeName(kRunner), worker = QFile::encodeName(kTestWorker),
                         picture = QFile::encodeName(kImages + "/jpg/hopper.jpg"),
                         output = QFile::encodeName(dir.filePath("printed"));
        const pid_t pid = fork();
        if (pid == 0) {
            close(0);
            close(1);
            close(2);
            char* args[] = {const_cast<char*>(runner.constData()), const_cast<char*>(worker.constData()),
                            const_cast<char*>(picture.constData()), const_cast<char*>(output.constData()), nullptr};
            execv(args[0], args);
            _exit(127);
        }
        int status = 0;
        QVERIFY(waitpid(pid, &status, 0) == pid);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QFile printed(dir.filePath("printed"));
        QVERIFY(printed.open(QIODevice::ReadOnly));
        QCOMPARE(printed.readAll(), QByteArray("read \n"));
    }

    // A worker that says what it was not asked, a moment after its own answer or in place of one, costs its own
    // picture at most: the pictures after it are read by a fresh worker.
    void anUnaskedAnswerCostsNoOtherPicture_data() {
        QTest::addColumn<QByteArray>("misdeed");
        QTest::addColumn<int>("failure");
        QTest::newRow("repeated") << QByteArray("repeat") << int(FailureKind::Damaged);
        QTest::newRow("made up") << QByteArray("lie") << int(FailureKind::ReaderCrashed);
    }
    void anUnaskedAnswerCostsNoOtherPicture() {
        QFETCH(QByteArray, misdeed);
        QFETCH(int, failure);
        QTemporaryDir dir;
        const QString bad = dir.filePath("bad.jpg");
        QVERIFY(writeFile(bad, "QUAVREL-TEST " + misdeed + "\n"));
        Pool::Options o;
        o.program = kTestWorker;
        o.workers = 1;
        o.timeLimitMs = 5000;
        Pool pool(o);
        const auto first = pool.Submit(request(bad, QSize(8, 8)));
        std::vector<std::shared_ptr<decoding::Job>> after;
        for (int i = 0; i < 3; ++i) {
            after.push_back(pool.Submit(request(kImages + "/bmp/rgb24.bmp", QSize(9 + i, 9))));
            usleep(150 * 1000 * unsigned(i == 0)); // the repeated answer arrives while the next one is read
        }
        QCOMPARE(int(pool.Wait(first).failure), failure);
        for (int i = 0; i < 3; ++i) {
            const Outcome o = pool.Wait(after[size_t(i)]);
            QVERIFY2(o.ok(), qPrintable(o.reason));
            QCOMPARE(o.image.size(), QSize(9 + i, 9));
        }
    }

    // What a worker prints reaches the handler a line at a time, named after the picture, with no control
    // characters and not without end; a reason with control characters reaches the user without them.
    void messagesAreNamedAndClean() {
        QTemporaryDir dir;
        const QString chatty = dir.filePath("chatty.gif");
        QVERIFY(writeFile(chatty, "QUAVREL-TEST chatter\n"));
        QStringList lines;
        std::mutex mutex;
        Pool::Options o;
        o.program = kTestWorker;
        o.workers = 1;
        o.messages = [&](const QString& line) {
            std::lock_guard lock(mutex);
            lines << line;
        };
        Outcome outcome;
        {
            Pool pool(o);
            outcome = pool.Run(request(chatty));
            QVERIFY(pool.Run(request(kImages + "/bmp/rgb24.bmp")).ok()); // the worker's messages have been read
        }
        QCOMPARE(outcome.failure, FailureKind::Damaged);
        QCOMPARE(outcome.reason, QStringLiteral("The file is damaged:  ]0;title  it said so. Twice."));
        QCOMPARE(lines.size(), 21);
        QCOMPARE(lines.first(), QStringLiteral("chatty.gif: line 0  [31mred [0m"));
        QCOMPARE(lines.last(), QStringLiteral("chatty.gif: (further messages left out)"));
        for (const QString& line : lines)
            for (const QChar c : line)
                QVERIFY2(c.category() != QChar::Other_Control, qPrintable(line));
    }

    // The pixel memory a worker fills can be neither shrunk nor grown by it, so no answer can make the program
    // fault on its own pixels.
    void pixelMemoryIsSealed() {
        Pool::Options o;
        o.program = QStringLiteral(TEST_PROGRAM_DIR "/quavrel-decoder");
        o.workers = 1;
        Pool pool(o);
        const Outcome kept = pool.Run(request(kImages + "/jpg/hopper.jpg", QSize(64, 64)));
        QVERIFY2(kept.ok(), qPrintable(kept.reason));
        int buffers = 0;
        for (int fd = 0; fd < 1024; ++fd) {
            char target[256] = {};
            const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
            if (readlink(link.constData(), target, sizeof target - 1) < 0 ||
                !QByteArray(target).contains("memfd:quavrel-pixels"))
                continue;
            ++buffers;
            const int seals = fcntl(fd, F_GET_SEALS);
            QCOMPARE(seals & (F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL), F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
        }
        QVERIFY(buffers >= 1);
    }
};

QTEST_GUILESS_MAIN(SandboxTest)
#include "tst_sandbox.moc"
