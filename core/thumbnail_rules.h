#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "units.h"

// The order in which the canvas takes the two sides; in a derived order the second side is computed from the first
// as the canvas actually took it.
enum class SizeOrder { WidthThenHeight, WidthThenDerivedHeight, HeightThenDerivedWidth };

struct SizeInputs {
    int32_t pictureWidth, pictureHeight; // the picture's own size in pixels, at least 1
    bool scaleMode;                      // percentage of the picture rather than a size given by hand
    std::string scaleEntry;              // used in percentage mode only
    int32_t targetWidthTwips, targetHeightTwips;
    TwipsPerPixel twipsPerPixel;
    bool keepProportions; // used in manual mode only
};

// Pixels. For the derived orders the derived side is the value obtained when the canvas takes the first side
// exactly as given.
struct SizePlan {
    SizeOrder order;
    float width;
    float height;
};

// nullopt: no size, the canvas keeps the size it had (proportions kept with a target height of 0 twips).
std::optional<SizePlan> ThumbnailSize(const SizeInputs& inputs);

// The second side of a derived order once the canvas has taken the first one, as it actually took it (for instance
// rounded to whole pixels). WidthThenHeight derives nothing and gives 0.
float DerivedSide(int32_t pictureWidth, int32_t pictureHeight, SizeOrder order, float firstSideAsTaken);

// Why a picture gets no canvas. A size typed as 0 or below is refused; every other size is at least one pixel.
enum class CanvasRefusal {
    None,
    NoProportionalHeight, // proportions kept with a target height of 0 twips
    WidthBelowZero,
    HeightBelowZero,
    ZeroWidth,
    ZeroHeight,
};

// The canvas in whole pixels, the way it takes a plan: each side rounded to the nearest pixel (halves away from
// zero), a derived side computed from the first side as rounded, and a side that a positive size made smaller than
// one pixel raised to one pixel, so that even a 1 x 1 picture at 10 % gets a thumbnail.
struct CanvasPixels {
    int32_t width = 0;
    int32_t height = 0;
    SizeOrder order = SizeOrder::WidthThenHeight; // the order in which the canvas takes the two sides
    CanvasRefusal refusal = CanvasRefusal::None;
    bool ok() const { return refusal == CanvasRefusal::None; }
};
CanvasPixels CanvasSize(const SizeInputs& inputs);

// "thumbnail_" + the name less its last four characters (the dot and extension) + ".bmp". A name shorter than four
// characters gives "thumbnail_" + the whole name and no extension: every other result ends in ".bmp", so such a
// thumbnail can never replace another picture's. Always engaged.
std::optional<std::string> ThumbnailFileName(std::string_view fileName);

std::string ThumbnailPath(std::string_view destinationFolder, std::string_view fileName);

// The command line's rule for any name it is given or finds: "thumbnail_" + the name less its extension (from the
// last dot, when one follows the first character) + ".bmp", so "IMG_1.jpeg" gives "thumbnail_IMG_1.bmp" and
// "README" "thumbnail_README.bmp". On every name the wizard lists (a dot and a three-letter extension, no leading
// dot) it gives the wizard's name. The name is bytes: a dot is the same byte in UTF-8 and in any other encoding.
std::string AnyThumbnailFileName(std::string_view fileName);

// Whether a file's name is one these rules give: "thumbnail_", something, ".bmp".
bool IsThumbnailFileName(std::string_view fileName);

// "1 of 3 (33 %)". n is at least 1; with n = 0 the share reads 0.
std::string ProgressText(int i, int n);

// How far the bar is filled while entry i of n is worked on: the full inner width for i = n. 0 when n is 0.
float ProgressBarExtent(float innerWidth, int i, int n);
