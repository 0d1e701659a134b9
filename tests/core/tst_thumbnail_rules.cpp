/*
 * Checks the rules for a thumbnail's size, file name and progress display against tables of worked
 * values. Qt Test runs a function once for each row that its _data partner adds, and the rows
 * share no state. Size is followed through three steps: ThumbnailSize plans the sides and their
 * order, DerivedSide works out the second side from the first as the canvas took it, and
 * CanvasSize gives whole pixels or a reason for refusal. Computed floats are compared bit for bit,
 * because a last-digit difference can move a side by a whole pixel.
 */
#include <QTest>

#include "exact_compare.h"
#include "thumbnail_rules.h"

namespace {

// Horizontal scale first, then vertical. At 15 twips per pixel 3000 twips are 200 pixels; on the
// uneven screen a height of 2400 twips is also 200, which shows up any mix-up of the two scales.
constexpr TwipsPerPixel kSquare{15.0f, 15.0f};
constexpr TwipsPerPixel kUneven{15.0f, 12.0f};

// Decodes the core's text as UTF-8. Bytes that are not valid UTF-8 would be replaced on the way,
// so the tests on such names compare QByteArray instead.
QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// Qt Test finds the tests by their being private slots and pairs them with their tables by the
// _data suffix; a function renamed without its partner loses its rows.
class TestThumbnailRules : public QObject {
    Q_OBJECT

private slots:
    void percentageSize_data();
    void percentageSize();
    void manualSize_data();
    void manualSize();
    void derivedSideFromCanvas_data();
    void derivedSideFromCanvas();
    void canvasSize_data();
    void canvasSize();

    void thumbnailFileName_data();
    void thumbnailFileName();
    void thumbnailFileNameOfBytesThatAreNoText_data();
    void thumbnailFileNameOfBytesThatAreNoText();
    void thumbnailPath_data();
    void thumbnailPath();
    void anyNameBesideWizardName_data();
    void anyNameBesideWizardName();

