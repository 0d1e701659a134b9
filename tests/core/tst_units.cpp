/*
 * Checks the conversion of picture sizes between twips and five display units, the text a size is
 * shown as, and the reading of typed text back into a number. Most tests take their rows from a
 * table and call one function, or a short chain of them, for each row. The last test joins the
 * pieces: twips become a unit number, then text, then a number again, and must end as the same
 * twips. The screen's scale is passed in with each call; the locale test alone changes
 * process-wide state, and a guard object undoes that.
 */
#include <QTest>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <optional>
#include <stdexcept>

#include "exact_compare.h"
#include "units.h"

namespace {

// With 1440 twips to the inch this scale means 96 pixels to the inch. Both axes agree, so a row
// using it cannot tell whether width and height were swapped.
constexpr TwipsPerPixel kSquare{15.0f, 15.0f};
// Unequal on purpose: a width that picks up the vertical value, or a height the horizontal one, shows at once.
constexpr TwipsPerPixel kUneven{15.0f, 12.0f};

const char* axisName(SizeAxis axis) {
    return axis == SizeAxis::Width ? "width" : "height";
}

// Copies exactly size() bytes, so the name need not end in a NUL; QByteArray adds its own, which
// is why callers can hand constData() to a %s format.
QByteArray unitName(MeasurementUnit unit) {
    return QByteArray(DisplayName(unit).data(), static_cast<qsizetype>(DisplayName(unit).size()));
}

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// A decimal point and grouping that a locale-following formatter would pick up.
struct CommaDecimalPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The string holds the byte value 3, not the digit: groups of three. A stream that follows
    // this facet writes 1234567 as 1.234.567 and 1.5 as 1,5.
    std::string do_grouping() const override { return "\3"; }
};

// std::locale::global also sets the C library's locale when the locale has a name; both are put back.
struct GlobalLocaleRestorer {
    // A default-constructed std::locale is a copy of the current global one, so the guard has to
    // be created before the locale is changed.
    std::locale saved;
    ~GlobalLocaleRestorer() {
        std::locale::global(saved);
        // An unnamed saved locale is not guaranteed to change the C library's setting, so that one
        // is set explicitly, and last.
        std::setlocale(LC_ALL, "C");
    }
};

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in order of declaration. A
// slot ending in _data is not a test: it fills the table for the slot of the same name, which then
// runs once per row. Because the class stands in a .cpp file, its generated code has to be
// included at the end.
class TestUnits : public QObject {
    Q_OBJECT

private slots:
    void unitNames();
    void unitFromUnknownName_data();
    void unitFromUnknownName();

    void unitToTwips_data();
    void unitToTwips();
    void veryLongNumbersHaveNoTwips_data();
    void veryLongNumbersHaveNoTwips();

    void twipsToUnit_data();
    void twipsToUnit();

    void drawnLengthInUnit_data();
    void drawnLengthInUnit();

    void isSizeText_data();
    void isSizeText();
    void trimBlanks_data();
    void trimBlanks();

    void leadingNumber_data();
    void leadingNumber();

    void numberText_data();
    void numberText();
    void plainNumberText_data();
    void plainNumberText();
    void numberTextIgnoresGlobalLocale_data();
    void numberTextIgnoresGlobalLocale();

    void shownSizeReadsBackToSameTwips_data();
    void shownSizeReadsBackToSameTwips();
};

void TestUnits::unitNames() {
    const std::array<MeasurementUnit, 5> fillOrder{MeasurementUnit::Pixels, MeasurementUnit::Twips,
                                                   MeasurementUnit::Inches, MeasurementUnit::Centimeters,
                                                   MeasurementUnit::Millimeters};
    const char* names[] = {"Pixels", "Twips", "Inches", "Centimeters", "Millimeters"};
    // Compared as a whole, so a changed order in AllUnits fails here even if every name still
    // matches its unit.
    QVERIFY(AllUnits() == fillOrder);
    for (std::size_t i = 0; i < fillOrder.size(); ++i) {
        QCOMPARE(unitName(fillOrder[i]), QByteArray(names[i]));
        // UnitFromName returns an optional, and an empty one never equals a unit, so an
        // unrecognised name fails here without being dereferenced.
        QVERIFY(UnitFromName(names[i]) == fillOrder[i]);
    }
}

// Names are matched exactly: case, blanks and spelling all count, and an empty name gives no unit
// instead of a default.
void TestUnits::unitFromUnknownName_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("nothing chosen yet") << QByteArray("");
    QTest::newRow("lower case") << QByteArray("pixels");
    QTest::newRow("upper case") << QByteArray("INCHES");
    QTest::newRow("trailing blank") << QByteArray("Twips ");
    QTest::newRow("British spelling") << QByteArray("Centimetres");
    QTest::newRow("singular") << QByteArray("Millimeter");
}

