// One helper process of the pool: how it is started, limited, watched and ended (helperprocess.h). A picture's
// bytes never pass through here; this is the program's side of the process, its descriptors and its signals.
#include "helperprocess.h"

#include "protocol.h"
#include "reasons.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace decoding {
namespace {

using namespace protocol;

Q_LOGGING_CATEGORY(decoderMessages, "quavrel.decoder", QtWarningMsg)

// A program started with its standard descriptors closed (`prog >&- 2>&-`) would hand their numbers to the next
// files and sockets it opens, a worker's socket among them, and then print into them. Both programs use the pool, so
// before their main begins the numbers are taken by /dev/null.
const bool standardStreamsOpen = [] {
    for (int fd = 0; fd < 3; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            if (null >= 0 && null != fd) {
                dup2(null, fd);
                close(null);
            }
        }
    return true;
}();

// The processes of a worker: itself and its children (its reader, when it reads in a PID namespace of its own).
std::vector<pid_t> ChildrenOf(pid_t worker) {
    std::vector<pid_t> out;
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(worker));
    if (children.open(QIODevice::ReadOnly))
        for (const QByteArray& word : children.readAll().split(' '))
            if (const int child = word.trimmed().toInt(); child > 0)
                out.push_back(child);
    return out;
}

// The processor time a process has used, in seconds, all its threads together; 0 when it cannot be read.
double CpuSeconds(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The fields after the name, which may hold spaces and brackets: state is field 3, utime 14, stime 15.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    static const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields[11].toDouble() + fields[12].toDouble()) / ticks;
}

// Kills the children of a worker (its reader, when it reads in a PID namespace of its own); false when it has none.
bool KillReaders(pid_t worker) {
    bool killed = false;
    for (const pid_t child : ChildrenOf(worker))
        killed = ::kill(child, SIGKILL) == 0 || killed;
    return killed;
}

} // namespace

// The worker program: once installed, in the package's folder of internal programs (PROGRAM_HELPER_DIR, relative to
// the programs' folder: ../libexec/quavrel-thumbnailer); in a build, beside the running program.
QString DefaultProgram() {
    QString folder;
    if (QCoreApplication::instance())
        folder = QCoreApplication::applicationDirPath();
    else
        folder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    const QFileInfo installed(folder + QStringLiteral("/" PROGRAM_HELPER_DIR "/quavrel-decoder"));
    if (installed.isFile() && installed.isExecutable())
        return installed.canonicalFilePath();
    return folder + QStringLiteral("/quavrel-decoder");
}

HelperProcess::HelperProcess(const QString& program, qint64 memoryLimit, bool inlinePixels,
                             std::function<void(const QString&)> messages)
    : program_(QFile::encodeName(program)), memoryLimit_(memoryLimit), inline_(inlinePixels),
      messages_(std::move(messages)) {}

// The socket and the pipe of a helper about to start: this program's ends kept, the helper's ends given out as
// `socketEnd` and `errorsEnd`, numbered above the standard descriptors and its socket's so that no dup2 lands on its
// own source or on another's.
bool HelperProcess::OpenChannels(int* socketEnd, int* errorsEnd, QString* reason) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        *reason = NoResource(errno, UI_TEXT("failures", "the socket to the decoding program"));
        return false;
    }
    socket_ = pair[0];
    int errors[2];
    if (pipe2(errors, O_CLOEXEC) != 0) {
        *reason = NoResource(errno, UI_TEXT("failures", "the pipe from the decoding program"));
        close(pair[1]);
        Stop();
        return false;
    }
    errors_ = errors[0];
    fcntl(errors_, F_SETFL, O_NONBLOCK);
    const int socketHigh = fcntl(pair[1], F_DUPFD_CLOEXEC, 10);
    const int errorsHigh = fcntl(errors[1], F_DUPFD_CLOEXEC, 10);
    const int duplicated = errno;
    close(pair[1]);
    close(errors[1]);
    if (socketHigh < 0 || errorsHigh < 0) {
        *reason = NoResource(duplicated, UI_TEXT("failures", "the decoding program's descriptors"));
        if (socketHigh >= 0)
            close(socketHigh);
        if (errorsHigh >= 0)
            close(errorsHigh);
        Stop();
        return false;
    }
    *socketEnd = socketHigh;
    *errorsEnd = errorsHigh;
    return true;
}

