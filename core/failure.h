// What went wrong, for code to test (the kind) and for the user to read (the sentence). Every layer reports a
// failure this way, from the picture engine and its workers up to the export window and the command line; the
// sentence is written once, where the failure is found, and a report line is composed from it once, where the
// user reads it (export_reasons.h).
#pragma once

#include <string>

#include "texts.h"

enum class FailureKind {
    None,
    // Reading a picture.
    CannotOpen,    // missing, not a file, no permission, removed, or reading it stopped
    NotAPicture,   // empty, text, or none of the five kinds the program reads (found from the content)
    Damaged,       // the data is broken or ends early
    TooLarge,      // the picture, the file or the canvas asked for is above what the program holds or writes
    Unsupported,   // a variant of the format that the program cannot read (or draw, for want of its fonts)
    ReaderCrashed, // the worker died while reading it
    TimedOut,      // the worker took longer than the time limit
    OutOfMemory,   // the worker or the engine ran out of memory
    NoSize,        // no thumbnail can be made at the size chosen
    // Writing a thumbnail.
    FolderMissing, // the destination folder does not exist
    NotAFolder,    // the destination is no folder
    NameTaken,     // a folder has the thumbnail's name
    NotWritable,   // the folder cannot be written to
    ReadOnly,      // the thumbnail's file is read-only
    DiskFull,      // the disk or the quota is full, or the file would pass the system's largest
    NameRefused,   // the file system refuses the thumbnail's name
    WriteError,    // the disk reported an input or output error
    // Anything else: the program itself could not go on (no worker program, no shared memory, a filter that
    // would not start).
    Internal,
};

struct Failure {
    FailureKind kind = FailureKind::None;
    // For the user, a whole sentence as a reason joins it after a colon (export_reasons.h): a lower-case start
    // where the language has one, a detail of its own (the system's or a library's words) in parentheses, and a
    // full stop; SentenceAlone gives it where it is shown on its own. Empty when kind is None.
    std::string sentence;
    // True when something went wrong.
    explicit operator bool() const { return kind != FailureKind::None; }
};

// The sentences that give a detail of their own, at %1, as it was given (the system's words, a reader's or a
// library's): written in English where the failure is found, and found by their pattern where the reason is
// composed, which gives them in the user's language with the same detail (export_reasons.h).
inline constexpr const char* kCannotOpenSentence = UI_TEXT("failures", "the file cannot be opened (%1).");
inline constexpr const char* kDamagedSentence = UI_TEXT("failures", "the file is damaged (%1).");

// "the file cannot be opened (<why>).": `why` is the system's words for its error, or what the file is instead of one
// that can be read ("it is a folder"), without a full stop.
inline Failure CannotOpen(const std::string& why) {
    return Failure{FailureKind::CannotOpen, texts::Fill(kCannotOpenSentence, {why})};
}

// "the file is damaged (<why>).": `why` is what is wrong with it, a reader's or a library's words, without a full
// stop.
inline Failure DamagedFile(const std::string& why) {
    return Failure{FailureKind::Damaged, texts::Fill(kDamagedSentence, {why})};
}