void TestUnits::unitFromUnknownName() {
    QFETCH(QByteArray, name);
    QVERIFY(!UnitFromName(name.toStdString()).has_value());
}

void TestUnits::unitToTwips_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<MeasurementUnit>("unit");
    QTest::addColumn<SizeAxis>("axis");
    QTest::addColumn<TwipsPerPixel>("twipsPerPixel");
    // An empty optional means that the value has no 32-bit twips, which keeps a refused value
    // apart from a real 0.
    QTest::addColumn<std::optional<int32_t>>("expected");

    using U = MeasurementUnit;
    const auto W = SizeAxis::Width;
    const auto H = SizeAxis::Height;
    // A table row accepts only the exact column types. The parameters convert the literals first,
    // so 1 becomes a double and both 1440 and std::nullopt become the optional.
    const auto add = [](const char* name, double value, U unit, SizeAxis axis, TwipsPerPixel tpp,
                        std::optional<int32_t> expected) {
        QTest::newRow(name) << value << unit << axis << tpp << expected;
    };

    add("1 inch", 1, U::Inches, W, kSquare, 1440);
    add("1.5 inches", 1.5, U::Inches, W, kSquare, 2160);
    add("-2 inches", -2, U::Inches, W, kSquare, -2880);
    add("1 centimetre", 1, U::Centimeters, W, kSquare, 567);
    // A millimetre is a tenth of the 567 twips of a centimetre, so whole millimetres rarely give
    // whole twips and these rows exercise the rounding.
    add("1 millimetre (56.7)", 1, U::Millimeters, W, kSquare, 57);
    add("2 millimetres (113.4)", 2, U::Millimeters, W, kSquare, 113);
    // Ties go to the even neighbour: 5 * 56.7 is 283.5 and becomes 284, while 15 * 56.7 is 850.5
    // and becomes 850. Rounding halves away from zero would give 851 for the second.
    add("5 millimetres (283.5 up to even)", 5, U::Millimeters, W, kSquare, 284);
    add("15 millimetres (850.5 down to even)", 15, U::Millimeters, H, kSquare, 850);
    add("2.5 twips down to even", 2.5, U::Twips, W, kSquare, 2);
    add("3.5 twips up to even", 3.5, U::Twips, W, kSquare, 4);
    add("0.5 twips down to even", 0.5, U::Twips, W, kSquare, 0);
    add("-2.5 twips to even", -2.5, U::Twips, W, kSquare, -2);
    // Tells rounding to even from adding a half and flooring, which would turn -3.5 into -3.
    add("-3.5 twips to even", -3.5, U::Twips, W, kSquare, -4);
    // The even rule holds only for an exact half; on either side of it the nearest whole number
    // wins.
    add("2.4999 twips", 2.4999, U::Twips, W, kSquare, 2);
    add("2.5001 twips", 2.5001, U::Twips, W, kSquare, 3);
    add("10 pixels", 10, U::Pixels, W, kSquare, 150);
    add("12 pixels", 12, U::Pixels, H, kSquare, 180);
    // 6.666667 is the text shown for 100 twips at this scale. The product is about 100.000005, so
    // rounding recovers the 100 that the shortened text had lost.
    add("6.666667 pixels back to 100", 6.666667, U::Pixels, W, kSquare, 100);
    // The product is single precision: 0.3f * 15 is exactly 4.5 there (to even: 4), 4.50000018 in double (5).
    add("0.3 pixels single product", 0.3, U::Pixels, W, kSquare, 4);
    // 0.9f lies just below 0.9, and times 15 it is about 13.4999996. Single precision rounds that
    // product to 13.5, which goes to even 14; keeping the product in double would give 13. In the
    // next row 1.1f errs upwards: about 16.5000004 becomes 16.5 and then 16, not 17.
    add("0.9 pixels single product", 0.9, U::Pixels, W, kSquare, 14);
    add("1.1 pixels single product", 1.1, U::Pixels, H, kSquare, 16);
    // Narrowed first: 0.6333333 * 15 is 9.4999995 in double (9) but exactly 9.5 in single (to even: 10).
    add("0.6333333 pixels narrowed", 0.6333333, U::Pixels, W, kSquare, 10);
    // The opposite direction: 0.9666667 * 15 is 14.5000005 in double and would give 15, but
    // narrowed first it comes to exactly 14.5 in single precision, and so to even 14.
    add("0.9666667 pixels narrowed", 0.9666667, U::Pixels, H, kSquare, 14);

    add("10 pixels wide, uneven screen", 10, U::Pixels, W, kUneven, 150);
    add("10 pixels high, uneven screen", 10, U::Pixels, H, kUneven, 120);
    // Only pixels depend on the screen. An inch stays 1440 twips on the uneven scale, and 2.5
    // millimetres are 141.75, rounded to 142.
    add("1 inch high, uneven screen", 1, U::Inches, H, kUneven, 1440);
    add("2.5 mm high, uneven screen", 2.5, U::Millimeters, H, kUneven, 142);

    // Zero is a valid size in every unit and on both axes: it must come back as a held 0, not as
    // an empty result.
    for (MeasurementUnit unit : AllUnits()) {
        for (SizeAxis axis : {W, H}) {
            QTest::addRow("0 %s %s", unitName(unit).constData(), axisName(axis))
                << 0.0 << unit << axis << kUneven << std::optional<int32_t>(0);
        }
    }

    add("largest twips", 2147483647, U::Twips, W, kSquare, 2147483647);
    add("one past the largest twips", 2147483648.0, U::Twips, W, kSquare, std::nullopt);
    add("smallest twips", -2147483648.0, U::Twips, W, kSquare, std::numeric_limits<int32_t>::min());
    add("one below the smallest twips", -2147483649.0, U::Twips, W, kSquare, std::nullopt);
    // The range is judged after rounding. 2147483647.4 rounds down to the largest value and fits;
    // 2147483647.5 is a tie whose even neighbour, 2147483648, does not. At the lower end
    // -2147483648.5 goes to the even -2147483648 and still fits, so a check on the unrounded value
    // would refuse it.
    add("2147483647.4 twips rounds inside", 2147483647.4, U::Twips, W, kSquare, 2147483647);
    add("2147483647.5 twips rounds outside", 2147483647.5, U::Twips, W, kSquare, std::nullopt);
    add("-2147483648.5 twips rounds to even inside", -2147483648.5, U::Twips, W, kSquare,
        std::numeric_limits<int32_t>::min());
    // 1491308 * 1440 is 2147483520, only 127 below the limit, so one inch more overflows.
    add("1491308 inches fit", 1491308, U::Inches, W, kSquare, 2147483520);
    add("1491309 inches do not", 1491309, U::Inches, W, kSquare, std::nullopt);
    add("-1491309 inches do not", -1491309, U::Inches, W, kSquare, std::nullopt);
    add("200 million pixels", 2e8, U::Pixels, W, kSquare, std::nullopt);
    // The largest single-precision number is about 3.4e38, so 1e300 is already out of range when
    // it is narrowed, before the multiplication. The result must be empty, as for infinity.
    add("pixels beyond single precision", 1e300, U::Pixels, H, kSquare, std::nullopt);
    add("infinite twips", std::numeric_limits<double>::infinity(), U::Twips, W, kSquare, std::nullopt);
    add("minus infinite centimetres", -std::numeric_limits<double>::infinity(), U::Centimeters, W, kSquare,
        std::nullopt);
    // NaN compares false with both limits, so a check written as "below the minimum or above the
    // maximum" would let it through. The inches row covers the same case where the value is not
    // narrowed to single.
    add("not a number of pixels", std::numeric_limits<double>::quiet_NaN(), U::Pixels, W, kSquare, std::nullopt);
    add("not a number of inches", std::numeric_limits<double>::quiet_NaN(), U::Inches, W, kSquare, std::nullopt);
}

