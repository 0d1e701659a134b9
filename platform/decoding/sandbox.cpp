// The worker's sandbox. A worker reads files made by anyone, with libraries that have had their share of exploitable
// bugs, so it is built on the assumption that a reader is already under a hostile file's control. Before it reads
// anything it gives up, in this order and for good:
//
//   1. privileges: started by root, it switches to the unprivileged user "nobody", with no capabilities, no way
//      back to them (locked securebits, an empty bounding set) and no privileges to gain (no_new_privs);
//   2. the machine, where the kernel lets an ordinary user have namespaces of its own: a new user, network, IPC and
//      PID namespace, so that not even the loopback network, another process's shared memory or another process
//      is there to reach;
//   3. the file system and the network (Landlock, where the kernel has it): reading only below /usr, where the
//      libraries, Qt's image plugins and the fonts that metafile text is drawn with lie, and Ghostscript's map of
//      those fonts; no TCP; no signals to and no abstract sockets of processes outside the worker;
//   4. the kernel (seccomp, always): an allow-list of the calls that the readers were seen to make, with their
//      arguments checked where one call does several things. Everything else fails with EPERM, including each
//      call the kernel gains later.
//
// The picture itself arrives as an open descriptor with the request, so the worker never needs to open it.
#include "worker.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <linux/landlock.h>
#include <linux/securebits.h>
#include <pwd.h>
#include <sched.h>
#include <csignal>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

namespace decoding {
namespace {

// Landlock's rights and attributes up to ABI 7, spelled out here since older kernel headers lack the later ones.
constexpr uint64_t kFsReadFile = 1ULL << 2, kFsReadDir = 1ULL << 3, kFsRefer = 1ULL << 13,
                   kFsTruncate = 1ULL << 14, kFsIoctlDev = 1ULL << 15;
constexpr uint64_t kFsAbi1 = (1ULL << 13) - 1; // execute .. make_sym
constexpr uint64_t kNetBindTcp = 1ULL << 0, kNetConnectTcp = 1ULL << 1;
constexpr uint64_t kScopeAbstractUnixSocket = 1ULL << 0, kScopeSignal = 1ULL << 1;

struct LandlockRuleset {
    uint64_t handledAccessFs;
    uint64_t handledAccessNet; // ABI 4
    uint64_t scoped;           // ABI 6
};

struct LandlockPathBeneath {
    uint64_t allowedAccess;
    int32_t parentFd;
} __attribute__((packed));

// The folders a reader may read below: the libraries loaded late (Qt's image plugins) and the fonts libwmf draws
// metafile text with, and the map of those fonts that Ghostscript's package keeps (libwmf reads it first where it is
// installed, and picks other fonts without it). Nothing else: not the user's files, not /etc, not /proc.
constexpr const char* kReadable[] = {"/usr", "/var/lib/ghostscript/fonts"};

QString Errno(const char* what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(strerror(errno)));
}

// The user a worker started by root runs as.
bool Nobody(uid_t* uid, gid_t* gid) {
    if (const passwd* pw = getpwnam("nobody"); pw && pw->pw_uid != 0) {
        *uid = pw->pw_uid;
        *gid = pw->pw_gid;
        return true;
    }
    return false;
}

bool CapsClear() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    return syscall(SYS_capset, &header, data) == 0;
}

// Drops every capability of the process for good. Root first gives up the bounding set and locks the securebits so
// that uid 0 means nothing any more, then becomes "nobody"; an ordinary user only clears what it may hold.
bool DropPrivileges(QString* reason) {
    // The bounding set and the securebits can be set only with CAP_SETPCAP (root, or the owner of a fresh user
    // namespace); without it the calls are refused, and there is nothing they would guard.
    for (int cap = 0; prctl(PR_CAPBSET_READ, cap) >= 0; ++cap)
        prctl(PR_CAPBSET_DROP, cap);
    prctl(PR_SET_SECUREBITS, SECBIT_NOROOT | SECBIT_NOROOT_LOCKED | SECBIT_NO_SETUID_FIXUP_LOCKED |
                                 SECBIT_KEEP_CAPS_LOCKED | SECBIT_NO_CAP_AMBIENT_RAISE |
                                 SECBIT_NO_CAP_AMBIENT_RAISE_LOCKED);
    prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    if (geteuid() == 0 || getuid() == 0) {
        uid_t uid = 0;
        gid_t gid = 0;
        if (Nobody(&uid, &gid)) {
            if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0) {
                *reason = Errno("the worker cannot give up root");
                return false;
            }
        }
    }
    if (!CapsClear()) {
        *reason = Errno("the worker cannot drop its capabilities");
        return false;
    }
    return true;
}

struct FilterDeleter {
    void operator()(scmp_filter_ctx ctx) const { seccomp_release(ctx); }
};

