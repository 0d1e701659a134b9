/*
 * Converts sizes between whole twips and the units a user sees, and reads and writes the numbers
 * that go with them. Typed text passes through LeadingNumber to a double, which UnitToTwips turns
 * into a stored size, or into nothing when it does not fit; TwipsToUnit and NumberText lead the
 * other way. Pixels are computed in single precision and depend on the axis, while the other units
 * use fixed factors.
 */
#include "units.h"

#include "texts.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

float PixelTwips(SizeAxis axis, TwipsPerPixel twipsPerPixel) {
    return axis == SizeAxis::Width ? twipsPerPixel.x : twipsPerPixel.y;
}

// IEEE remainder is exact and ties to even whatever the floating-point rounding mode is set to.
double NearestWholeHalfToEven(double value) {
    // For 283.5 the nearest even whole is 284 and the remainder -0.5, so the subtraction gives
    // 284; for 282.5 the remainder is 0.5 and the result 282.
    return value - std::remainder(value, 1.0);
}

std::optional<int32_t> WholeTwips(double twips) {
    // NaN has to be caught here, since both range comparisons below would be false for it.
    if (!std::isfinite(twips)) {
        return std::nullopt;
    }
    const double whole = NearestWholeHalfToEven(twips);
    // The range is tested after rounding, in double precision, where both limits are exact:
    // 2147483647.4 still fits, 2147483647.5 rounds to 2147483648 and does not.
    if (whole < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        whole > static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::nullopt;
    }
    return static_cast<int32_t>(whole);
}

template <typename Number> std::string Magnitude(Number magnitude, int significantDigits) {
    char buffer[64];
    // to_chars ignores the locale, and 64 characters are ample for the 7 or 15 digits asked for,
    // with point and exponent.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::general, significantDigits);
    std::string text(buffer, result.ptr);
    for (char& c : text) {
        if (c == 'e') {
            c = 'E';
        }
    }
    return text;
}

template <typename Number> std::string SignedText(Number value, int significantDigits) {
    // -0 is not negative: it gets the blank, like every other zero.
    return (value < 0 ? "-" : " ") + Magnitude(std::fabs(value), significantDigits);
}

} // namespace

const std::array<MeasurementUnit, 5>& AllUnits() {
    static constexpr std::array<MeasurementUnit, 5> units{MeasurementUnit::Pixels, MeasurementUnit::Twips,
                                                          MeasurementUnit::Inches, MeasurementUnit::Centimeters,
                                                          MeasurementUnit::Millimeters};
    return units;
}

std::string_view DisplayName(MeasurementUnit unit) {
    switch (unit) {
    case MeasurementUnit::Pixels:
        return UI_TEXT("core", "Pixels");
    case MeasurementUnit::Twips:
        return UI_TEXT("core", "Twips");
    case MeasurementUnit::Inches:
        return UI_TEXT("core", "Inches");
    case MeasurementUnit::Centimeters:
        return UI_TEXT("core", "Centimeters");
    case MeasurementUnit::Millimeters:
        return UI_TEXT("core", "Millimeters");
    }
    return {};
}

std::optional<MeasurementUnit> UnitFromName(std::string_view name) {
    // Searching through DisplayName keeps both directions on the same names.
    for (MeasurementUnit unit : AllUnits()) {
        if (DisplayName(unit) == name) {
            return unit;
        }
    }
    return std::nullopt;
}

std::optional<int32_t> UnitToTwips(double value, MeasurementUnit unit, SizeAxis axis, TwipsPerPixel twipsPerPixel) {
    switch (unit) {
    case MeasurementUnit::Pixels: {
        // Narrowing a double beyond the single range is undefined; such a size has no twips anyway.
        if (!(std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max()))) {
            return std::nullopt;
        }
        // A single-precision product, not a double one: 0.3 px at 15 twips per pixel must give 4 twips, not 5.
        const float twips = static_cast<float>(value) * PixelTwips(axis, twipsPerPixel);
        // A product too large for single precision becomes infinite, and WholeTwips rejects it.
        return WholeTwips(twips);
    }
    case MeasurementUnit::Twips:
        return WholeTwips(value);
    case MeasurementUnit::Inches:
        return WholeTwips(value * 1440.0);
    case MeasurementUnit::Centimeters:
        // A centimetre is 566.93 twips, taken as 567; 2.54 cm thus gives 1440.18, which still
        // rounds to the 1440 of one inch.
        return WholeTwips(value * 567.0);
    case MeasurementUnit::Millimeters:
        // 56.7 twips to the millimetre, as 567 / 10. The order of the two steps changes no result: every hundredth of
        // a millimetre up to 20,000 mm gives the same whole twips either way, 5 mm = 283.5 twips among them.
        return WholeTwips(value * 567.0 / 10.0);
    }
    return std::nullopt;
}

