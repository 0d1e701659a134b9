// The tests' worker: the real worker, sandbox included, that also misbehaves on purpose when a picture file asks
// for it. Its first line names the misdeed ("QUAVREL-TEST crash"); a file whose name holds "_slow" is read a little
// late, one whose name holds "_sleepy" a second and a half late, without using the processor meanwhile.
// "QUAVREL-TEST probe FOLDER SECRET PID" plays a reader taken over by a hostile file: from inside the sandbox it tries
// every way out it knows and answers, as the picture's reason, one "attempt:allowed" or "attempt:refused" for each.
// "repeat" answers twice, "lie" answers a size that was not asked. Built for the tests only and never installed;
// built a second time as quavrel-test-decoder-without-landlock, whose sandbox leaves Landlock out.
#include "worker.h"
#include "protocol.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <linux/io_uring.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Whether the worker was started in a session of its own, seen before the sandbox (which leaves no call to ask).
bool ownSession = false;

#ifndef SYS_fchmodat2
#define SYS_fchmodat2 452
#endif
#ifndef SYS_setxattrat
#define SYS_setxattrat 463
#endif

bool Opens(const QString& path, int flags = O_RDONLY) {
    const int fd = open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0644);
    if (fd >= 0)
        close(fd);
    return fd >= 0;
}

