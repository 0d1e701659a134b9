#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// Sizes are kept in whole twips (1/1440 inch); these are the units a user may type or draw them in.
enum class MeasurementUnit { Pixels, Twips, Inches, Centimeters, Millimeters }; // the unit list is filled in this order
enum class SizeAxis { Width, Height };

// The screen's twips per pixel. A width always goes with x and a height with y.
struct TwipsPerPixel {
    float x = 15.0f;
    float y = 15.0f;
};

const std::array<MeasurementUnit, 5>& AllUnits();
std::string_view DisplayName(MeasurementUnit unit);
// Exact and case-sensitive: this reads back the unit list's own text.
std::optional<MeasurementUnit> UnitFromName(std::string_view name);

// Nearest whole twip, halves to the even one (5 mm = 283.5 twips give 284). nullopt when the value is not finite or
// its twips do not fit in 32-bit signed, so a very long row of digits never becomes a wrong stored size.
std::optional<int32_t> UnitToTwips(double value, MeasurementUnit unit, SizeAxis axis, TwipsPerPixel twipsPerPixel);

// Whole for Twips, single precision for Pixels, double precision for the others.
using UnitNumber = std::variant<int32_t, float, double>;
UnitNumber TwipsToUnit(int32_t twips, MeasurementUnit unit, SizeAxis axis, TwipsPerPixel twipsPerPixel);

// Length from the drawn figure's fixed corner at 250 twips to a position on one axis.
float DrawnLengthInUnit(float positionTwips, MeasurementUnit unit, SizeAxis axis, TwipsPerPixel twipsPerPixel);

// Looks at bytes: every one must lie in 44..57 (",-./0123456789"); any byte of a non-ASCII character fails.
bool IsSizeText(std::string_view text);
// The text without the blanks (spaces only) at both of its ends.
std::string_view TrimBlanks(std::string_view text);
// The longest number at the start: blanks, an optional minus, digits with at most one full stop. 0 without a digit.
double LeadingNumber(std::string_view text);

// A blank or a minus sign, then the magnitude with a full stop whatever the locale: whole numbers in full, single
// precision to 7 and double precision to 15 significant digits, without trailing zeros and with "0." below one.
// Exponent form ("1E+07", "1E-05") once the rounded magnitude reaches 10^7 (single) or 10^15 (double), or falls
// below 1E-04; such a text fails IsSizeText.
std::string NumberText(int32_t value);
std::string NumberText(float value);
std::string NumberText(double value);
std::string NumberText(const UnitNumber& value);
// NumberText without the blank in front of values of zero or more.
std::string PlainNumberText(float value);
