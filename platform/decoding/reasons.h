// The sentences the pool gives the user for what went wrong outside a picture's reader: a helper that crashed, took
// too long or too much memory, and a descriptor or a buffer that could not be had. Private to the pool.
#pragma once

#include "pool.h"
#include "sentences.h"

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
        return QString::fromUtf8(UI_TEXT("failures", "the picture made the reader fail."));
    case FailureKind::TimedOut:
        return QString::fromUtf8(UI_TEXT("failures", "reading it took too long."));
    case FailureKind::OutOfMemory:
        return QString::fromUtf8(UI_TEXT("failures", "reading it needed more memory than a reader may take."));
    default:
        return QString::fromUtf8(UI_TEXT("failures", "the picture could not be read."));
    }
}

inline QString Strerror(int error) {
    return QString::fromLocal8Bit(strerror(error));
}

// Why a descriptor or a buffer could not be had, in the user's words; `what` is a phrase marked UI_TEXT("failures",
// ...).
inline QString NoResource(int error, const char* what) {
    if (error == EMFILE || error == ENFILE)
        return QString::fromStdString(texts::Fill(sentences::kTooManyFilesFor, {what}));
    if (error == ENOMEM)
        return QString::fromStdString(texts::Fill(sentences::kNoMemoryFor, {what}));
    return QString::fromStdString(texts::Fill(sentences::kCannotBeMade, {what, Strerror(error).toStdString()}));
}

} // namespace decoding
