// The processes a test's process started: the pool's workers, and the readers those workers start.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <sys/types.h>
#include <vector>

// The children of `pid`, read from each of its threads' list in /proc.
inline std::vector<pid_t> ChildrenOf(pid_t pid) {
    std::vector<pid_t> out;
    QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + "/children"));
        if (children.open(QIODevice::ReadOnly))
            for (const QByteArray& word : children.readAll().split(' '))
                if (word.trimmed().toInt() > 0)
                    out.push_back(word.trimmed().toInt());
    }
    return out;
}