    void progressText_data();
    void progressText();
    void progressBarExtent_data();
    void progressBarExtent();
};

void TestThumbnailRules::percentageSize_data() {
    QTest::addColumn<int32_t>("pictureWidth");
    QTest::addColumn<int32_t>("pictureHeight");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");
    // 90 * 0.7 is just below 63 in double precision; 90 * 70 / 100 would give 63.
    QTest::newRow("70% of 90 x 90") << 90 << 90 << "70%" << 62.0f << 62.0f;
    QTest::newRow("10% of 640 x 480") << 640 << 480 << "10%" << 64.0f << 48.0f;
    QTest::newRow("50% of 640 x 480") << 640 << 480 << "50%" << 320.0f << 240.0f;
    QTest::newRow("80% of 640 x 480") << 640 << 480 << "80%" << 512.0f << 384.0f;
    // 333 * 0.3 is 99.9 and 101 * 0.3 is 30.3: both are cut, not rounded.
    QTest::newRow("30% of 333 x 101, fractions dropped") << 333 << 101 << "30%" << 99.0f << 30.0f;
    // A tenth of a pixel is cut to 0, and that is still a plan; the step up to one pixel comes
    // later, in CanvasSize.
    QTest::newRow("10% of 1 x 1") << 1 << 1 << "10%" << 0.0f << 0.0f;
    // "100%" is read as "10", so the result is the same as for 10%.
    QTest::newRow("only two characters are read") << 640 << 480 << "100%" << 64.0f << 48.0f;
    // "5" counts as 5 percent: 640 * 0.05 is 32 and 480 * 0.05 is 24.
    QTest::newRow("entry shorter than two characters") << 640 << 480 << "5" << 32.0f << 24.0f;
    QTest::newRow("blanks around the two characters") << 100 << 100 << " 7%" << 7.0f << 7.0f;
    QTest::newRow("no entry chosen") << 640 << 480 << "" << 0.0f << 0.0f;
    // The first two characters are "%5"; the number would have to come before the sign, so this
    // counts as 0 percent.
    QTest::newRow("no digit") << 640 << 480 << "%5" << 0.0f << 0.0f;
}

void TestThumbnailRules::percentageSize() {
    QFETCH(int32_t, pictureWidth);
    QFETCH(int32_t, pictureHeight);
    QFETCH(QString, entry);
    QFETCH(float, width);
    QFETCH(float, height);
    // The hand-set size and keep proportions belong to manual mode: a height of 0 with kept proportions changes
    // nothing.
    const SizeInputs inputs{pictureWidth, pictureHeight, true, entry.toStdString(), 1000, 0, kSquare, true};
    const std::optional<SizePlan> plan = ThumbnailSize(inputs);
    QVERIFY(plan.has_value());
    // Both sides come straight from the picture in percentage mode, so neither waits for what the
    // canvas makes of the other.
    QVERIFY(plan->order == SizeOrder::WidthThenHeight);
    QCOMPARE_EXACT(plan->width, width);
    QCOMPARE_EXACT(plan->height, height);
}

void TestThumbnailRules::manualSize_data() {
    QTest::addColumn<int32_t>("pictureWidth");
    QTest::addColumn<int32_t>("pictureHeight");
    QTest::addColumn<int32_t>("widthTwips");
    QTest::addColumn<int32_t>("heightTwips");
    QTest::addColumn<TwipsPerPixel>("twipsPerPixel");
    QTest::addColumn<bool>("keepProportions");
    QTest::addColumn<bool>("hasSize");
    QTest::addColumn<SizeOrder>("order");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");

    // The order says which side leads. With kept proportions the picture's width / height is
    // compared with the target's: a larger value lets the width lead, a smaller or equal one the
    // height. The other side is derived and taken down to a whole number, also below zero: -200 *
    // 800 / 600 is -266.67 and becomes -267.
    const auto WH = SizeOrder::WidthThenHeight;
    const auto WdH = SizeOrder::WidthThenDerivedHeight;
    const auto HdW = SizeOrder::HeightThenDerivedWidth;
    const auto add = [](const char* name, int32_t pw, int32_t ph, int32_t tw, int32_t th, TwipsPerPixel tpp, bool keep,
                        SizeOrder order, float width, float height) {
        QTest::newRow(name) << pw << ph << tw << th << tpp << keep << true << order << width << height;
    };
    // The order and the two sides are fillers to complete the row; the test returns before it
    // compares them.
    const auto addNoSize = [](const char* name, int32_t tw, int32_t th) {
        QTest::newRow(name) << 800 << 600 << tw << th << kSquare << true << false << SizeOrder::WidthThenHeight << 0.0f
                            << 0.0f;
    };

    // Fractions remain: 1000 / 15 narrowed to single precision, no whole part taken.
    add("1000 x 500 twips as given", 800, 600, 1000, 500, kSquare, false, WH, 66.666664f, 33.333332f);
    add("as given, uneven screen", 800, 600, 1500, 1200, kUneven, false, WH, 100.0f, 100.0f);
    // Without kept proportions nothing is divided by the height, so 0 passes through into the
    // plan.
    add("as given, height 0", 800, 600, 1000, 0, kSquare, false, WH, 66.666664f, 0.0f);
    // Signs pass through as well: -1500 / 15 is -100. Refusing such a width is left to CanvasSize.
    add("as given, negative width", 800, 600, -1500, 750, kSquare, false, WH, -100.0f, 50.0f);

    // The picture's 4/3 is above the target's 200 / 200, so the width leads and the height is 200
    // * 600 / 800 = 150.
    add("800 x 600 into 200 x 200", 800, 600, 3000, 3000, kSquare, true, WdH, 200.0f, 150.0f);
    // Here 600 / 800 is 0.75, below the target's 1: the height leads and the width is 200 * 600 /
    // 800 = 150.
    add("600 x 800 into 200 x 200", 600, 800, 3000, 3000, kSquare, true, HdW, 150.0f, 200.0f);
    // 4/3 narrows to a value above 4/3, so the width side wins the tie.
    add("640 x 480 into 320 x 240", 640, 480, 4800, 3600, kSquare, true, WdH, 320.0f, 240.0f);
    // 5/4 is exact in both precisions: a tie, which goes to the height side.
    add("1280 x 1024 into 640 x 512", 1280, 1024, 9600, 7680, kSquare, true, HdW, 640.0f, 512.0f);
    // 100/194 narrows to below 50/97; 100/194 * 97 comes out just below 50.
    add("100 x 194 into 50 x 97", 100, 194, 750, 1455, kSquare, true, HdW, 49.0f, 97.0f);
    // The height follows the width as the canvas took it (66.666664), not the exact 66.666...: 49, not 50.
    add("derived from the single-precision width", 800, 600, 1000, 1000, kSquare, true, WdH, 66.666664f, 49.0f);
    // 3000 / 15 and 2400 / 12 are both 200 pixels; crossed over they would be 250 x 160.
    add("200 x 200 on an uneven screen", 800, 600, 3000, 2400, kUneven, true, WdH, 200.0f, 150.0f);
    add("tall picture on an uneven screen", 600, 800, 3000, 2400, kUneven, true, HdW, 150.0f, 200.0f);
    // A negative target proportion is below any picture's.
    add("negative width", 600, 800, -3000, 3000, kSquare, true, WdH, -200.0f, -267.0f);
    // The target proportion is 200 / -200 = -1, so the width leads and the height derived from it
    // is positive; the negative height entered leaves no trace in the plan.
    add("negative height", 800, 600, 3000, -3000, kSquare, true, WdH, 200.0f, 150.0f);
    // Two negative sides give a target of 1, as two positive ones would. The width leads with
    // -200, and the height takes its sign: -200 * 600 / 800 = -150.
    add("both negative", 800, 600, -3000, -3000, kSquare, true, WdH, -200.0f, -150.0f);
    // A width of 0 makes the target proportion 0, which is still a number to compare with: the
    // width leads and the height derived from it is 0.
    add("width 0", 800, 600, 0, 3000, kSquare, true, WdH, 0.0f, 0.0f);

    // With a height of 0 there is no target proportion to compare with, so there is no plan at
    // all, whatever the sign of the width.
    addNoSize("kept proportions, height 0", 3000, 0);
    addNoSize("kept proportions, width and height 0", 0, 0);
    addNoSize("kept proportions, negative width, height 0", -3000, 0);
}

void TestThumbnailRules::manualSize() {
    QFETCH(int32_t, pictureWidth);
    QFETCH(int32_t, pictureHeight);
    QFETCH(int32_t, widthTwips);
    QFETCH(int32_t, heightTwips);
    QFETCH(TwipsPerPixel, twipsPerPixel);
    QFETCH(bool, keepProportions);
    QFETCH(bool, hasSize);
    QFETCH(SizeOrder, order);
    QFETCH(float, width);
    QFETCH(float, height);

    // The percentage entry belongs to percentage mode.
    const SizeInputs inputs{pictureWidth, pictureHeight, false,         "50%",
                            widthTwips,   heightTwips,   twipsPerPixel, keepProportions};
    const std::optional<SizePlan> plan = ThumbnailSize(inputs);
    QCOMPARE(plan.has_value(), hasSize);
    // There is no plan to read in these rows, and reading an empty optional is undefined.
    if (!hasSize) {
        return;
    }
    QVERIFY(plan->order == order);
    QCOMPARE_EXACT(plan->width, width);
    QCOMPARE_EXACT(plan->height, height);
}

// The second step by itself: firstSide is the leading side as the canvas holds it, which may
// differ from what the plan asked for. The order tells whether it is a width or a height.
void TestThumbnailRules::derivedSideFromCanvas_data() {
    QTest::addColumn<int32_t>("pictureWidth");
    QTest::addColumn<int32_t>("pictureHeight");
    QTest::addColumn<SizeOrder>("order");
    QTest::addColumn<float>("firstSide");
    QTest::addColumn<float>("expected");
    const auto WdH = SizeOrder::WidthThenDerivedHeight;
    const auto HdW = SizeOrder::HeightThenDerivedWidth;
    QTest::newRow("height from width") << 800 << 600 << WdH << 200.0f << 150.0f;
    // The leading side is now the height, so the proportion is turned round: 200 * 600 / 800 =
    // 150.
    QTest::newRow("width from height") << 600 << 800 << HdW << 200.0f << 150.0f;
    // A canvas that holds 67 whole pixels where 66.666664 was asked for: the height follows the 67.
    QTest::newRow("height from a rounded width") << 800 << 600 << WdH << 67.0f << 50.0f;
    // 66.666664 * 600 / 800 is just below 50 and is cut to 49, one less than the rounded 67 gives.
    QTest::newRow("height from the width as asked") << 800 << 600 << WdH << 66.666664f << 49.0f;
    // On paper this is exactly 50. The proportion narrowed to single precision is a little too
    // small, so the product falls short and loses a whole pixel.
    QTest::newRow("100/194 times 97") << 100 << 194 << HdW << 97.0f << 49.0f;
    // A canvas that refused a negative width keeps its earlier one, from which the height is then derived.
    QTest::newRow("height from a kept width") << 800 << 600 << WdH << 289.0f << 216.0f;
}

void TestThumbnailRules::derivedSideFromCanvas() {
    QFETCH(int32_t, pictureWidth);
    QFETCH(int32_t, pictureHeight);
    QFETCH(SizeOrder, order);
    QFETCH(float, firstSide);
    QFETCH(float, expected);
    QCOMPARE_EXACT(DerivedSide(pictureWidth, pictureHeight, order, firstSide), expected);
}

// The last step joins the other two: the leading side is brought to whole pixels first and the
// derived side follows from that. In the refused rows width and height are fillers.
void TestThumbnailRules::canvasSize_data() {
    QTest::addColumn<int32_t>("pictureWidth");
    QTest::addColumn<int32_t>("pictureHeight");
    QTest::addColumn<QString>("entry");      // percentage mode when not empty
    QTest::addColumn<int32_t>("widthTwips"); // manual mode
    QTest::addColumn<int32_t>("heightTwips");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<int32_t>("width");
    QTest::addColumn<int32_t>("height");
    QTest::addColumn<CanvasRefusal>("refusal");
    const auto none = CanvasRefusal::None;
    QTest::newRow("50% of 640 x 480") << 640 << 480 << "50%" << 0 << 0 << false << 320 << 240 << none;
    // The plan's side is 0 here, yet the canvas gets one pixel: a percentage that comes out too
    // small is not refused, while a 0 typed by hand is.
    QTest::newRow("10% of 1 x 1 is one pixel") << 1 << 1 << "10%" << 0 << 0 << false << 1 << 1 << none;
    QTest::newRow("10% of 6 x 6 is one pixel") << 6 << 6 << "10%" << 0 << 0 << false << 1 << 1 << none;
    QTest::newRow("10% of 2 x 1 is one pixel") << 2 << 1 << "10%" << 0 << 0 << false << 1 << 1 << none;
    QTest::newRow("manual 100 x 50 pixels") << 640 << 480 << "" << 1500 << 750 << false << 100 << 50 << none;
    // 1000 twips are 66.67 pixels: the canvas takes 67, and the height follows the 67, not the 66.67.
    QTest::newRow("derived height from the rounded width")
        << 800 << 600 << "" << 1000 << 15000 << true << 67 << 50 << none;
    // The target is 1000 x 200 pixels, wider in proportion than the picture, so the height of 200
    // leads and the width is 200 * 600 / 800 = 150.
    QTest::newRow("derived width from the height") << 600 << 800 << "" << 15000 << 3000 << true << 150 << 200 << none;
    // The target is 100 x 100 pixels. The width leads, and 100 * 10 / 10000 is 0.1, raised to one
    // pixel.
    QTest::newRow("a derived side below one pixel is one pixel")
        << 10000 << 10 << "" << 1500 << 1500 << true << 100 << 1 << none;
    // 5 / 15 is a third of a pixel, which plain rounding would turn into 0.
    QTest::newRow("a positive size below one pixel is one pixel")
        << 640 << 480 << "" << 5 << 5 << false << 1 << 1 << none;
    QTest::newRow("width typed as 0") << 640 << 480 << "" << 0 << 750 << false << 0 << 0 << CanvasRefusal::ZeroWidth;
    // The same entries as in the last row but without kept proportions: the 0 itself is the reason
    // here, the missing proportion there.
    QTest::newRow("height typed as 0") << 640 << 480 << "" << 750 << 0 << false << 0 << 0 << CanvasRefusal::ZeroHeight;
    QTest::newRow("width below zero") << 640 << 480 << "" << -15 << 750 << false << 0 << 0
                                      << CanvasRefusal::WidthBelowZero;
    // The width would lead here and give a positive derived height, about 37 from 50 pixels. The
    // canvas is refused all the same, so the height as entered has to be checked, not just the
    // planned sides.
    QTest::newRow("height below zero") << 640 << 480 << "" << 750 << -15 << true << 0 << 0
                                       << CanvasRefusal::HeightBelowZero;
    QTest::newRow("proportions with a height of 0")
        << 640 << 480 << "" << 750 << 0 << true << 0 << 0 << CanvasRefusal::NoProportionalHeight;
}

void TestThumbnailRules::canvasSize() {
    QFETCH(int32_t, pictureWidth);
    QFETCH(int32_t, pictureHeight);
    QFETCH(QString, entry);
    QFETCH(int32_t, widthTwips);
    QFETCH(int32_t, heightTwips);
    QFETCH(bool, keep);
    QFETCH(int32_t, width);
    QFETCH(int32_t, height);
    QFETCH(CanvasRefusal, refusal);
    // A row picks its mode by its entry: any text means percentage, an empty one means the sizes
    // in twips.
    const CanvasPixels canvas = CanvasSize(SizeInputs{pictureWidth, pictureHeight, !entry.isEmpty(),
                                                      entry.toStdString(), widthTwips, heightTwips, kSquare, keep});
    QCOMPARE(canvas.refusal, refusal);
    // The refusal is compared first, so a row that should have been refused cannot slip through
    // here unnoticed.
    if (canvas.ok()) {
        QCOMPARE(canvas.width, width);
        QCOMPARE(canvas.height, height);
    }
}

// The wizard's rule puts "thumbnail_" in front, drops the last four characters, whatever they are,
// and adds ".bmp". Names under four characters just get the prefix.
void TestThumbnailRules::thumbnailFileName_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("beach.jpg") << "beach.jpg"
                               << "thumbnail_beach.bmp";
    QTest::newRow("case unchanged") << "Photo.JPG"
                                    << "thumbnail_Photo.bmp";
    QTest::newRow("only the last dot goes") << "a.b.gif"
                                            << "thumbnail_a.b.bmp";
    // The name is exactly four characters long, so all of it goes and prefix and extension meet.
    QTest::newRow("nothing before the extension") << ".jpg"
                                                  << "thumbnail_.bmp";
    // The last four characters are "jpeg"; the dot before them stays and stands next to that of
    // ".bmp".
    QTest::newRow("four characters dropped unexamined") << "x.jpeg"
                                                        << "thumbnail_x..bmp";
    QTest::newRow("blanks kept") << "my beach.wmf"
                                 << "thumbnail_my beach.bmp";
    QTest::newRow("non-ASCII name") << "Straße.ico"
                                    << "thumbnail_Straße.bmp";
    // Characters, not bytes: a byte count would cut into the name's last letter.
    QTest::newRow("non-ASCII extension") << "été.jpé"
                                         << "thumbnail_été.bmp";
    QTest::newRow("CJK name") << "写真.gif"
                              << "thumbnail_写真.bmp";
    // Shorter names have no extension to drop; they get none added, so they cannot meet any other thumbnail.
    QTest::newRow("three characters") << "abc"
                                      << "thumbnail_abc";
    QTest::newRow("three characters with a dot") << "a.b"
                                                 << "thumbnail_a.b";
    QTest::newRow("one character") << "x"
                                   << "thumbnail_x";
    // Six bytes in UTF-8 but three characters, so the rule for short names applies; a count of
    // bytes would drop the last two letters.
    QTest::newRow("three non-ASCII characters") << "äöü"
                                                << "thumbnail_äöü";
    QTest::newRow("empty") << ""
                           << "thumbnail_";
}