void TestUnits::unitToTwips() {
    QFETCH(double, value);
    QFETCH(MeasurementUnit, unit);
    QFETCH(SizeAxis, axis);
    QFETCH(TwipsPerPixel, twipsPerPixel);
    QFETCH(std::optional<int32_t>, expected);

    const std::optional<int32_t> twips = UnitToTwips(value, unit, axis, twipsPerPixel);
    // Comes before the values: a failed QCOMPARE leaves the function, so an empty result is never
    // dereferenced below.
    QCOMPARE(twips.has_value(), expected.has_value());
    if (expected) {
        QCOMPARE(*twips, *expected);
    }
}

void TestUnits::veryLongNumbersHaveNoTwips_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<MeasurementUnit>("unit");
    const QByteArray digits30 = "123456789012345678901234567890";
    // Thirty digits are about 1.2e29, finite in both double and single precision and merely too
    // large for twips. Four hundred nines exceed even the largest double, about 1.8e308, so the
    // two lengths test different limits.
    const QByteArray digits400 = QByteArray(400, '9');
    for (MeasurementUnit unit : AllUnits()) {
        QTest::addRow("30 digits, %s", unitName(unit).constData()) << digits30 << unit;
        QTest::addRow("-30 digits, %s", unitName(unit).constData()) << "-" + digits30 << unit;
        QTest::addRow("400 digits, %s", unitName(unit).constData()) << digits400 << unit;
        QTest::addRow("-400 digits with a point, %s", unitName(unit).constData()) << "-" + digits400 + ".5" << unit;
    }
}

