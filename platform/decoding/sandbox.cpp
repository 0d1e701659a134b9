// The worker's sandbox: a seccomp filter (libseccomp) that always applies, and Landlock on top where the kernel has
// it. The filter is a list of refusals over an allowed default: the readers (libjpeg, Qt's, libwmf with fontconfig
// and FreeType) need a wide and changing set of harmless calls, while what a hostile file could do with the process
// (write or create files, talk to the network, start programs) comes down to a short list of calls.
#include "worker.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/landlock.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>

namespace decoding {
namespace {

#ifndef LANDLOCK_ACCESS_FS_REFER
#define LANDLOCK_ACCESS_FS_REFER (1ULL << 13)
#endif
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif

// Landlock: the whole file system readable, nothing else. Best effort: an older kernel has no Landlock, and the
// seccomp filter below refuses the same.
void RestrictFileSystem() {
    const long abi = syscall(__NR_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1)
        return;
    landlock_ruleset_attr ruleset{};
    ruleset.handled_access_fs =
        LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE |
        LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
        LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
        LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
        LANDLOCK_ACCESS_FS_MAKE_SYM;
    if (abi >= 2)
        ruleset.handled_access_fs |= LANDLOCK_ACCESS_FS_REFER;
    if (abi >= 3)
        ruleset.handled_access_fs |= LANDLOCK_ACCESS_FS_TRUNCATE;
    const int fd = int(syscall(__NR_landlock_create_ruleset, &ruleset, sizeof ruleset, 0));
    if (fd < 0)
        return;
    landlock_path_beneath_attr root{};
    root.allowed_access = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
    root.parent_fd = open("/", O_PATH | O_CLOEXEC);
    if (root.parent_fd >= 0 && syscall(__NR_landlock_add_rule, fd, LANDLOCK_RULE_PATH_BENEATH, &root, 0) == 0)
        syscall(__NR_landlock_restrict_self, fd, 0);
    if (root.parent_fd >= 0)
        close(root.parent_fd);
    close(fd);
}

struct FilterDeleter {
    void operator()(scmp_filter_ctx ctx) const { seccomp_release(ctx); }
};

} // namespace

bool EnterSandbox(QString* reason) {
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        *reason =
            QStringLiteral("the worker cannot drop its privileges: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    RestrictFileSystem();

    std::unique_ptr<void, FilterDeleter> ctx(seccomp_init(SCMP_ACT_ALLOW));
    if (!ctx) {
        *reason = QStringLiteral("the worker's system call filter cannot be made");
        return false;
    }
    const uint32_t refuse = SCMP_ACT_ERRNO(EPERM);
    int failed = 0;
    auto rule = [&](uint32_t action, int call, std::initializer_list<scmp_arg_cmp> args = {}) {
        if (call < 0)
            return; // not on this architecture
        failed |= seccomp_rule_add_array(ctx.get(), action, call, unsigned(args.size()), args.begin());
    };

    // Opening for anything but reading, and creating.
    for (const uint64_t flag : {uint64_t(O_WRONLY), uint64_t(O_RDWR), uint64_t(O_CREAT), uint64_t(O_TRUNC)}) {
        rule(refuse, SCMP_SYS(open), {SCMP_A1(SCMP_CMP_MASKED_EQ, flag, flag)});
        rule(refuse, SCMP_SYS(openat), {SCMP_A2(SCMP_CMP_MASKED_EQ, flag, flag)});
    }
    // Its flags lie in memory the filter cannot see; the C library falls back to openat.
    rule(SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(openat2));
    // Changing the file system in any other way.
    for (const int call : {SCMP_SYS(creat),
                           SCMP_SYS(mkdir),
                           SCMP_SYS(mkdirat),
                           SCMP_SYS(unlink),
                           SCMP_SYS(unlinkat),
                           SCMP_SYS(rmdir),
                           SCMP_SYS(rename),
                           SCMP_SYS(renameat),
                           SCMP_SYS(renameat2),
                           SCMP_SYS(link),
                           SCMP_SYS(linkat),
                           SCMP_SYS(symlink),
                           SCMP_SYS(symlinkat),
                           SCMP_SYS(truncate),
                           SCMP_SYS(mknod),
                           SCMP_SYS(mknodat),
                           SCMP_SYS(chmod),
                           SCMP_SYS(fchmod),
                           SCMP_SYS(fchmodat),
                           SCMP_SYS(chown),
                           SCMP_SYS(fchown),
                           SCMP_SYS(lchown),
                           SCMP_SYS(fchownat),
                           SCMP_SYS(utime),
                           SCMP_SYS(utimes),
                           SCMP_SYS(utimensat),
                           SCMP_SYS(futimesat),
                           SCMP_SYS(setxattr),
                           SCMP_SYS(lsetxattr),
                           SCMP_SYS(fsetxattr),
                           SCMP_SYS(removexattr),
                           SCMP_SYS(lremovexattr),
                           SCMP_SYS(fremovexattr),
                           SCMP_SYS(mount),
                           SCMP_SYS(umount2),
                           SCMP_SYS(chroot),
                           SCMP_SYS(pivot_root),
                           SCMP_SYS(name_to_handle_at),
                           SCMP_SYS(open_by_handle_at)})
        rule(refuse, call);
    // The network, and any other socket.
    for (const int call : {SCMP_SYS(socket), SCMP_SYS(socketpair), SCMP_SYS(connect), SCMP_SYS(bind), SCMP_SYS(listen),
                           SCMP_SYS(accept), SCMP_SYS(accept4)})
        rule(refuse, call);
    // Starting programs and new processes; a new thread (clone with CLONE_THREAD) is still allowed. clone3 passes
    // its flags in memory, so it is answered as missing and the C library falls back to clone.
    rule(refuse, SCMP_SYS(execve));
    rule(refuse, SCMP_SYS(execveat));
    rule(refuse, SCMP_SYS(fork));
    rule(refuse, SCMP_SYS(vfork));
    rule(refuse, SCMP_SYS(clone), {SCMP_A0(SCMP_CMP_MASKED_EQ, uint64_t(CLONE_THREAD), 0)});
    rule(SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3));
    // Reaching into other processes; signals only to itself.
    const uint64_t self = uint64_t(getpid());
    for (const int call : {SCMP_SYS(ptrace), SCMP_SYS(process_vm_writev), SCMP_SYS(process_vm_readv),
                           SCMP_SYS(pidfd_open), SCMP_SYS(pidfd_getfd), SCMP_SYS(setns), SCMP_SYS(unshare)})
        rule(refuse, call);
    rule(refuse, SCMP_SYS(kill), {SCMP_A0(SCMP_CMP_NE, self)});
    rule(refuse, SCMP_SYS(tgkill), {SCMP_A0(SCMP_CMP_NE, self)});

    if (failed || seccomp_load(ctx.get()) != 0) {
        *reason = QStringLiteral("the worker's system call filter cannot be set up");
        return false;
    }
    return true;
}

} // namespace decoding
