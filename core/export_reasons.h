#pragma once

#include <string>

#include "failure.h"
#include "thumbnail_rules.h"

// The words that say why a picture got no thumbnail. The export window's report and the command line both build
// their lines from these, so a user reads the same reason in either. Each failure comes here with its kind and its
// own sentence, as the layer that found it wrote it; the reason is composed here, once.

// The engine's sentences are phrases or sentences; in a report each ends as a sentence does.
std::string AsSentenceEnd(std::string text);

// A failure's sentence in the user's language, as a reason joins it, after a colon and in lower case ("the file is
// damaged (Premature end of JPEG file)."): one that the catalogue holds as it stands (marked UI_TEXT("failures",
// ...)) is given as the catalogue has it; one with words of its own is found by its pattern (sentences.h, failure.h)
// and given with the same words, those that are the program's own phrases in the user's language too ("the file is
// damaged (its BMP header is cut short)."); any other as it is.
std::string FailureSentence(const Failure& failure);

// The same sentence shown on its own (the preview's reason): in the user's language, then with a capital. Only a
// first letter a-z or a lower-case letter of Latin-1 (à to þ: é, ü, ñ, the catalogues' languages' own) is raised;
// a sentence that starts otherwise (with a name, a digit) is shown as it is, and so is the rest, with its detail in
// parentheses.
std::string SentenceAlone(const Failure& failure);

// Where in the making of a thumbnail a picture failed; it decides the words put in front of the failure's sentence.
enum class ExportStep {
    Read,       // the picture could not be read or drawn
    Name,       // no thumbnail name can be made from the picture's name
    Size,       // no thumbnail can be made at the size chosen (the canvas refused it)
    Save,       // the thumbnail could not be written
    Unexpected, // something the program did not foresee stopped it; the sentence is what was reported, given as
                // the detail in parentheses
};

// Why the picture got no thumbnail, as the report puts it after the picture's name: one colon at most (after "the
// picture could not be read" or "... could not be saved in FOLDER"), the failure's sentence after it as the
// catalogue holds it, a full stop at the end. For Save, `thumbnailName` is the thumbnail that could not be written
// into `folder` (as the user knows the folder).
std::string FailureReason(ExportStep step, const Failure& failure, const std::string& thumbnailName = {},
                          const std::string& folder = {});

// Why the canvas refuses the size chosen (CanvasRefusal::None gives no failure): kind NoSize with its sentence.
Failure CanvasRefused(CanvasRefusal refusal);