// What a size box does with a very long row of digits: no twips, so no wrong size is stored.
void TestUnits::veryLongNumbersHaveNoTwips() {
    QFETCH(QByteArray, text);
    QFETCH(MeasurementUnit, unit);
    // The text passes the character check, so that check does not stop it; the conversion has to
    // refuse the number.
    QVERIFY(IsSizeText(text.toStdString()));
    for (SizeAxis axis : {SizeAxis::Width, SizeAxis::Height}) {
        QVERIFY(!UnitToTwips(LeadingNumber(text.toStdString()), unit, axis, kSquare).has_value());
    }
}

// The unit decides which type the result holds: float for pixels, int32_t for twips and double for
// inches, centimetres and millimetres. In the text a blank stands where a negative number has its
// minus.
void TestUnits::twipsToUnit_data() {
    QTest::addColumn<int32_t>("twips");
    QTest::addColumn<MeasurementUnit>("unit");
    QTest::addColumn<SizeAxis>("axis");
    QTest::addColumn<TwipsPerPixel>("twipsPerPixel");
    QTest::addColumn<UnitNumber>("expected");
    QTest::addColumn<QString>("expectedText");

    using U = MeasurementUnit;
    const auto W = SizeAxis::Width;
    const auto H = SizeAxis::Height;
    // The literal's type selects the alternative inside UnitNumber. Writing 12.0 instead of 12.0f
    // for pixels would store a double and fail the index comparison.
    const auto add = [](const char* name, int32_t twips, U unit, SizeAxis axis, TwipsPerPixel tpp, UnitNumber expected,
                        const char* text) {
        QTest::newRow(name) << twips << unit << axis << tpp << expected << QString(text);
    };

    add("100 twips in pixels", 100, U::Pixels, W, kSquare, 100.0f / 15.0f, " 6.666667");
    add("180 twips in pixels", 180, U::Pixels, H, kSquare, 12.0f, " 12");
    add("180 twips in twips", 180, U::Twips, W, kSquare, int32_t{180}, " 180");
    add("180 twips in inches", 180, U::Inches, W, kSquare, 0.125, " 0.125");
    add("1440 twips in inches", 1440, U::Inches, W, kSquare, 1.0, " 1");
    // Doubles are shown with up to 15 significant digits, against seven for the single-precision
    // pixels above.
    add("1440 twips in centimetres", 1440, U::Centimeters, W, kSquare, 1440 / 567.0, " 2.53968253968254");
    add("1440 twips in millimetres", 1440, U::Millimeters, H, kSquare, 1440 / 567.0 * 10.0, " 25.3968253968254");
    // Divided by 567 first: multiplying by 10 first would give 1.0052910052910053.
    add("57 twips in millimetres, division first", 57, U::Millimeters, W, kSquare, 1.0052910052910051,
        " 1.00529100529101");
    add("-2880 twips in inches", -2880, U::Inches, W, kSquare, -2.0, "-2");
    add("-100 twips in pixels", -100, U::Pixels, W, kSquare, -100.0f / 15.0f, "-6.666667");
    // Twips stay whole numbers throughout; a float would turn this one into 2147483648.
    add("largest twips in twips", 2147483647, U::Twips, W, kSquare, int32_t{2147483647}, " 2147483647");

    add("120 twips wide in pixels, uneven screen", 120, U::Pixels, W, kUneven, 8.0f, " 8");
    add("120 twips high in pixels, uneven screen", 120, U::Pixels, H, kUneven, 10.0f, " 10");
    add("100 twips high in pixels, uneven screen", 100, U::Pixels, H, kUneven, 100.0f / 12.0f, " 8.333333");
    add("1440 twips high in inches, uneven screen", 1440, U::Inches, H, kUneven, 1.0, " 1");

    add("0 in pixels", 0, U::Pixels, W, kSquare, 0.0f, " 0");
    add("0 in twips", 0, U::Twips, W, kSquare, int32_t{0}, " 0");
    add("0 in inches", 0, U::Inches, H, kSquare, 0.0, " 0");
    add("0 in centimetres", 0, U::Centimeters, W, kSquare, 0.0, " 0");
    add("0 in millimetres", 0, U::Millimeters, H, kSquare, 0.0, " 0");
}

