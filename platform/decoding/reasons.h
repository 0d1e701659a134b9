// The sentences the pool gives the user for what went wrong outside a picture's reader: a helper that crashed, took
// too long or too much memory, and a descriptor or a buffer that could not be had. Private to the pool.
#pragma once

#include "pool.h"

#include <QString>

#include <cerrno>
#include <cstring>

namespace decoding {

inline Outcome Failed(FailureKind failure, QString reason) {
    Outcome o;
    o.failure = failure;
    o.reason = std::move(reason);
    return o;
}

inline QString ReasonFor(FailureKind failure) {
    switch (failure) {
    case FailureKind::ReaderCrashed:
        return QStringLiteral("the picture made the reader fail.");
    case FailureKind::TimedOut:
        return QStringLiteral("reading it took too long.");
    case FailureKind::OutOfMemory:
        return QStringLiteral("reading it needed more memory than a reader may take.");
    default:
        return QStringLiteral("the picture could not be read.");
    }
}

inline QString Strerror(int error) {
    return QString::fromLocal8Bit(strerror(error));
}

// Why a descriptor or a buffer could not be had, in the user's words.
inline QString NoResource(int error, const QString& what) {
    if (error == EMFILE || error == ENFILE)
        return QStringLiteral("the pictures cannot be read, because this program has too many open files for %1.").arg(what);
    if (error == ENOMEM)
        return QStringLiteral("there is not enough memory for %1.").arg(what);
    return QStringLiteral("the pictures cannot be read, because %1 cannot be made (%2).").arg(what, Strerror(error));
}

} // namespace decoding