void TestThumbnailRules::thumbnailFileName() {
    QFETCH(QString, fileName);
    QFETCH(QString, expected);
    const std::optional<std::string> name = ThumbnailFileName(fileName.toStdString());
    QVERIFY(name.has_value());
    QCOMPARE(qs(*name), expected);
    // Length is counted in code points, the measure the rule uses. UTF-8 bytes would misjudge
    // "äöü", and UTF-16 units would count a character beyond the basic plane twice.
    const bool shortName = fileName.toStdU32String().size() < 4;
    QCOMPARE(qs(*name).endsWith(".bmp"), !shortName);
}

// A name's byte that is not UTF-8 reaches core as the three bytes of a lone surrogate (ED B2 80 to ED B3 BF, see
// platform/files/hosttext.h): one character to the rules, never cut.
void TestThumbnailRules::thumbnailFileNameOfBytesThatAreNoText_data() {
    QTest::addColumn<QByteArray>("fileName");
    QTest::addColumn<QByteArray>("expected");
    // ED B3 BF encodes U+DCFF and stands for the byte FF; ED B3 83 encodes U+DCC3 and stands for
    // the byte C3. The last eight bits of the code point are the original byte.
    const QByteArray ff("\xed\xb3\xbf"), c3("\xed\xb3\x83");
    QTest::newRow("in the name") << "a" + c3 + "(b.jpg" << "thumbnail_a" + c3 + "(b.bmp";
    QTest::newRow("last before the dot") << "x" + ff + ".jpg" << "thumbnail_x" + ff + ".bmp";
    QTest::newRow("the name alone") << ff + ".gif" << "thumbnail_" + ff + ".bmp";
    QTest::newRow("in the extension") << "x.jp" + ff << QByteArray("thumbnail_x.bmp");
    // Nine bytes but three characters: nothing is dropped and no extension is added.
    QTest::newRow("three, shorter than four characters") << ff + c3 + ff << "thumbnail_" + ff + c3 + ff;
}