void TestUnits::twipsToUnit() {
    QFETCH(int32_t, twips);
    QFETCH(MeasurementUnit, unit);
    QFETCH(SizeAxis, axis);
    QFETCH(TwipsPerPixel, twipsPerPixel);
    QFETCH(UnitNumber, expected);
    QFETCH(QString, expectedText);

    const UnitNumber shown = TwipsToUnit(twips, unit, axis, twipsPerPixel);
    // Must precede std::get, which throws when the variant holds another type; a mismatch is thus
    // reported as a plain failure.
    QCOMPARE(shown.index(), expected.index());
    if (const auto* single = std::get_if<float>(&expected)) {
        // QCOMPARE treats nearly equal floating-point numbers as equal. It would accept
        // 1.0052910052910053 in the row that requires the division to come first, where the two
        // orders differ only in the last digit.
        QCOMPARE_EXACT(std::get<float>(shown), *single);
    } else if (const auto* dbl = std::get_if<double>(&expected)) {
        QCOMPARE_EXACT(std::get<double>(shown), *dbl);
    } else {
        QCOMPARE(std::get<int32_t>(shown), std::get<int32_t>(expected));
    }
    // Formats the converted value rather than the expected one, so the row covers conversion and
    // text together.
    QCOMPARE(qs(NumberText(shown)), expectedText);
}

void TestUnits::drawnLengthInUnit_data() {
    QTest::addColumn<float>("position");
    QTest::addColumn<MeasurementUnit>("unit");
    QTest::addColumn<SizeAxis>("axis");
    QTest::addColumn<TwipsPerPixel>("twipsPerPixel");
    QTest::addColumn<QString>("expected");

    using U = MeasurementUnit;
    const auto W = SizeAxis::Width;
    const auto H = SizeAxis::Height;
    // The distance from the corner at 250 twips is absolute, so 0 and 500 give the same length.
    for (float position : {500.0f, 0.0f}) {
        const auto add = [position](const char* what, U unit, SizeAxis axis, TwipsPerPixel tpp, const char* expected) {
            // The position is part of the row name, which keeps the rows of the two passes apart
            // in the test output.
            QTest::addRow("%g: %s", double(position), what) << position << unit << axis << tpp << QString(expected);
        };
        add("twips", U::Twips, W, kSquare, "250");
        add("pixels wide (16.67 rounded down)", U::Pixels, W, kSquare, "16");
        add("pixels high (16.67 rounded down)", U::Pixels, H, kSquare, "16");
        // Only twips and pixels are cut to whole numbers. The other units keep their fraction to
        // seven significant digits: 250 / 1440 is 0.1736111 and 250 / 567 is 0.4409171.
        add("inches", U::Inches, W, kSquare, "0.1736111");
        add("centimetres", U::Centimeters, H, kSquare, "0.4409171");
        add("millimetres", U::Millimeters, W, kSquare, "4.409171");
        add("pixels wide, uneven screen", U::Pixels, W, kUneven, "16");
        add("pixels high, uneven screen (20.83)", U::Pixels, H, kUneven, "20");
        add("twips high, uneven screen", U::Twips, H, kUneven, "250");
    }
    QTest::newRow("at the corner") << 250.0f << U::Inches << W << kSquare << QString("0");
    QTest::newRow("half a twip is rounded down") << 250.5f << U::Twips << W << kSquare << QString("0");
    // The absolute value is taken before rounding down: 1.25 lies 248.75 from the corner and gives
    // 248, whereas flooring the signed -248.75 first would give 249. In the next row 29 twips are
    // 1.93 pixels and give 1.
    QTest::newRow("twips rounded down, not to nearest") << 1.25f << U::Twips << H << kSquare << QString("248");
    QTest::newRow("pixels rounded down, not to nearest") << 279.0f << U::Pixels << W << kSquare << QString("1");
    QTest::newRow("one inch beyond the corner") << 1690.0f << U::Inches << W << kSquare << QString("1");
    QTest::newRow("left of the window") << -190.0f << U::Twips << W << kSquare << QString("440");
}

void TestUnits::drawnLengthInUnit() {
    QFETCH(float, position);
    QFETCH(MeasurementUnit, unit);
    QFETCH(SizeAxis, axis);
    QFETCH(TwipsPerPixel, twipsPerPixel);
    QFETCH(QString, expected);
    QCOMPARE(qs(PlainNumberText(DrawnLengthInUnit(position, unit, axis, twipsPerPixel))), expected);
}

