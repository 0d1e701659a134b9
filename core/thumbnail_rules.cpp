/*
 * Works out a thumbnail's size, names its file and formats the progress shown while pictures are
 * exported. CanvasSize drives the sizing: it refuses bad targets, asks ThumbnailSize for a plan in
 * fractional pixels, then rounds the sides in the plan's order and calls DerivedSide again with
 * the side as rounded. Sizes given in twips become pixels in ThumbnailSize, while percentages work
 * on the picture's own pixels. The functions keep no state of their own between calls.
 */
#include "thumbnail_rules.h"

#include "texts.h"

#include <cmath>

#include "utf8_text.h"
#include "wizard_state.h"

namespace {

SizePlan PercentageSize(const SizeInputs& inputs) {
    const std::string_view entry = inputs.scaleEntry;
    // Two characters are enough for entries such as "70%", which gives 70. An entry without a
    // digit gives 0, and WholePixels later raises both sides to one pixel.
    const double percent = LeadingNumber(TrimBlanks(entry.substr(0, CodePointOffset(entry, 2))));
    // The fraction is formed before the products: 70 % of 90 pixels is then 62, since 90 * 0.7 falls just below 63.
    const double fraction = percent / 100.0;
    // Each side is rounded down on its own, so the proportion can shift slightly: 333 x 250 at 50
    // % gives 166 x 125.
    const double width = std::floor(inputs.pictureWidth * fraction);
    const double height = std::floor(inputs.pictureHeight * fraction);
    return {SizeOrder::WidthThenHeight, static_cast<float>(width), static_cast<float>(height)};
}

} // namespace

std::optional<SizePlan> ThumbnailSize(const SizeInputs& inputs) {
    if (inputs.scaleMode) {
        return PercentageSize(inputs);
    }
    // The sides stay fractional here, 1000 twips at 15 per pixel being 66.67 pixels; rounding is
    // left to CanvasSize.
    const double w = inputs.targetWidthTwips / static_cast<double>(inputs.twipsPerPixel.x);
    const double h = inputs.targetHeightTwips / static_cast<double>(inputs.twipsPerPixel.y);
    if (!inputs.keepProportions) {
        return SizePlan{SizeOrder::WidthThenHeight, static_cast<float>(w), static_cast<float>(h)};
    }
    // With a height of 0 the division below has no usable result, and a side that is not finite
    // gives no proportion to compare.
    if (h == 0.0 || !std::isfinite(w) || !std::isfinite(h)) {
        return std::nullopt;
    }
    // The picture's proportion is narrowed to single precision before the comparison, so equal proportions go
    // either way: 640 x 480 into 320 x 240 takes the width, 1280 x 1024 into 640 x 512 the height.
    const float pictureProportion = static_cast<float>(static_cast<double>(inputs.pictureWidth) / inputs.pictureHeight);
    const double targetProportion = w / h;
    // The side that limits the picture is taken first, so the other one fits its target. 800 x 400
    // into 300 x 300 compares 2 with 1 and gives 300 x 150; 400 x 800 takes the height and gives
    // 150 x 300.
    if (static_cast<double>(pictureProportion) > targetProportion) {
        const auto width = static_cast<float>(w);
        return SizePlan{
            SizeOrder::WidthThenDerivedHeight, width,
            DerivedSide(inputs.pictureWidth, inputs.pictureHeight, SizeOrder::WidthThenDerivedHeight, width)};
    }
    const auto height = static_cast<float>(h);
    return SizePlan{SizeOrder::HeightThenDerivedWidth,
                    DerivedSide(inputs.pictureWidth, inputs.pictureHeight, SizeOrder::HeightThenDerivedWidth, height),
                    height};
}

// Rounding down can give 0 for a very thin picture: 1000 x 1 at a width of 100 gives 0.1, hence 0,
// which WholePixels turns into 1.
float DerivedSide(int32_t pictureWidth, int32_t pictureHeight, SizeOrder order, float firstSideAsTaken) {
    // The picture's own ratio in double precision, times the side as the canvas holds it: 100/194 * 97 gives 49.
    switch (order) {
    case SizeOrder::WidthThenDerivedHeight:
        return static_cast<float>(
            std::floor(static_cast<double>(pictureHeight) / pictureWidth * static_cast<double>(firstSideAsTaken)));
    case SizeOrder::HeightThenDerivedWidth:
        return static_cast<float>(
            std::floor(static_cast<double>(pictureWidth) / pictureHeight * static_cast<double>(firstSideAsTaken)));
    case SizeOrder::WidthThenHeight:
        break;
    }
    return 0.0f;
}

