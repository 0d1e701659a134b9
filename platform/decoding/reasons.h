// The sentences the pool gives the user for what went wrong outside a picture's reader: a helper that crashed, took
// too long or too much memory, and a descriptor or a buffer that could not be had. Private to the pool.
#pragma once

#include "pool.h"
#include "sentences.h"

#include <QString>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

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

// `pattern` (sentences.h) with `words` put in for %1, %2, ... in one pass.
inline QString Said(const char* pattern, std::initializer_list<QString> words) {
    std::vector<std::string> given;
    for (const QString& word : words)
        given.push_back(word.toStdString());
    return QString::fromStdString(texts::Fill(pattern, given));
}

// Why a descriptor or a buffer could not be had, in the user's words; `what` is a phrase marked UI_TEXT("failures",
// ...).
inline QString NoResource(int error, const char* what) {
    const QString thing = QString::fromUtf8(what);
    if (error == EMFILE || error == ENFILE)
        return Said(sentences::kTooManyFilesFor, {thing});
    if (error == ENOMEM)
        return Said(sentences::kNoMemoryFor, {thing});
    return Said(sentences::kCannotBeMade, {thing, Strerror(error)});
}

} // namespace decoding