// Accepted are the characters with codes 44 to 57: comma, minus, full stop, slash and the digits.
// The check looks at single characters, not at whether they form a number, so "1/2" passes, and so
// does an empty text.
void TestUnits::isSizeText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("empty") << QByteArray("") << true;
    QTest::newRow("digits") << QByteArray("0123456789") << true;
    QTest::newRow("with full stop") << QByteArray("12.5") << true;
    QTest::newRow("with comma") << QByteArray("1,5") << true;
    QTest::newRow("with slash") << QByteArray("1/2") << true;
    QTest::newRow("with minus") << QByteArray("-3") << true;
    QTest::newRow("all of 44..57") << QByteArray(",-./0123456789") << true;
    QTest::newRow("blank inside") << QByteArray("1 2") << false;
    QTest::newRow("blank in front") << QByteArray(" 12") << false;
    QTest::newRow("plus sign (43)") << QByteArray("+1") << false;
    QTest::newRow("colon (58)") << QByteArray("1:2") << false;
    QTest::newRow("letter") << QByteArray("12a") << false;
    // NumberText itself writes 1E+07 for a large number, so not every shown text is accepted again
    // as a size.
    QTest::newRow("exponent") << QByteArray("1E+07") << false;
    QTest::newRow("lower-case exponent") << QByteArray("1e5") << false;
    QTest::newRow("letter only at the end") << QByteArray("123456789x") << false;
    // The UTF-8 bytes of an accented letter are above 127, or negative where char is signed; read
    // either way they are outside 44 to 57.
    QTest::newRow("accented letter") << QByteArray("1\xc3\xa9") << false;
    QTest::newRow("full-width digit") << QByteArray("\xef\xbc\x91") << false;
    // The literal is split because "\02" would be read as one octal escape. The length 3 is passed
    // because a constructor without it would stop at the NUL.
    QTest::newRow("NUL byte") << QByteArray("1\0"
                                            "2",
                                            3)
                              << false;
}

void TestUnits::isSizeText() {
    QFETCH(QByteArray, text);
    QFETCH(bool, expected);
    // Built from pointer and length so that the NUL in the last row, and what follows it, reach
    // the check.
    QCOMPARE(IsSizeText(std::string_view(text.constData(), static_cast<std::size_t>(text.size()))), expected);
}

// Blanks go from the two ends only, and only the ordinary space counts as one; a text of nothing
// but blanks becomes empty.
void TestUnits::trimBlanks_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("both ends") << QByteArray("  12 ") << QByteArray("12");
    QTest::newRow("blanks inside stay") << QByteArray(" 1 2 ") << QByteArray("1 2");
    QTest::newRow("only blanks") << QByteArray("   ") << QByteArray("");
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
    QTest::newRow("a tab is no blank") << QByteArray("\t12 ") << QByteArray("\t12");
    QTest::newRow("a no-break space is no blank") << QByteArray("\xc2\xa012") << QByteArray("\xc2\xa012");
}

void TestUnits::trimBlanks() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    // The view owns no characters, so text has to stay alive until the comparison is done.
    const std::string_view trimmed = TrimBlanks(std::string_view(text.constData(), std::size_t(text.size())));
    QCOMPARE(QByteArray(trimmed.data(), qsizetype(trimmed.size())), expected);
}

// Blanks in front are skipped, then the longest beginning that forms a number is read and the rest
// is ignored: "1.2.3" gives 1.2 and "70%" gives 70. A comma ends the number, so "1,5" is 1.
void TestUnits::leadingNumber_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("12") << QByteArray("12") << 12.0;
    QTest::newRow("1.5") << QByteArray("1.5") << 1.5;
    QTest::newRow(".5") << QByteArray(".5") << 0.5;
    QTest::newRow("5.") << QByteArray("5.") << 5.0;
    QTest::newRow("-3") << QByteArray("-3") << -3.0;
    QTest::newRow("-.5") << QByteArray("-.5") << -0.5;
    QTest::newRow("1,5") << QByteArray("1,5") << 1.0;
    QTest::newRow("1/2") << QByteArray("1/2") << 1.0;
    QTest::newRow("1.2.3") << QByteArray("1.2.3") << 1.2;
    QTest::newRow("2-") << QByteArray("2-") << 2.0;
    QTest::newRow("--1") << QByteArray("--1") << 0.0;
    QTest::newRow("blank then 9") << QByteArray(" 9") << 9.0;
    QTest::newRow("blanks then minus") << QByteArray("   -1.25") << -1.25;
    // Without a usable number the result is 0 and no error is signalled, so a caller cannot tell
    // an empty text or a lone minus from a typed 0.
    QTest::newRow("empty") << QByteArray("") << 0.0;
    QTest::newRow("lone minus") << QByteArray("-") << 0.0;
    QTest::newRow("lone full stop") << QByteArray(".") << 0.0;
    QTest::newRow("minus and full stop") << QByteArray("-.") << 0.0;
    QTest::newRow("comma first") << QByteArray(",5") << 0.0;
    QTest::newRow("slash first") << QByteArray("/2") << 0.0;
    QTest::newRow("percentage entry") << QByteArray("70%") << 70.0;
    QTest::newRow("countdown text") << QByteArray(" 10") << 10.0;
    QTest::newRow("15 digits") << QByteArray("2.53968253968254") << 2.53968253968254;
    QTest::newRow("30 digits") << QByteArray("123456789012345678901234567890") << 123456789012345678901234567890.0;
    // The number is 1e-401, below the smallest positive double of about 4.9e-324, so it has to end
    // as 0 and not as a failure.
    QTest::newRow("many zeros after the point") << "0." + QByteArray(400, '0') + "1" << 0.0;
}