namespace {

// A side the user asked for as a positive length never vanishes: it is at least one pixel.
int32_t WholePixels(float side) {
    const double rounded = std::round(static_cast<double>(side));
    // Checked before the cast, because converting a double outside the 32-bit range is undefined.
    if (rounded >= 2147483647.0) {
        return 2147483647;
    }
    // A negative side would also come out as 1, so negative targets have to be refused before this
    // is called.
    return rounded < 1.0 ? 1 : static_cast<int32_t>(rounded);
}

} // namespace

CanvasPixels CanvasSize(const SizeInputs& inputs) {
    CanvasPixels canvas;
    if (!inputs.scaleMode) {
        // The order of the tests decides which reason is reported when several apply: with
        // proportions kept and both sides 0 it is NoProportionalHeight, not ZeroWidth.
        if (inputs.targetWidthTwips < 0) {
            canvas.refusal = CanvasRefusal::WidthBelowZero;
        } else if (inputs.targetHeightTwips < 0) {
            canvas.refusal = CanvasRefusal::HeightBelowZero;
        } else if (inputs.keepProportions && inputs.targetHeightTwips == 0) {
            canvas.refusal = CanvasRefusal::NoProportionalHeight;
        } else if (inputs.targetWidthTwips == 0) {
            canvas.refusal = CanvasRefusal::ZeroWidth;
        } else if (inputs.targetHeightTwips == 0) {
            canvas.refusal = CanvasRefusal::ZeroHeight;
        }
        if (!canvas.ok()) {
            return canvas;
        }
    }
    const std::optional<SizePlan> plan = ThumbnailSize(inputs);
    if (!plan) {
        // A zero target height was refused above, so what still ends here is a twips-per-pixel
        // value that yields no usable size, such as 0.
        canvas.refusal = CanvasRefusal::NoProportionalHeight;
        return canvas;
    }
    canvas.order = plan->order;
    switch (plan->order) {
    case SizeOrder::WidthThenHeight:
        canvas.width = WholePixels(plan->width);
        canvas.height = WholePixels(plan->height);
        break;
    case SizeOrder::WidthThenDerivedHeight:
        canvas.width = WholePixels(plan->width);
        // Computed anew from the rounded width, not taken from the plan. An 800 x 500 picture at
        // 190 twips wide, 15 per pixel, has a width of 12.67, rounded to 13; the height is then
        // 0.625 * 13 = 8.125, so 8, where the plan holds 7.
        canvas.height = WholePixels(
            DerivedSide(inputs.pictureWidth, inputs.pictureHeight, plan->order, static_cast<float>(canvas.width)));
        break;
    case SizeOrder::HeightThenDerivedWidth:
        canvas.height = WholePixels(plan->height);
        canvas.width = WholePixels(
            DerivedSide(inputs.pictureWidth, inputs.pictureHeight, plan->order, static_cast<float>(canvas.height)));
        break;
    }
    return canvas;
}

std::optional<std::string> ThumbnailFileName(std::string_view fileName) {
    const std::size_t length = CodePointCount(fileName);
    if (length < 4) {
        return "thumbnail_" + std::string(fileName);
    }
    // Counting code points keeps the cut from splitting a multi-byte character.
    return "thumbnail_" + std::string(fileName.substr(0, CodePointOffset(fileName, length - 4))) + ".bmp";
}

std::string ThumbnailPath(std::string_view destinationFolder, std::string_view fileName) {
    // Dereferenced without a test, which holds only as long as ThumbnailFileName returns a value
    // for every name.
    return FolderWithSeparator(destinationFolder) + *ThumbnailFileName(fileName);
}

std::string AnyThumbnailFileName(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    // A dot in first place does not start an extension, so ".profile" keeps its whole name;
    // "a.tar.gz" loses only ".gz".
    const std::string_view stem = dot != std::string_view::npos && dot > 0 ? fileName.substr(0, dot) : fileName;
    return "thumbnail_" + std::string(stem) + ".bmp";
}

bool IsThumbnailFileName(std::string_view fileName) {
    constexpr std::string_view prefix = "thumbnail_", suffix = ".bmp";
    // The length test comes first so that prefix and suffix cannot overlap and the subtraction
    // below cannot wrap around.
    return fileName.size() >= prefix.size() + suffix.size() && fileName.substr(0, prefix.size()) == prefix &&
           fileName.substr(fileName.size() - suffix.size()) == suffix;
}

std::string ProgressText(int i, int n) {
    // 100 * i is exact; only the quotient is formed in floating point, so 29 of 100 reads 29 %, not 28 %.
    const long long share = n == 0 ? 0 : static_cast<long long>(std::floor(100.0 * i / n));
    return texts::Fill(texts::Translate("core", "%1 of %2 (%3 %)"),
                       {std::to_string(i), std::to_string(n), std::to_string(share)});
}

float ProgressBarExtent(float innerWidth, int i, int n) {
    if (n == 0) {
        return 0.0f;
    }
    // i is not clamped: a value above n gives more than the inner width.
    return static_cast<float>(static_cast<double>(innerWidth) * i / n);
}