void TestThumbnailRules::thumbnailFileNameOfBytesThatAreNoText() {
    QFETCH(QByteArray, fileName);
    QFETCH(QByteArray, expected);
    const std::optional<std::string> name = ThumbnailFileName(fileName.toStdString());
    QVERIFY(name.has_value());
    QCOMPARE(QByteArray::fromStdString(*name), expected);
}

// This rule goes by the last dot instead of a fixed length: what follows the dot is dropped with
// it, and ".bmp" is added in every case. Rows marked as not listed are names where the wizard's
// rule gives something else.
void TestThumbnailRules::anyNameBesideWizardName_data() {
    QTest::addColumn<QByteArray>("fileName");
    QTest::addColumn<bool>("listed"); // one the wizard's file list shows: a dot, three letters, no leading dot
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("jpg") << QByteArray("beach.jpg") << true << QByteArray("thumbnail_beach.bmp");
    QTest::newRow("upper case") << QByteArray("Photo.JPG") << true << QByteArray("thumbnail_Photo.bmp");
    QTest::newRow("two dots") << QByteArray("a.b.gif") << true << QByteArray("thumbnail_a.b.bmp");
    QTest::newRow("non-ASCII") << QByteArray("Straße.ico") << true << QByteArray("thumbnail_Straße.bmp");
    QTest::newRow("non-ASCII extension") << QByteArray("été.jpé") << true << QByteArray("thumbnail_été.bmp");
    // The wizard's rule would drop "jpeg" alone and give "thumbnail_IMG_0001..bmp".
    QTest::newRow("four letters") << QByteArray("IMG_0001.jpeg") << false << QByteArray("thumbnail_IMG_0001.bmp");
    QTest::newRow("jfif") << QByteArray("x.jfif") << false << QByteArray("thumbnail_x.bmp");
    // Four characters would be too many here: the wizard's rule takes the w as well and gives
    // "thumbnail_ra.bmp".
    QTest::newRow("two letters") << QByteArray("raw.cr") << false << QByteArray("thumbnail_raw.bmp");
    // With no dot the whole name is kept, where the wizard's rule would cut it to
    // "thumbnail_RE.bmp".
    QTest::newRow("no extension") << QByteArray("README") << false << QByteArray("thumbnail_README.bmp");
    QTest::newRow("shorter than four") << QByteArray("abc") << false << QByteArray("thumbnail_abc.bmp");
    QTest::newRow("one letter") << QByteArray("x") << false << QByteArray("thumbnail_x.bmp");
    // A leading dot belongs to the name, so nothing is dropped. The wizard's rule would drop all
    // four characters and leave "thumbnail_.bmp".
    QTest::newRow("a dot first is no extension") << QByteArray(".jpg") << false << QByteArray("thumbnail_.jpg.bmp");
    // The dot goes although nothing follows it; otherwise the result would have two dots in a row.
    QTest::newRow("a dot last") << QByteArray("x.") << false << QByteArray("thumbnail_x.bmp");
    QTest::newRow("bytes that are not UTF-8")
        << QByteArray("\xe9t\xe9.jpeg") << false << QByteArray("thumbnail_\xe9t\xe9.bmp");
}

