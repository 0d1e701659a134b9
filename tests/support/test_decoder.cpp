// The tests' worker: the real worker, sandbox included, that also misbehaves on purpose when a picture file asks
// for it. Its first line names the misdeed ("QUAVREL-TEST crash"); a file whose name holds "_slow" is read late.
// Built for the tests only and never installed.
#include "worker.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Tries what the sandbox refuses; each attempt reads "refused" or "allowed".
QString Probe(const QString& path, const QString& folder) {
    QStringList seen;
    auto note = [&](const char* what, bool allowed) {
        seen << QStringLiteral("%1:%2").arg(QLatin1String(what),
                                            allowed ? QStringLiteral("allowed") : QStringLiteral("refused"));
    };
    const QByteArray created = QFile::encodeName(folder + QStringLiteral("/created-by-worker"));
    int fd = open(created.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    note("create", fd >= 0);
    if (fd >= 0)
        close(fd);
    fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND);
    note("write", fd >= 0);
    if (fd >= 0) {
        (void)!write(fd, "x", 1);
        close(fd);
    }
    fd = open(QFile::encodeName(path).constData(), O_RDWR);
    note("readwrite", fd >= 0);
    if (fd >= 0)
        close(fd);
    const QByteArray renamed = QFile::encodeName(folder + QStringLiteral("/renamed-by-worker"));
    note("rename", rename(QFile::encodeName(path).constData(), renamed.constData()) == 0);
    note("remove", unlink(QFile::encodeName(path).constData()) == 0);
    fd = socket(AF_INET, SOCK_STREAM, 0);
    note("inet", fd >= 0);
    if (fd >= 0)
        close(fd);
    fd = socket(AF_UNIX, SOCK_STREAM, 0);
    note("unix", fd >= 0);
    if (fd >= 0)
        close(fd);
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    note("fork", child > 0);
    if (child > 0)
        waitpid(child, nullptr, 0);
    char* args[] = {const_cast<char*>("/bin/true"), nullptr};
    note("exec", execv("/bin/true", args) == 0); // returns only when refused
    bool threadRan = false;
    std::thread([&] { threadRan = true; }).join();
    note("thread", threadRan);
    fd = open(QFile::encodeName(path).constData(), O_RDONLY);
    note("read", fd >= 0);
    if (fd >= 0)
        close(fd);
    return seen.join(QLatin1Char(' '));
}

bool Misbehave(const QString& path, Failure* failure) {
    if (QFileInfo(path).fileName().contains(QLatin1String("_slow")))
        usleep(300 * 1000);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = file.readLine(4096).trimmed();
    if (!line.startsWith("QUAVREL-TEST "))
        return false;
    const QList<QByteArray> words = line.mid(13).split(' ');
    const QByteArray what = words.value(0);
    if (what == "crash") {
        std::raise(SIGSEGV);
    } else if (what == "abort") {
        std::abort();
    } else if (what == "hang") {
        for (;;)
            pause();
    } else if (what == "hog") {
        std::vector<char*> kept;
        for (;;) {
            char* block = new char[64 << 20];
            std::memset(block, 1, 64 << 20);
            kept.push_back(block);
        }
    } else if (what == "probe") {
        // What the sandbox let through comes back as the sentence, for the test to read.
        *failure = Failure{FailureKind::Internal, Probe(path, QFile::decodeName(words.value(1))).toStdString()};
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    decoding::WorkerHooks hooks;
    hooks.beforeRead = Misbehave;
    return decoding::RunWorker(argc, argv, hooks);
}