// What is left of the worker that started a reader in a PID namespace of its own: it holds nothing (no descriptor,
// no picture), may do nothing but wait, and ends the way the reader ended, so that the pool learns how.
[[noreturn]] void StandInFor(pid_t reader) {
    syscall(SYS_close_range, 0, ~0U, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    if (std::unique_ptr<void, FilterDeleter> ctx(seccomp_init(SCMP_ACT_ERRNO(EPERM))); ctx) {
        for (const int call : {SCMP_SYS(wait4), SCMP_SYS(exit_group), SCMP_SYS(exit), SCMP_SYS(rt_sigaction),
                               SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigreturn), SCMP_SYS(getpid), SCMP_SYS(gettid),
                               SCMP_SYS(restart_syscall)})
            seccomp_rule_add(ctx.get(), SCMP_ACT_ALLOW, call, 0);
        seccomp_rule_add(ctx.get(), SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1, SCMP_A0(SCMP_CMP_EQ, uint64_t(getpid())));
        seccomp_load(ctx.get());
    }
    int status = 0;
    while (waitpid(reader, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

// A user, network, IPC and PID namespace of the worker's own, where the kernel gives them to ordinary users. In its
// user namespace the worker holds capabilities again, over nothing but the namespace: they are dropped at once.
// A new PID namespace takes effect for children only: the reader goes on in a child, the first process of that
// namespace, which sees no other process at all.
void OwnNamespaces() {
    constexpr int kOthers = CLONE_NEWUSER | CLONE_NEWNET | CLONE_NEWIPC;
    bool pids = unshare(kOthers | CLONE_NEWPID) == 0;
    if (!pids && unshare(kOthers) != 0)
        return; // not on this kernel or not for this user: the layers below hold on their own
    QString ignored;
    DropPrivileges(&ignored);
    if (!pids)
        return;
    const pid_t reader = fork();
    if (reader > 0)
        StandInFor(reader);
    // Without a child the worker goes on as it is; the PID namespace stays unused.
}

void RestrictWithLandlock() {
    const long abi = syscall(__NR_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1)
        return;
    LandlockRuleset ruleset{};
    size_t size = sizeof ruleset.handledAccessFs;
    ruleset.handledAccessFs = kFsAbi1;
    if (abi >= 2)
        ruleset.handledAccessFs |= kFsRefer;
    if (abi >= 3)
        ruleset.handledAccessFs |= kFsTruncate;
    if (abi >= 4) {
        ruleset.handledAccessNet = kNetBindTcp | kNetConnectTcp;
        size = offsetof(LandlockRuleset, scoped);
    }
    if (abi >= 5)
        ruleset.handledAccessFs |= kFsIoctlDev;
    if (abi >= 6) {
        ruleset.scoped = kScopeAbstractUnixSocket | kScopeSignal;
        size = sizeof ruleset;
    }
    const int fd = int(syscall(__NR_landlock_create_ruleset, &ruleset, size, 0));
    if (fd < 0)
        return;
    for (const char* folder : kReadable) {
        LandlockPathBeneath beneath{kFsReadFile | kFsReadDir, open(folder, O_PATH | O_CLOEXEC)};
        if (beneath.parentFd < 0)
            continue;
        syscall(__NR_landlock_add_rule, fd, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0);
        close(beneath.parentFd);
    }
    syscall(__NR_landlock_restrict_self, fd, 0);
    close(fd);
}

// The calls a worker may make. Found by running every picture of the tests through each reader under strace
// (the helper's calls after the filter is in place), at reduced and enlarged sizes, in both pixel hand-overs.
bool LoadFilter(QString* reason) {
    std::unique_ptr<void, FilterDeleter> ctx(seccomp_init(SCMP_ACT_ERRNO(EPERM)));
    if (!ctx) {
        *reason = QStringLiteral("the worker's system call filter cannot be made");
        return false;
    }
    int failed = 0;
    auto rule = [&](uint32_t action, int call, std::initializer_list<scmp_arg_cmp> args = {}) {
        if (call < 0)
            return; // not on this architecture
        failed |= seccomp_rule_add_array(ctx.get(), action, call, unsigned(args.size()), args.begin());
    };
    auto allow = [&](int call, std::initializer_list<scmp_arg_cmp> args = {}) { rule(SCMP_ACT_ALLOW, call, args); };

    // Memory. Never writable and executable at once: code comes only from mapped library files.
    for (const int call : {SCMP_SYS(brk), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(madvise)})
        allow(call);
    const uint64_t wx = PROT_WRITE | PROT_EXEC;
    for (const uint64_t prot : {uint64_t(0), uint64_t(PROT_WRITE), uint64_t(PROT_EXEC)}) {
        allow(SCMP_SYS(mmap), {SCMP_A2(SCMP_CMP_MASKED_EQ, wx, prot)});
        allow(SCMP_SYS(mprotect), {SCMP_A2(SCMP_CMP_MASKED_EQ, wx, prot)});
    }

    // Reading files: opening for reading only; no file is made, written, truncated or appended to.
    // O_TMPFILE is a bit of its own together with O_DIRECTORY, which reading a folder needs; only its own bit counts.
    constexpr uint64_t kTmpfileBit = O_TMPFILE & ~uint64_t(O_DIRECTORY);
    const uint64_t writing = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND | kTmpfileBit;
    allow(SCMP_SYS(openat), {SCMP_A2(SCMP_CMP_MASKED_EQ, writing, 0)});
    allow(SCMP_SYS(open), {SCMP_A1(SCMP_CMP_MASKED_EQ, writing, 0)});
    rule(SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(openat2)); // its flags lie in memory; the C library falls back to openat
    for (const int call : {SCMP_SYS(read), SCMP_SYS(pread64), SCMP_SYS(readv), SCMP_SYS(preadv), SCMP_SYS(lseek),
                           SCMP_SYS(close), SCMP_SYS(fstat), SCMP_SYS(newfstatat), SCMP_SYS(statx),
                           SCMP_SYS(getdents64), SCMP_SYS(readlink), SCMP_SYS(readlinkat), SCMP_SYS(access),
                           SCMP_SYS(faccessat), SCMP_SYS(faccessat2)})
        allow(call);
    // fcntl only for descriptor flags: no owner for signals (F_SETOWN, F_SETSIG), no leases, seals or notices.
    for (const int cmd : {F_GETFD, F_SETFD, F_GETFL, F_SETFL, F_DUPFD, F_DUPFD_CLOEXEC})
        allow(SCMP_SYS(fcntl), {SCMP_A1(SCMP_CMP_EQ, uint64_t(cmd))});

    // Talking to the program: answers on the socket (3), messages on standard error (2); pictures and shared
    // buffers come in on the socket with the requests.
    for (const int fd : {2, 3}) {
        allow(SCMP_SYS(write), {SCMP_A0(SCMP_CMP_EQ, uint64_t(fd))});
        allow(SCMP_SYS(writev), {SCMP_A0(SCMP_CMP_EQ, uint64_t(fd))});
    }
    allow(SCMP_SYS(recvmsg), {SCMP_A0(SCMP_CMP_EQ, 3)});

    // Threads (Qt converts large images on several), and nothing else clone makes: no process, no namespace.
    allow(SCMP_SYS(clone), {SCMP_A0(SCMP_CMP_MASKED_EQ, uint64_t(CLONE_THREAD), uint64_t(CLONE_THREAD))});
    rule(SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3)); // flags in memory; the C library falls back to clone
    for (const int call : {SCMP_SYS(futex), SCMP_SYS(set_robust_list), SCMP_SYS(rseq), SCMP_SYS(sched_yield),
                           SCMP_SYS(gettid), SCMP_SYS(getpid), SCMP_SYS(exit), SCMP_SYS(exit_group),
                           SCMP_SYS(eventfd2)})
        allow(call);
    allow(SCMP_SYS(sched_getaffinity), {SCMP_A0(SCMP_CMP_EQ, 0)});
    for (const int option : {PR_SET_NAME, PR_GET_NAME})
        allow(SCMP_SYS(prctl), {SCMP_A0(SCMP_CMP_EQ, uint64_t(option))});

    // Signals: its own handlers and masks, and signals to itself only (abort).
    for (const int call : {SCMP_SYS(rt_sigaction), SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigreturn),
                           SCMP_SYS(sigaltstack), SCMP_SYS(restart_syscall)})
        allow(call);
    allow(SCMP_SYS(tgkill), {SCMP_A0(SCMP_CMP_EQ, uint64_t(getpid()))});

    // Time, and facts about itself and the machine.
    for (const int call : {SCMP_SYS(clock_gettime), SCMP_SYS(clock_getres), SCMP_SYS(gettimeofday),
                           SCMP_SYS(nanosleep), SCMP_SYS(clock_nanosleep), SCMP_SYS(getrandom), SCMP_SYS(sysinfo),
                           SCMP_SYS(uname), SCMP_SYS(getuid), SCMP_SYS(geteuid), SCMP_SYS(getgid),
                           SCMP_SYS(getegid), SCMP_SYS(getrlimit), SCMP_SYS(getcwd)})
        allow(call);
    // Its own limits, read but not changed.
    allow(SCMP_SYS(prlimit64), {SCMP_A0(SCMP_CMP_EQ, 0), SCMP_A2(SCMP_CMP_EQ, 0)});

    if (failed || seccomp_load(ctx.get()) != 0) {
        *reason = QStringLiteral("the worker's system call filter cannot be set up");
        return false;
    }
    return true;
}

} // namespace

bool EnterSandbox(QString* reason, bool landlock) {
    if (!DropPrivileges(reason))
        return false;
    OwnNamespaces();
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        *reason = Errno("the worker cannot drop its privileges");
        return false;
    }
    // The credentials changed above, which clears the signal a worker gets when the program ends: set it again.
    // (In a PID namespace of its own the reader's parent is outside it and shows as 0.)
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent || parent == 1) {
        *reason = QStringLiteral("the program that started the worker has ended");
        return false;
    }
    if (landlock)
        RestrictWithLandlock();
    return LoadFilter(reason);
}

} // namespace decoding