void TestUnits::leadingNumber() {
    QFETCH(QByteArray, text);
    QFETCH(double, expected);
    QCOMPARE_EXACT(LeadingNumber(text.toStdString()), expected);
}

void TestUnits::numberText_data() {
    QTest::addColumn<UnitNumber>("value");
    QTest::addColumn<QString>("expected");
    const auto add = [](const char* name, UnitNumber value, const char* expected) {
        QTest::newRow(name) << value << QString(expected);
    };

    add("whole 0", int32_t{0}, " 0");
    add("whole 100", int32_t{100}, " 100");
    add("whole -2", int32_t{-2}, "-2");
    add("whole, no grouping", int32_t{1234567}, " 1234567");
    add("largest whole", int32_t{2147483647}, " 2147483647");
    add("smallest whole", std::numeric_limits<int32_t>::min(), "-2147483648");

    add("single 0", 0.0f, " 0");
    // Negative zero is shown like zero, with the blank and without a minus.
    add("single -0", -0.0f, " 0");
    add("single 100 / 15", 100.0f / 15.0f, " 6.666667");
    add("single 2 / 3", 2.0f / 3.0f, " 0.6666667");
    add("single 1.5", 1.5f, " 1.5");
    add("single 0.125", 0.125f, " 0.125");
    add("single -0.5", -0.5f, "-0.5");
    add("single 0.1", 0.1f, " 0.1");
    add("single 16", 16.0f, " 16");
    // Seven digits are the most a single shows in plain form; from 1E+07 the exponent form begins.
    // At the small end 0.0001 is still plain and 0.00001 becomes 1E-05.
    add("single 9999999", 9999999.0f, " 9999999");
    add("single 0.0001", 0.0001f, " 0.0001");
    add("single 1E+07", 1e7f, " 1E+07");
    // Between 8388608 and 16777216 single precision holds whole numbers only, so this literal is
    // stored as 10000000 and must read like 1e7f.
    add("single rounding up to 1E+07", 9999999.5f, " 1E+07");
    add("single largest twips in pixels", 2147483647.0f / 15.0f, " 1.431656E+08");
    add("single 1E-05", 0.00001f, " 1E-05");
    add("single -2.5E-05", -0.000025f, "-2.5E-05");

    add("double 0", 0.0, " 0");
    add("double -0", -0.0, " 0");
    add("double 1", 1.0, " 1");
    add("double -2", -2.0, "-2");
    add("double 0.125", 0.125, " 0.125");
    add("double 0.1", 0.1, " 0.1");
    add("double 1 / 3", 1.0 / 3.0, " 0.333333333333333");
    add("double 1440 / 567", 1440 / 567.0, " 2.53968253968254");
    add("double 1440 / 567 * 10", 1440 / 567.0 * 10.0, " 25.3968253968254");
    // Zeros after the point do not count as significant, so fifteen digits follow them. In the
    // next row the fifteenth digit is a 0 and is dropped, leaving fourteen.
    add("double 1 / 1440", 1 / 1440.0, " 0.000694444444444444");
    add("double -1 / 567", -1 / 567.0, "-0.0017636684303351");
    // The double's counterpart of the 1E+07 limit: fifteen digits in plain form, an exponent from
    // 1E+15.
    add("double 999999999999999", 999999999999999.0, " 999999999999999");
    add("double 1E+15", 1e15, " 1E+15");
    add("double 1E-05", 0.00001, " 1E-05");
}

void TestUnits::numberText() {
    QFETCH(UnitNumber, value);
    QFETCH(QString, expected);
    QCOMPARE(qs(NumberText(value)), expected);
    // The overloads and the variant agree.
    QCOMPARE(qs(std::visit([](auto number) { return NumberText(number); }, value)), expected);
}

void TestUnits::plainNumberText_data() {
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << 0.0f << QString("0");
    // The closing zero of a whole number must stay: 250 may not shrink to 25, nor 10 to 1.
    QTest::newRow("250") << 250.0f << QString("250");
    QTest::newRow("16") << 16.0f << QString("16");
    QTest::newRow("10") << 10.0f << QString("10");
    QTest::newRow("fraction") << 0.1736111f << QString("0.1736111");
    QTest::newRow("negative keeps its minus") << -4.5f << QString("-4.5");
}