// The command line's rule takes any name; on the names the wizard lists it gives exactly the wizard's name.
void TestThumbnailRules::anyNameBesideWizardName() {
    QFETCH(QByteArray, fileName);
    QFETCH(bool, listed);
    QFETCH(QByteArray, expected);
    const std::string name = AnyThumbnailFileName(fileName.toStdString());
    QCOMPARE(QByteArray::fromStdString(name), expected);
    // Names made by this rule must also be recognised as thumbnails, whatever they were made from.
    QVERIFY(IsThumbnailFileName(name));
    const std::string wizard = *ThumbnailFileName(fileName.toStdString());
    // This checks both directions: listed names must agree with the wizard's, and the others must
    // differ, so a row with the wrong flag fails too.
    QCOMPARE(wizard == name, listed);
}

// A destination of three characters is taken for a drive root that already ends in a backslash;
// longer ones get a backslash before the file name. The rule works on text, so backslashes are
// expected on any platform.
void TestThumbnailRules::thumbnailPath_data() {
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("drive root") << "C:\\"
                                << "beach.jpg"
                                << "C:\\thumbnail_beach.bmp";
    QTest::newRow("other drive root") << "D:\\"
                                      << "Photo.JPG"
                                      << "D:\\thumbnail_Photo.bmp";
    QTest::newRow("folder") << "C:\\Thumbs"
                            << "beach.jpg"
                            << "C:\\Thumbs\\thumbnail_beach.bmp";
    QTest::newRow("nested folder") << "C:\\a\\b"
                                   << "x.gif"
                                   << "C:\\a\\b\\thumbnail_x.bmp";
    // Three characters but four bytes: counted in bytes this root would get a second backslash.
    QTest::newRow("three non-ASCII characters") << "Ä:\\"
                                                << "beach.jpg"
                                                << "Ä:\\thumbnail_beach.bmp";
    // One character more than a root, so the separator is added.
    QTest::newRow("four characters, one non-ASCII") << "C:\\é"
                                                    << "beach.jpg"
                                                    << "C:\\é\\thumbnail_beach.bmp";
    QTest::newRow("short name") << "C:\\Thumbs"
                                << "abc"
                                << "C:\\Thumbs\\thumbnail_abc";
}

