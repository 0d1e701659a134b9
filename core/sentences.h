// The failure sentences that carry words of their own at %1, %2, ...: a name, a number, the system's words, or a
// phrase of the program's (a kind of picture, what is wrong with a file). Each is written in English where the
// failure is found, filled there (in the decoding helper, which knows no language), and found again by its pattern
// where the reason is composed, which gives it in the user's language with the same words in it
// (export_reasons.cpp, kPatterns). A sentence or a phrase with no words of its own is marked UI_TEXT("failures",
// ...) where it is written and is looked up as it stands.
//
// A new sentence with words of its own goes here and into kPatterns; the catalogue tests fail for one that is
// translated but not found by its pattern.
#pragma once

#include "texts.h"

namespace sentences {

// Reading a picture.
inline constexpr const char* kFileNotFound = UI_TEXT("failures", "the file %1 cannot be found.");
inline constexpr const char* kNoPictureNamed = UI_TEXT("failures", "the program holds no picture named %1.");
inline constexpr const char* kUnsupported = UI_TEXT("failures", "%1 cannot be read by this program.");
inline constexpr const char* kPictureTooLarge =
    UI_TEXT("failures", "the picture is too large to load (it is %1 x %2 pixels, and this program loads pictures of up "
                        "to %3 million pixels and %4 pixels a side).");
inline constexpr const char* kJpegTooLarge =
    UI_TEXT("failures", "the picture is too large to load (it is %1 x %2 pixels, and this program loads JPEG pictures "
                        "of up to %3 million pixels and %4 pixels a side).");
inline constexpr const char* kProgressiveJpegTooLarge =
    UI_TEXT("failures", "the picture is too large to load (it is %1 x %2 pixels, and this program loads progressive "
                        "JPEG (with its colour sampling) pictures of up to %3 million pixels and %4 pixels a side).");
inline constexpr const char* kFileTooLarge = UI_TEXT("failures", "the file is too large to load (it holds %1 MB).");
inline constexpr const char* kFileUnreadable = UI_TEXT("failures", "the file cannot be read (%1).");
inline constexpr const char* kNotStretched = UI_TEXT("failures", "the picture cannot be stretched (%1).");
inline constexpr const char* kNotStretchedTo =
    UI_TEXT("failures", "the picture could not be stretched to %1 x %2 pixels.");
inline constexpr const char* kThumbnailTooLarge =
    UI_TEXT("failures", "the thumbnail is too large to make (it would be %1 x %2 pixels).");
inline constexpr const char* kCanvasTooLarge =
    UI_TEXT("failures", "the thumbnail is too large to make (it would be %1 x %2 pixels, and this program makes "
                        "thumbnails of up to %3 million pixels and %4 pixels a side).");

// The decoding helpers and what the program makes to talk to them.
inline constexpr const char* kHelperNotStarted =
    UI_TEXT("failures", "the pictures cannot be read, because the decoding program %1 cannot be started (%2).");
inline constexpr const char* kTooManyFilesFor =
    UI_TEXT("failures", "the pictures cannot be read, because this program has too many open files for %1.");
inline constexpr const char* kNoMemoryFor = UI_TEXT("failures", "there is not enough memory for %1.");
inline constexpr const char* kCannotBeMade =
    UI_TEXT("failures", "the pictures cannot be read, because %1 cannot be made (%2).");

// Writing a thumbnail.
inline constexpr const char* kFolderOfNotFound = UI_TEXT("failures", "the folder of %1 cannot be found.");
inline constexpr const char* kFileWouldGrowTooLarge =
    UI_TEXT("failures", "the file %1 would be larger than the system lets a file grow.");
inline constexpr const char* kFolderMissing = UI_TEXT("failures", "the folder %1 does not exist.");
inline constexpr const char* kNotAFolder = UI_TEXT("failures", "the path %1 is not a folder.");
inline constexpr const char* kIsAFolder = UI_TEXT("failures", "the path %1 is a folder.");
inline constexpr const char* kNotWritable = UI_TEXT("failures", "the folder %1 cannot be written to.");
inline constexpr const char* kNameRefused = UI_TEXT("failures", "the file system refuses the name %1.");
inline constexpr const char* kNotSaved = UI_TEXT("failures", "the thumbnail cannot be saved (%1).");
inline constexpr const char* kReadOnly = UI_TEXT("failures", "the file %1 is read-only.");

// What is wrong with a damaged file, the detail of "the file is damaged (%1)." (failure.h).
inline constexpr const char* kBmpHeaderOfSize = UI_TEXT("failures", "its BMP header has an unknown size of %1 bytes");
inline constexpr const char* kHeaderGivesSize = UI_TEXT("failures", "its header gives a size of %1 x %2 pixels");
inline constexpr const char* kHeaderGivesBits = UI_TEXT("failures", "its header gives %1 bits per pixel");
inline constexpr const char* kIconImageOfSizeAndBits =
    UI_TEXT("failures", "an image of the icon has a size of %1 x %2 pixels at %3 bits");
inline constexpr const char* kIconImageOfSize =
    UI_TEXT("failures", "an image of the icon has a size of %1 x %2 pixels");
inline constexpr const char* kSizeNotAsDeclared =
    UI_TEXT("failures", "its picture is %1 x %2 pixels where its header declares %3 x %4");
inline constexpr const char* kMetafileBelowOnePixel =
    UI_TEXT("failures", "its header gives a size of less than one pixel, %1 x %2 units at %3 units per inch");
inline constexpr const char* kRecordNotPlayed = UI_TEXT("failures", "its %1 cannot be played");
inline constexpr const char* kRecordOfKind = UI_TEXT("failures", "record %1 of kind %2");
inline constexpr const char* kRecordOfImpossibleSize = UI_TEXT("failures", "record %1 has an impossible size");

} // namespace sentences