void TestUnits::plainNumberText() {
    QFETCH(float, value);
    QFETCH(QString, expected);
    QCOMPARE(qs(PlainNumberText(value)), expected);
}

void TestUnits::numberTextIgnoresGlobalLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("German") << QString("de_DE.UTF-8");
    QTest::newRow("French") << QString("fr_FR.UTF-8");
    // An empty name selects the facet defined above, which needs no installed locale, so at least
    // this row runs on every machine.
    QTest::newRow("decimal comma facet") << QString();
}

void TestUnits::numberTextIgnoresGlobalLocale() {
    QFETCH(QString, locale);
    // Created before any change, and restores on every way out, including a skip or a failed
    // comparison.
    GlobalLocaleRestorer restorer;
    if (locale.isEmpty()) {
        // The locale takes ownership of the facet, so nothing deletes it here. The combined locale
        // has no name.
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimalPoint));
    } else {
        try {
            std::locale::global(std::locale(locale.toStdString()));
        } catch (const std::runtime_error&) {
            // std::locale throws for a name the system does not know; only that row is skipped.
            QSKIP("locale not installed on this machine");
        }
    }
    QCOMPARE(qs(NumberText(1.5f)), QString(" 1.5"));
    QCOMPARE(qs(NumberText(100.0f / 15.0f)), QString(" 6.666667"));
    QCOMPARE(qs(NumberText(1440 / 567.0)), QString(" 2.53968253968254"));
    QCOMPARE(qs(NumberText(int32_t{1234567})), QString(" 1234567"));
    QCOMPARE(qs(PlainNumberText(1234567.0f)), QString("1234567"));
    QCOMPARE(qs(NumberText(1e7f)), QString(" 1E+07"));
    QCOMPARE_EXACT(LeadingNumber("2.5"), 2.5);
    // Runs reading and conversion together: a reader expecting a decimal comma would stop at the
    // point, get 1 and return 1440 instead of 2160.
    QCOMPARE(UnitToTwips(LeadingNumber("1.5"), MeasurementUnit::Inches, SizeAxis::Width, kSquare),
             std::optional<int32_t>(2160));
}

void TestUnits::shownSizeReadsBackToSameTwips_data() {
    QTest::addColumn<int32_t>("twips");
    QTest::addColumn<MeasurementUnit>("unit");
    QTest::addColumn<SizeAxis>("axis");
    QTest::addColumn<TwipsPerPixel>("twipsPerPixel");
    // IsSizeText refuses an exponent, so the sizes must be ones that are shown without it. One
    // twip is 0.000694444444444444 inches and a million twips at 9.6 are about 104166.7 pixels,
    // both still in plain form.
    const int32_t sizes[] = {0, 1, 7, 15, 100, 180, 567, 1000, 1440, 2880, 4321, 12345, 144000, 1000000, -1, -2880};
    // At 9.6 twips a pixel an inch has 150 pixels. 9.6 has no exact binary form, so whole pixels
    // no longer give exactly whole twips and the rounding has to restore them.
    for (TwipsPerPixel tpp : {kSquare, kUneven, TwipsPerPixel{9.6f, 9.6f}}) {
        for (MeasurementUnit unit : AllUnits()) {
            for (SizeAxis axis : {SizeAxis::Width, SizeAxis::Height}) {
                for (int32_t twips : sizes) {
                    QTest::addRow("%d twips, %s, %s, %g/%g", twips, unitName(unit).constData(), axisName(axis),
                                  double(tpp.x), double(tpp.y))
                        << twips << unit << axis << tpp;
                }
            }
        }
    }
}

// A change of unit shows the stored size as a text and stores it again from that text; the twips must survive.
void TestUnits::shownSizeReadsBackToSameTwips() {
    QFETCH(int32_t, twips);
    QFETCH(MeasurementUnit, unit);
    QFETCH(SizeAxis, axis);
    QFETCH(TwipsPerPixel, twipsPerPixel);

    std::string text = NumberText(TwipsToUnit(twips, unit, axis, twipsPerPixel));
    // front() may not be called on an empty string, so this check has to come first.
    QVERIFY(!text.empty());
    if (text.front() == ' ') {
        // The blank holds the place of the sign and IsSizeText would refuse it; a minus stays, as
        // it is an accepted character.
        text.erase(0, 1);
    }
    QVERIFY2(IsSizeText(text), text.c_str());
    QCOMPARE(UnitToTwips(LeadingNumber(text), unit, axis, twipsPerPixel), std::optional<int32_t>(twips));
}

// Returns 0 when all tests passed and another value otherwise, so a caller can use it as an exit
// status.
int runUnitsTests(int argc, char** argv) {
    TestUnits tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_units.moc"