void TestThumbnailRules::thumbnailPath() {
    QFETCH(QString, destination);
    QFETCH(QString, fileName);
    QFETCH(QString, expected);
    QCOMPARE(qs(ThumbnailPath(destination.toStdString(), fileName.toStdString())), expected);
}

// The percentage is i * 100 / n with the fraction cut off: 2 of 3 is 66.67 and shows as 66, 1 of 8
// is 12.5 and shows as 12.
void TestThumbnailRules::progressText_data() {
    QTest::addColumn<int>("i");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1 of 3") << 1 << 3 << "1 of 3 (33 %)";
    QTest::newRow("2 of 3") << 2 << 3 << "2 of 3 (66 %)";
    QTest::newRow("3 of 3") << 3 << 3 << "3 of 3 (100 %)";
    QTest::newRow("1 of 8") << 1 << 8 << "1 of 8 (12 %)";
    QTest::newRow("1 of 1") << 1 << 1 << "1 of 1 (100 %)";
    QTest::newRow("2 of 7") << 2 << 7 << "2 of 7 (28 %)";
    // 29 / 100 * 100 is 28.999999999999996 in double; 2900 / 100 is exactly 29.
    QTest::newRow("29 of 100") << 29 << 100 << "29 of 100 (29 %)";
    // Another case for multiplying first: 29 / 50 * 100 falls just below 58 in double precision
    // and would show as 57.
    QTest::newRow("29 of 50") << 29 << 50 << "29 of 50 (58 %)";
    // 100 / 32767 is about 0.003, so a run can have started and still show 0 percent.
    QTest::newRow("1 of 32767") << 1 << 32767 << "1 of 32767 (0 %)";
    QTest::newRow("32767 of 32767") << 32767 << 32767 << "32767 of 32767 (100 %)";
}

