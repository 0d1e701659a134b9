#pragma once

#include <string>

#include "thumbnail_rules.h"

// The sentences that say why a picture got no thumbnail. The export window's report and the command line both
// build their lines from these, so a user reads the same reason in either.

// The engine's reasons are phrases or sentences; in a report each ends as a sentence does.
std::string AsSentenceEnd(std::string text);

// The picture's file could not be read as a picture; `why` is the engine's reason.
std::string UnreadablePictureReason(const std::string& why);

// Why the canvas refuses the size chosen (CanvasRefusal::None gives the empty text).
std::string CanvasRefusalReason(CanvasRefusal refusal);

// The thumbnail `thumbnailName` could not be written into `folder` (as the user knows the folder).
std::string SaveFailureReason(const std::string& thumbnailName, const std::string& folder, const std::string& why);