bool HelperProcess::Start(QString* reason) {
    int socketHigh = -1, errorsHigh = -1;
    if (!OpenChannels(&socketHigh, &errorsHigh, reason))
        return false;
    std::vector<QByteArray> args = {program_, "--worker", "--memory-limit=" + QByteArray::number(memoryLimit_)};
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Nothing of the program's environment: only the C library's setting that backs the worker's large blocks
    // with huge pages where the system allows them (see RunWorker). The worker clears it once started, so that
    // what it reads sees no environment at all.
    char hugePages[] = "GLIBC_TUNABLES=glibc.malloc.hugetlb=1";
    char* environment[] = {hugePages, nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errorsHigh, 2);
    posix_spawn_file_actions_adddup2(&actions, socketHigh, kSocketFd);
    // A session of its own: no controlling terminal to type into, and Ctrl+C at a terminal reaches the
    // program, which finishes the pictures in flight, and not the workers reading them. A worker ends anyway
    // once its socket closes.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program_.constData(), &actions, &attributes, argv.data(), environment);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(socketHigh);
    close(errorsHigh);
    if (failed != 0) {
        Stop();
        *reason = QString::fromStdString(texts::Fill(
            sentences::kHelperNotStarted, {QFile::decodeName(program_).toStdString(), Strerror(failed).toStdString()}));
        return false;
    }
    setPid(pid);
    return true;
}

int HelperProcess::Stop(bool kill) {
    int status = 0;
    {
        std::lock_guard lock(pidMutex_);
        killedByUs_ = false;
        if (pid_ > 0) {
            bool ended = false;
            for (int i = 0; !kill && i < 2000 && !ended; ++i) {
                ended = waitpid(pid_, &status, WNOHANG) == pid_;
                if (!ended)
                    usleep(1000);
            }
            if (!ended) {
                killedByUs_ = true;
                // A worker in a PID namespace of its own reads in a child and ends as that child did: the
                // child goes first, so that the worker still collects it, and it is given a moment to end.
                if (KillReaders(pid_))
                    for (int i = 0; i < 1000 && !ended; ++i) {
                        ended = waitpid(pid_, &status, WNOHANG) == pid_;
                        if (!ended)
                            usleep(1000);
                    }
                if (!ended)
                    ::kill(pid_, SIGKILL);
                while (!ended && waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
                }
            }
        }
        pid_ = -1;
    }
    if (socket_ >= 0)
        close(socket_);
    socket_ = -1;
    if (errors_ >= 0) {
        ReadMessages();
        FlushMessages();
        close(errors_);
    }
    errors_ = -1;
    return status;
}

void HelperProcess::setPicture(const QString& name) {
    FlushMessages();
    picture_ = name;
    linesForPicture_ = 0;
}

void HelperProcess::Interrupt() {
    std::lock_guard lock(pidMutex_);
    if (pid_ > 0 && !KillReaders(pid_))
        ::kill(pid_, SIGKILL);
}

double HelperProcess::CpuSeconds() {
    std::lock_guard lock(pidMutex_);
    if (pid_ <= 0)
        return 0;
    double total = decoding::CpuSeconds(pid_);
    for (const pid_t child : ChildrenOf(pid_))
        total += decoding::CpuSeconds(child);
    return total;
}

void HelperProcess::TakeMessages() {
    if (errors_ >= 0 && !ReadMessages()) {
        FlushMessages();
        close(errors_); // the helper closed its end: nothing more to read there
        errors_ = -1;
    }
}

void HelperProcess::setPid(pid_t pid) {
    std::lock_guard lock(pidMutex_);
    pid_ = pid;
}

// Reads what the helper printed; false once its end is closed.
bool HelperProcess::ReadMessages() {
    char chunk[4096];
    for (;;) {
        const ssize_t got = read(errors_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0)
            return false;
        if (got < 0)
            return errno == EAGAIN;
        pending_.append(chunk, qsizetype(got));
        qsizetype end;
        while ((end = pending_.indexOf('\n')) >= 0 || pending_.size() > kLongestLine) {
            const qsizetype cut = end >= 0 ? std::min(end, kLongestLine) : kLongestLine;
            Message(pending_.left(cut));
            pending_.remove(0, end >= 0 && end <= kLongestLine ? end + 1 : cut);
        }
    }
}

void HelperProcess::FlushMessages() {
    if (!pending_.isEmpty())
        Message(pending_);
    pending_.clear();
}

void HelperProcess::Message(const QByteArray& raw) {
    const QString line = CleanSentence(QString::fromUtf8(raw));
    if (line.isEmpty() || ++linesForPicture_ > kLinesPerPicture + 1)
        return;
    const QString text = linesForPicture_ > kLinesPerPicture
                             ? QStringLiteral("%1: (further messages left out)").arg(picture_)
                             : QStringLiteral("%1: %2").arg(picture_, line);
    if (messages_)
        messages_(text);
    else
        qCInfo(decoderMessages).noquote() << text;
}

} // namespace decoding
