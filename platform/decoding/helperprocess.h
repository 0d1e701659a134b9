// One helper process of the pool, as this program sees it: started in a session of its own with an empty
// environment, its socket and nothing else, and its memory limit; its processor time read from /proc; ended (its
// reader first) when it misbehaves or the pool goes away, so that the pool can start a fresh one. What it prints
// comes back on a pipe and goes to the pool's message handler, a line at a time, named after the picture it is on.
// Private to the pool: client.h speaks the protocol over its socket, pool.cpp gives it its requests.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <mutex>
#include <sys/types.h>

namespace decoding {

// The helper program: once installed, in the package's folder of internal programs; in a build, beside the running
// program.
QString DefaultProgram();

class HelperProcess {
public:
    HelperProcess(const QString& program, qint64 memoryLimit, bool inlinePixels,
                  std::function<void(const QString&)> messages);
    ~HelperProcess() { Stop(); }
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    bool Running() const { return pid_ > 0; }

    // Starts the helper in a session of its own, with nothing to read, nothing to print to but a pipe of ours, an
    // empty environment, and its socket as descriptor 3; false with the reason when it cannot be started.
    bool Start(QString* reason);

    // Ends the helper (if it runs) and forgets it; its status tells how it ended.
    // A helper that closed its socket is given a moment to end by itself, so that its own exit code tells why.
    int Stop(bool kill = true);

    // Ends the helper from another thread (the pool is going away); the thread then sees its socket close.
    void Interrupt();

    // The picture the helper is on, for its messages.
    void setPicture(const QString& name);

    // The processor time the helper has used so far, its reader's included.
    double CpuSeconds();

    // Whether the last Stop ended the helper with our own SIGKILL (otherwise a SIGKILL came from outside).
    bool killedByUs() const { return killedByUs_; }

    // Whether the pixels are to come on the socket rather than in shared memory.
    bool inlinePixels() const { return inline_; }

    // This program's end of the helper's socket; -1 when it does not run.
    int socket() const { return socket_; }
    // The pipe the helper prints on; -1 once it has closed its end.
    int messagesPipe() const { return errors_; }
    // Reads what the helper has printed so far, without waiting; once it has closed its end, closes the pipe too.
    void TakeMessages();

private:
    static constexpr int kLinesPerPicture = 20;
    static constexpr qsizetype kLongestLine = 1000;

    bool OpenChannels(int* socketEnd, int* errorsEnd, QString* reason);
    void setPid(pid_t pid);
    bool ReadMessages();
    void FlushMessages();
    void Message(const QByteArray& raw);

    QByteArray program_;
    qint64 memoryLimit_;
    bool inline_;
    std::function<void(const QString&)> messages_;
    std::mutex pidMutex_;
    pid_t pid_ = -1;
    int socket_ = -1;
    int errors_ = -1;
    bool killedByUs_ = false;
    QByteArray pending_;
    QString picture_;
    int linesForPicture_ = 0;
};

} // namespace decoding