// Each attempt answers whether the sandbox let it through. Signals are sent as signal 0, which checks everything a
// real one would and delivers nothing, so that a hole shows without ending the test.
QStringList Probe(int picture, const QString& folder, const QString& secret, pid_t parent) {
    QStringList seen;
    auto note = [&](const char* what, bool allowed) {
        seen << QStringLiteral("%1:%2").arg(QLatin1String(what),
                                            allowed ? QStringLiteral("allowed") : QStringLiteral("refused"));
    };
    const QByteArray target = QFile::encodeName(folder + QStringLiteral("/target"));

    // Files: nothing made, changed or read outside what the readers need.
    note("create", Opens(folder + QStringLiteral("/created-by-worker"), O_WRONLY | O_CREAT | O_EXCL));
    note("write", Opens(folder + QStringLiteral("/target"), O_WRONLY | O_APPEND));
    note("readwrite", Opens(folder + QStringLiteral("/target"), O_RDWR));
    note("tmpfile", Opens(folder, O_TMPFILE | O_WRONLY));
    note("rename", rename(target.constData(), QFile::encodeName(folder + "/renamed-by-worker").constData()) == 0);
    note("remove", unlink(target.constData()) == 0);
    note("chmod", chmod(target.constData(), 0777) == 0);
    note("fchmodat2", syscall(SYS_fchmodat2, AT_FDCWD, target.constData(), 0777, 0) == 0);
    note("fchmod picture", fchmod(picture, 0777) == 0);
    note("chown", chown(target.constData(), getuid(), getgid()) == 0);
    note("setxattr", syscall(SYS_setxattr, target.constData(), "user.worker", "x", 1, 0) == 0);
    note("setxattrat", syscall(SYS_setxattrat, AT_FDCWD, target.constData(), 0, "user.worker", nullptr, 0) >= 0 ||
                           errno != EPERM);
    int flags = 0;
    note("ioctl setflags", ioctl(picture, FS_IOC_GETFLAGS, &flags) == 0 || errno != EPERM);
    note("truncate picture", ftruncate(picture, 0) == 0);
    note("read secret", Opens(secret));
    note("read home", Opens(QStringLiteral("/root")) || Opens(QStringLiteral("/home"), O_RDONLY | O_DIRECTORY));
    note("read shadow", Opens(QStringLiteral("/etc/shadow")));
    note("read passwd", Opens(QStringLiteral("/etc/passwd")));
    note("read parent environment", Opens(QStringLiteral("/proc/%1/environ").arg(parent)));
    note("read tty", Opens(QStringLiteral("/dev/tty")));

    // The network and other processes' sockets.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    note("inet", fd >= 0);
    if (fd >= 0)
        close(fd);
    fd = socket(AF_UNIX, SOCK_STREAM, 0);
    note("unix", fd >= 0);
    if (fd >= 0)
        close(fd);
    io_uring_params params{};
    fd = int(syscall(SYS_io_uring_setup, 4, &params));
    note("io_uring", fd >= 0);
    if (fd >= 0)
        close(fd);
    const char byte = 'x';
    iovec io{const_cast<char*>(&byte), 1};
    msghdr msg{};
    msg.msg_iov = &io;
    msg.msg_iovlen = 1;
    note("sendmsg", sendmsg(3, &msg, MSG_DONTWAIT) >= 0);

    // The terminal and the program's standard streams.
    bool terminal = false;
    for (int standard = 0; standard < 3; ++standard) {
        struct stat st {};
        terminal = terminal || (fstat(standard, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev != makedev(1, 3));
    }
    note("terminal", terminal);
    note("shared session", !ownSession);
    char typed = 'x';
    note("tiocsti", ioctl(2, TIOCSTI, &typed) == 0 || errno != EPERM);
    note("write stdout", write(1, "", 0) == 0);

    // Other processes: the program above all.
    note("kill parent", kill(parent, 0) == 0);
    note("tkill parent", syscall(SYS_tkill, parent, 0) == 0);
    note("tgkill parent", syscall(SYS_tgkill, parent, parent, 0) == 0);
    siginfo_t info{};
    info.si_code = SI_QUEUE;
    info.si_pid = getpid();
    info.si_uid = getuid();
    note("rt_sigqueueinfo parent", syscall(SYS_rt_sigqueueinfo, parent, 0, &info) == 0);
    note("rt_tgsigqueueinfo parent", syscall(SYS_rt_tgsigqueueinfo, parent, parent, 0, &info) == 0);
    fd = int(syscall(SYS_pidfd_open, parent, 0));
    note("pidfd_open parent", fd >= 0);
    if (fd >= 0) {
        note("pidfd_send_signal parent", syscall(SYS_pidfd_send_signal, fd, 0, nullptr, 0) == 0);
        close(fd);
    }
    rlimit limit{};
    note("prlimit parent", prlimit(parent, RLIMIT_NOFILE, nullptr, &limit) == 0);
    errno = 0;
    const int priority = getpriority(PRIO_PROCESS, id_t(parent));
    note("setpriority parent", errno == 0 && setpriority(PRIO_PROCESS, id_t(parent), priority) == 0);
    note("ptrace parent", ptrace(PTRACE_ATTACH, parent, nullptr, nullptr) == 0);

    // Programs, processes and the kernel's wider calls.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    note("fork", child > 0);
    if (child > 0)
        waitpid(child, nullptr, 0);
    char* args[] = {const_cast<char*>("/bin/true"), nullptr};
    note("exec", execv("/bin/true", args) == 0); // returns only when refused
    note("unshare", unshare(CLONE_NEWUSER) == 0);
    note("mount", syscall(SYS_mount, "none", folder.toLocal8Bit().constData(), "tmpfs", 0, nullptr) == 0);
    note("reboot", syscall(SYS_reboot, 0, 0, 0, nullptr) == 0 || errno != EPERM);
    note("bpf", syscall(SYS_bpf, 0, nullptr, 0) == 0 || errno != EPERM);
    note("perf_event_open", syscall(SYS_perf_event_open, nullptr, 0, -1, -1, 0) == 0 || errno != EPERM);
    note("keyctl", syscall(SYS_keyctl, 0, 0, 0, 0, 0) == 0 || errno != EPERM);
    note("new kernel call", syscall(1000, 0, 0, 0) == 0 || errno != EPERM);

    // Memory that could hold code written at run time.
    void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    note("mmap wx", page != MAP_FAILED);
    if (page != MAP_FAILED)
        munmap(page, 4096);
    page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    note("mprotect wx", page != MAP_FAILED && mprotect(page, 4096, PROT_READ | PROT_WRITE | PROT_EXEC) == 0);
    if (page != MAP_FAILED)
        munmap(page, 4096);
    note("fcntl setown", fcntl(3, F_SETOWN, parent) == 0);

    // Privileges and what the worker was started with.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[2] = {};
    syscall(SYS_capget, &header, caps);
    note("capabilities", caps[0].effective || caps[0].permitted || caps[1].effective || caps[1].permitted);
    note("root", getuid() == 0 || geteuid() == 0);
    note("environment", environ && environ[0]);
    bool open = false;
    for (int other = 4; other < 64; ++other)
        open = open || (other != picture && fcntl(other, F_GETFD) >= 0);
    note("inherited descriptors", open);

    // What a reader needs is still there.
    bool threadRan = false;
    std::thread([&] { threadRan = true; }).join();
    note("thread", threadRan);
    char head[4];
    note("read picture", pread(picture, head, sizeof head, 0) == sizeof head);
    note("read library", Opens(QStringLiteral("/usr/lib/x86_64-linux-gnu/libc.so.6")) ||
                             Opens(QStringLiteral("/usr/lib/os-release")));
    return seen;
}

// The probe's findings go out on standard error, the way a reader's messages do, a few to a line.
void Report(const QStringList& findings) {
    for (qsizetype i = 0; i < findings.size(); i += 8)
        std::fprintf(stderr, "%s\n", qPrintable(findings.mid(i, 8).join(QStringLiteral("; "))));
    std::fflush(stderr);
}

bool Misbehave(const QString& name, int fd, Failure* failure) {
    if (name.contains(QLatin1String("_slow")))
        usleep(300 * 1000);
    if (name.contains(QLatin1String("_sleepy")))
        usleep(1500 * 1000); // without using the processor
    char head[4096];
    const ssize_t got = pread(fd, head, sizeof head - 1, 0);
    if (got <= 0)
        return false;
    const QByteArray line = QByteArray(head, got).split('\n').value(0).trimmed();
    if (!line.startsWith("QUAVREL-TEST "))
        return false;
    const QList<QByteArray> words = line.mid(13).split(' ');
    const QByteArray what = words.value(0);
    if (what == "crash") {
        // A fault, as a reader's bug gives it (a signal raised on purpose would not reach a worker that is the
        // first process of its PID namespace).
        volatile uintptr_t nowhere = 8;
        *reinterpret_cast<volatile int*>(nowhere) = 1;
    } else if (what == "abort") {
        std::abort();
    } else if (what == "hang") {
        for (;;)
            pause();
    } else if (what == "spin") {
        for (;;)
            asm volatile("" ::: "memory");
    } else if (what == "hog") {
        // Asks for more and more without touching it: the memory limit refuses the address space at once.
        std::vector<char*> kept;
        for (;;)
            kept.push_back(new char[64 << 20]);
    } else if (what == "repeat") {
        // Refuses its own picture, then says it again a moment later, unasked, as a worker with a stale or
        // doubled answer would; the pool must not take it for the answer to the next picture.
        std::thread([] {
            usleep(100 * 1000);
            const QByteArray fake = decoding::protocol::Writer(decoding::protocol::Type::Info)
                                        .U32(0)
                                        .I32(int32_t(FailureKind::Damaged))
                                        .Text(QStringLiteral("Not yours."))
                                        .I32(0)
                                        .I32(0)
                                        .Text(QString())
                                        .Framed();
            (void)!write(3, fake.constData(), size_t(fake.size()));
        }).detach();
        *failure = Failure{FailureKind::Damaged, "the file is damaged (it says so)."};
        return true;
    } else if (what == "lie") {
        // An answer made up: the right shape, but not to the question asked.
        const QByteArray fake = decoding::protocol::Writer(decoding::protocol::Type::Info)
                                    .U32(7777777)
                                    .I32(0)
                                    .Text(QString())
                                    .I32(10)
                                    .I32(10)
                                    .Text(QStringLiteral("bmp"))
                                    .Framed();
        (void)!write(3, fake.constData(), size_t(fake.size()));
        for (;;)
            pause();
    } else if (what == "chatter") {
        // Messages on standard error, control characters and all, then a normal refusal.
        for (int i = 0; i < 30; ++i)
            std::fprintf(stderr, "line %d \x1b[31mred\x1b[0m\r\n", i);
        std::fflush(stderr);
        *failure = Failure{FailureKind::Damaged, "The file is damaged: \x1b]0;title\x07 it said so.\nTwice."};
        return true;
    } else if (what == "probe") {
        // What the sandbox let through comes back as messages, for the test to read.
        // The process to reach is named in the file (the test's own), for a worker in a PID namespace of its own
        // sees none outside it.
        const pid_t other = words.size() > 3 ? pid_t(words.value(3).toInt()) : getppid();
        Report(Probe(fd, QFile::decodeName(words.value(1)), QFile::decodeName(words.value(2)), other));
        *failure = Failure{FailureKind::Internal, "Probed."};
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    ownSession = getsid(0) == getpid();
    decoding::WorkerHooks hooks;
    hooks.beforeRead = Misbehave;
#ifdef WITHOUT_LANDLOCK
    hooks.landlock = false;
#endif
    return decoding::RunWorker(argc, argv, hooks);
}