void TestThumbnailRules::progressText() {
    QFETCH(int, i);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(qs(ProgressText(i, n)), expected);
}

// The filled part is innerWidth * i / n. Unlike the percentage it keeps its fraction, and at the
// last entry it must equal innerWidth exactly.
void TestThumbnailRules::progressBarExtent_data() {
    QTest::addColumn<float>("innerWidth");
    QTest::addColumn<int>("i");
    QTest::addColumn<int>("n");
    QTest::addColumn<float>("expected");
    QTest::newRow("1 of 3") << 5730.0f << 1 << 3 << 1910.0f;
    QTest::newRow("2 of 3") << 5730.0f << 2 << 3 << 3820.0f;
    QTest::newRow("3 of 3") << 5730.0f << 3 << 3 << 5730.0f;
    QTest::newRow("1 of 1 is full at once") << 5730.0f << 1 << 1 << 5730.0f;
    QTest::newRow("7 of 7 is full") << 5730.0f << 7 << 7 << 5730.0f;
    QTest::newRow("32767 of 32767 is full") << 5730.0f << 32767 << 32767 << 5730.0f;
    // 5730 / 4 is 1432.5, which single precision holds exactly.
    QTest::newRow("1 of 4, fraction kept") << 5730.0f << 1 << 4 << 1432.5f;
    QTest::newRow("odd width, last entry") << 5729.5f << 3 << 3 << 5729.5f;
}

void TestThumbnailRules::progressBarExtent() {
    QFETCH(float, innerWidth);
    QFETCH(int, i);
    QFETCH(int, n);
    QFETCH(float, expected);
    QCOMPARE_EXACT(ProgressBarExtent(innerWidth, i, n), expected);
}

// Declared by hand in the test program's main, so name and signature must match there. The result
// is the number of failed tests, which main adds to those of the other classes.
int runThumbnailRulesTests(int argc, char** argv) {
    TestThumbnailRules tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_thumbnail_rules.moc"
