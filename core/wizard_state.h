#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The pictures the selection page lists, as a file list's pattern: the five kinds by their usual extensions (the
// list ignores the letter case).
inline constexpr const char kPicturePattern[] = "*.jpg;*.bmp;*.gif;*.ico;*.wmf";

// One selected picture: Folder always ends in a backslash, so Folder + FileName is the picture's path.
struct ImageEntry {
    std::string Folder;
    std::string FileName;
};

// The text put in front of a file name: a backslash is added unless the path is three characters long, as a drive
// root such as C:\ is. Only the length counts, in characters (UTF-8 code points), not bytes.
std::string FolderWithSeparator(std::string_view folder);

// The settings page's controls answer these at the moment of the call; nothing is cached.
struct ExportChoices {
    virtual ~ExportChoices() = default;
    virtual bool ScaleMode() const = 0;         // percentage mode?
    virtual std::string ScaleEntry() const = 0; // "10%".."80%", or "" while no entry is chosen
    virtual bool KeepProportions() const = 0;
    virtual std::string DestinationFolder() const = 0; // e.g. C:\Thumbs, or a drive root such as C:\ (no other path
                                                       // ends in a backslash)
    virtual std::string MeasurementName() const = 0;   // the unit the size boxes are in ("Pixels", "Cm"...)
};

struct WizardState {
    std::vector<ImageEntry> SelectedImages; // entry 1 is SelectedImages[0]
    int16_t SelectedCount = 0;
    int32_t TargetWidthTwips = 0; // may be 0 or negative: whatever the width box last converted
    int32_t TargetHeightTwips = 0;

    // 1-based, 1..SelectedCount; throws std::out_of_range outside.
    const ImageEntry& Entry(int i) const;
    // Rebuilding: BeginRebuild, then one AddImage per file in file-list order. Entries left from an earlier, longer
    // list are dropped by the next AddImage, so afterwards the list holds exactly the new files.
    void BeginRebuild();
    // The count is 16-bit, like the file list's: an image past the 32767th is ignored and changes nothing.
    void AddImage(ImageEntry e);
};

extern WizardState modGlobals;