UnitNumber TwipsToUnit(int32_t twips, MeasurementUnit unit, SizeAxis axis, TwipsPerPixel twipsPerPixel) {
    const double exact = twips;
    // The type returned decides how NumberText later writes the number: 200 twips at 15 per pixel
    // is a float and reads 13.33333, while inches and the metric units get up to 15 digits.
    switch (unit) {
    case MeasurementUnit::Pixels:
        return static_cast<float>(twips) / PixelTwips(axis, twipsPerPixel);
    case MeasurementUnit::Twips:
        return twips;
    case MeasurementUnit::Inches:
        return exact / 1440.0;
    case MeasurementUnit::Centimeters:
        return exact / 567.0;
    case MeasurementUnit::Millimeters:
        // Divided first, then multiplied, the reverse of UnitToTwips.
        return exact / 567.0 * 10.0;
    }
    return twips;
}

float DrawnLengthInUnit(float positionTwips, MeasurementUnit unit, SizeAxis axis, TwipsPerPixel twipsPerPixel) {
    // The distance counts the same on either side of the corner: positions 100 and 400 both give
    // 150.
    const double distance = std::fabs(static_cast<double>(positionTwips) - 250.0);
    switch (unit) {
    case MeasurementUnit::Pixels:
        // Only full pixels count: a distance of 140 twips at 15 per pixel is 9.33, shown as 9.
        return static_cast<float>(std::floor(distance / PixelTwips(axis, twipsPerPixel)));
    case MeasurementUnit::Twips:
        return static_cast<float>(std::floor(distance));
    case MeasurementUnit::Inches:
        return static_cast<float>(distance / 1440.0);
    case MeasurementUnit::Centimeters:
        return static_cast<float>(distance / 567.0);
    case MeasurementUnit::Millimeters:
        return static_cast<float>(distance / 567.0 * 10.0);
    }
    return 0.0f;
}

// Tests the characters, not the form: an empty text passes, and so does "1-2/3".
bool IsSizeText(std::string_view text) {
    for (char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 44 || code > 57) {
            return false;
        }
    }
    return true;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// The scan fixes where the number ends before from_chars sees it, so exponents and words such as
// "inf" are not read: "1E5" gives 1, "1,5" gives 1, "1.2.3" gives 1.2 and "-12.5 cm" gives -12.5.
double LeadingNumber(std::string_view text) {
    std::size_t end = 0;
    while (end < text.size() && text[end] == ' ') {
        ++end;
    }
    const std::size_t start = end;
    if (end < text.size() && text[end] == '-') {
        ++end;
    }
    bool seenPoint = false;
    bool seenDigit = false;
    bool nonZeroBeforePoint = false;
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if (c >= '0' && c <= '9') {
            seenDigit = true;
            // Remembered for the out-of-range case below, where from_chars reports the same error
            // for a number too large and one too small.
            nonZeroBeforePoint = nonZeroBeforePoint || (c != '0' && !seenPoint);
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!seenDigit) {
        return 0.0;
    }
    double value = 0.0;
    const auto result = std::from_chars(text.data() + start, text.data() + end, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Hundreds of digits: an infinite value, which no conversion to twips accepts, or a vanishing one.
        const bool negative = text[start] == '-';
        value = nonZeroBeforePoint ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -value : value;
    }
    return value;
}

std::string NumberText(int32_t value) {
    // The longest value, -2147483648, takes 11 characters.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::string digits(buffer, result.ptr);
    return value < 0 ? digits : " " + digits;
}

std::string NumberText(float value) {
    return SignedText(value, 7);
}

std::string NumberText(double value) {
    return SignedText(value, 15);
}

std::string NumberText(const UnitNumber& value) {
    // The type held by the variant selects the overload.
    return std::visit([](auto number) { return NumberText(number); }, value);
}

std::string PlainNumberText(float value) {
    std::string text = NumberText(value);
    if (!text.empty() && text.front() == ' ') {
        text.erase(0, 1);
    }
    return text;
}
