// The settings page and its size boxes as a user works them: typed and pasted sizes in each unit, a change of
// unit, the two sizing modes, the destination lists, and Next with its checks.
#include "frmExport.h"
#include "frmMain.h"
#include "programfixture.h"
#include "userdriver.h"
#include "wizard_state.h"

#include <QDir>
#include <QLineEdit>
#include <QtTest>

#include <algorithm>

using namespace forms;

namespace {

// A picture in the root of drive C:, selected, and Next: the settings page as a user first sees it.
frmMain& openSettings(ProgramFixture& fx) {
    // The picture has to be in place before the program starts, because the walk to the settings
    // page selects it by the name root.jpg.
    fx.copyFixture("images/jpg/hopper.jpg", "root.jpg");
    frmMain& main = user::start();
    user::toSettingsPage(main, {"root.jpg"});
    return main;
}

// The answer comes from the names of the forms loaded at this moment, so asking needs no reference
// to the export form itself. The tests use it to tell whether Next went through or was refused.
bool exportLoaded() {
    const auto loaded = LoadedForms();
    return std::any_of(loaded.begin(), loaded.end(), [](const Form* f) { return f->Name() == "frmExport"; });
}

// The data tables name a box by text. Anything other than "width" selects the height box, so a
// misspelt row would quietly test the height. storedOf splits the same way, which keeps box and
// stored size paired.
TextBox& boxOf(frmMain& main, const QString& which) {
    return which == "width" ? main.txtWidth : main.txtHeight;
}
// Reads the size the program keeps in twips, apart from the text on screen. Comparing both shows
// that a text and its stored size agree, or that emptying a box also clears the size behind it.
int32_t storedOf(const QString& which) {
    return which == "width" ? modGlobals.TargetWidthTwips : modGlobals.TargetHeightTwips;
}
QString textOf(const TextBox& box) {
    return QString::fromStdString(box.Text());
}

// The two prompts tell which check stopped Next: this one belongs to the manual mode, the other to
// the percentage mode. They are compared as whole strings, so a change of wording in the program
// must be made here too.
const std::string kMissingSize = "Missing or invalid dimensions for thumbnail!";
const std::string kMissingScale = "You have to select a scale for the thumbnails!";

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name, which then runs once per row. Each test builds its own ProgramFixture before
// it starts the program, drives the page through the user helpers, and then compares the controls
// with the sizes in modGlobals. A new test needs a slot here and, for a table, a matching _data
// slot.
class TestSettingsPage : public QObject {
    Q_OBJECT
private slots:
    void boxesStartEmptyInPixels();
    void typedSizeIsStoredInTwips_data();
    void typedSizeIsStoredInTwips();
    void blanksAtTheEndsDisappear();
    void aTextThatIsNoSizeEmptiesTheBox_data();
    void aTextThatIsNoSizeEmptiesTheBox();
    void choosingAUnitRewritesBothBoxes();
    void fractionalUnitsKeepTheSizeExactly();
    void eachAxisUsesItsOwnTwipsPerPixel();
    void choosingAUnitRewritesEmptyBoxesToo();
    void aUnitThatGivesAnExponentEmptiesThatBox_data();
    void aUnitThatGivesAnExponentEmptiesThatBox();
    void manualSizeIsCheckedByNext_data();
    void manualSizeIsCheckedByNext();
    void percentageModeNeedsAPercentage();
    void optionButtonsSwitchThePanelAndTheList();
    void createWebsiteCannotBeTicked();
    void previousAndNextKeepEveryChoice();
    void destinationListsStartInTheCurrentFolder();
    void aDestinationDriveThatIsNotReadyFallsBackToDriveC();
};

void TestSettingsPage::boxesStartEmptyInPixels() {
    ProgramFixture fx;
    frmMain& main = openSettings(fx);
    QVERIFY(main.fraSettings.Visible());
    // The start-up choice of Pixels came from code and ran no Click: nothing wrote 0 into the boxes.
    QCOMPARE(main.txtWidth.Text(), std::string());
    // An empty box and a stored size of 0 go together at the start, and the later tests rely on
    // this pairing.
    QCOMPARE(main.txtHeight.Text(), std::string());
    QCOMPARE(main.lblMeasurement.Caption(), std::string("Pixels"));
    QCOMPARE(main.cmbMeasurement.Text(), std::string("Pixels"));
    QVERIFY(main.optManually.Value());
    QVERIFY(main.txtWidth.Enabled());
    // The manual mode is the one in force at first, so the size boxes take input while the list of
    // percentages is disabled.
    QVERIFY(!main.lstScales.Enabled());
    QCOMPARE(modGlobals.TargetWidthTwips, 0);
    QCOMPARE(modGlobals.TargetHeightTwips, 0);
}

// The expected twips are the typed number times the unit's factor, rounded to a whole number: 15
// for a pixel at the fixture's default, 1440 for an inch, 567 for a centimetre and 56.7 for a
// millimetre.
void TestSettingsPage::typedSizeIsStoredInTwips_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("twips");
    QTest::newRow("12 pixels wide") << "Pixels"
                                    << "width"
                                    << "12" << 180;
    QTest::newRow("12 pixels high") << "Pixels"
                                    << "height"
                                    << "12" << 180;
    QTest::newRow("1.5 inches") << "Inches"
                                << "width"
                                << "1.5" << 2160;
    // 1 x 56.7 = 56.7, which rounds up to 57.
    QTest::newRow("1 millimetre") << "Millimeters"
                                  << "height"
                                  << "1" << 57;
    // 5 x 56.7 = 283.5 lies halfway, and the even neighbour is 284. The next row gives 850.5,
    // whose even neighbour is 850, so the pair tells this rounding from one that takes halves
    // upward.
    QTest::newRow("5 millimetres, half to even") << "Millimeters"
                                                 << "width"
                                                 << "5" << 284;
    QTest::newRow("15 millimetres, half to even") << "Millimeters"
                                                  << "width"
                                                  << "15" << 850;
    QTest::newRow("1 centimetre") << "Centimeters"
                                  << "height"
                                  << "1" << 567;
    // The same rule without a factor: 2.5 goes down to 2, while 3.5 in the next row goes up to 4.
    QTest::newRow("2.5 twips") << "Twips"
                               << "width"
                               << "2.5" << 2;
    QTest::newRow("3.5 twips") << "Twips"
                               << "height"
                               << "3.5" << 4;
    QTest::newRow("minus 2 inches") << "Inches"
                                    << "width"
                                    << "-2" << -2880;
    // 6.666667 x 15 = 100.000005, which rounds to 100. A pixel text cut to seven digits therefore
    // still leads back to the size it came from.
    QTest::newRow("6.666667 pixels") << "Pixels"
                                     << "width"
                                     << "6.666667" << 100;
    QTest::newRow("a point first") << "Inches"
                                   << "height"
                                   << ".5" << 720;
    // Reading stops at the first character that cannot continue the number, so "1,5" counts as 1
    // inch, or 1440 twips. The comma does not empty the box, unlike a letter.
    QTest::newRow("a comma ends the number") << "Inches"
                                             << "width"
                                             << "1,5" << 1440;
    QTest::newRow("a slash ends the number") << "Pixels"
                                             << "height"
                                             << "1/2" << 15;
    // Only the 2 counts, giving 2 x 15 = 30. The minus is allowed to stand in the text but does
    // not change the sign from there.
    QTest::newRow("a minus after the digits") << "Pixels"
                                              << "width"
                                              << "2-" << 30;
    // A point or a minus by itself stays in the box as the possible start of a number, with a
    // value of 0. Refusing it would make it impossible to type ".5" or "-2" key by key.
    QTest::newRow("a point alone") << "Pixels"
                                   << "width"
                                   << "." << 0;
    QTest::newRow("a minus alone") << "Inches"
                                   << "height"
                                   << "-" << 0;
    QTest::newRow("zero") << "Twips"
                          << "width"
                          << "0" << 0;
}

void TestSettingsPage::typedSizeIsStoredInTwips() {
    QFETCH(QString, unit);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(int, twips);
    ProgramFixture fx;
    frmMain& main = openSettings(fx);
    // The unit is chosen before anything is typed, because a change of unit rewrites the boxes.
    QVERIFY(user::pick(main.cmbMeasurement, unit));
    QCOMPARE(main.lblMeasurement.Caption(), unit.toStdString());
    // Both boxes first get a size that is not 0. Without that, the rows expecting 0 would pass
    // even if the typing stored nothing.
    user::typeInto(main.txtWidth, "7");
    user::typeInto(main.txtHeight, "7");
    user::typeInto(boxOf(main, box), typed);
    // The text stays exactly as typed even where only its beginning counts, as with "1,5" or
    // "1/2". Only the stored size shows how it was read.
    QCOMPARE(textOf(boxOf(main, box)), typed);
    QCOMPARE(storedOf(box), twips);
}

void TestSettingsPage::blanksAtTheEndsDisappear() {
    ProgramFixture fx;
    frmMain& main = openSettings(fx);
    auto* edit = qobject_cast<QLineEdit*>(Testing::Widget(main.txtWidth));
    user::typeInto(main.txtWidth, "12 ");
    QCOMPARE(textOf(main.txtWidth), QString("12"));
    // With the caret at the start, the space lands in front of the digits, so this covers the
    // leading blank after the trailing one above.
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Space);
    QCOMPARE(textOf(main.txtWidth), QString("12"));
    QCOMPARE(modGlobals.TargetWidthTwips, 180);
    // Pasting brings the blanks at both ends in a single change. What remains is 9, stored as 9 x
    // 15 = 135.
    user::paste(main.txtHeight, "   9  ");
    QCOMPARE(textOf(main.txtHeight), QString("9"));
    QCOMPARE(modGlobals.TargetHeightTwips, 135);
    // A blank typed first is gone before the digits come.
    user::typeInto(main.txtHeight, " 10");
    QCOMPARE(textOf(main.txtHeight), QString("10"));
    QCOMPARE(modGlobals.TargetHeightTwips, 150);
}

// Where the offending character comes early, the text is pasted whole. Typed key by key, "x12"
// would be emptied at the x and then filled again with a valid 12, and "1E5" would end as 5.
void TestSettingsPage::aTextThatIsNoSizeEmptiesTheBox_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");  // typed key by key
    QTest::addColumn<QString>("pasted"); // then pasted over it, when not empty
    QTest::addColumn<bool>("blankInside");
    QTest::newRow("a letter typed") << "Pixels"
                                    << "width"
                                    << "12a"
                                    << "" << false;
    // A blank typed straight after a digit is at the end of the text and merely disappears. To get
    // one inside, the test types 12, steps back one place and then presses the space bar, which
    // makes "1 2".
    QTest::newRow("a blank typed between digits") << "Pixels"
                                                  << "height"
                                                  << "12"
                                                  << "" << true;
    // Pasting is the direct way to an inner blank. Typed in order, the blank would vanish after
    // the 1 and the box would end up holding 12.
    QTest::newRow("a blank pasted inside") << "Inches"
                                           << "width"
                                           << ""
                                           << "1 2" << false;
    QTest::newRow("a letter first") << "Pixels"
                                    << "height"
                                    << ""
                                    << "x12" << false;
    QTest::newRow("a plus sign") << "Twips"
                                 << "width"
                                 << ""
                                 << "+12" << false;
    QTest::newRow("an exponent") << "Twips"
                                 << "height"
                                 << ""
                                 << "1E5" << false;
    QTest::newRow("a letter beyond ASCII") << "Pixels"
                                           << "width"
                                           << "" << QString::fromUtf8("12é") << false;
    QTest::newRow("full-width digits") << "Pixels"
                                       << "width"
                                       << "" << QString::fromUtf8("１２") << false;
    // Too large for a 32-bit count of twips: the box is treated as holding no size.
    QTest::newRow("30 digits in pixels") << "Pixels"
                                         << "width"
                                         << "" << QString(30, u'9') << false;
    QTest::newRow("30 digits in twips") << "Twips"
                                        << "height"
                                        << ""
                                        << "123456789012345678901234567890" << false;
    // One more than 2147483647, the largest signed 32-bit number. The test method pastes that
    // largest number afterwards and expects it to be kept.
    QTest::newRow("just too many twips") << "Twips"
                                         << "width"
                                         << ""
                                         << "2147483648" << false;
    // With both texts empty, the method still calls typeInto with nothing, which clears the 7 put
    // there first.
    QTest::newRow("deleting everything") << "Inches"
                                         << "height"
                                         << ""
                                         << "" << false;
}

void TestSettingsPage::aTextThatIsNoSizeEmptiesTheBox() {
    QFETCH(QString, unit);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(bool, blankInside);
    ProgramFixture fx;
    frmMain& main = openSettings(fx);
    QVERIFY(user::pick(main.cmbMeasurement, unit));
    TextBox& b = boxOf(main, box);
    user::typeInto(b, "7");
    // Makes sure there is a size to lose, so that the 0 expected below is the result of the
    // emptying.
    QVERIFY(storedOf(box) != 0);
    // Typing is skipped only for rows that just paste. The row with neither text must come through
    // here, or its box would keep the 7.
    if (!typed.isEmpty() || pasted.isEmpty())
        user::typeInto(b, typed);
    if (!pasted.isEmpty())
        user::paste(b, pasted);
    if (blankInside) {
        // The caret stands after the 2, so one step left puts the space between the two digits.
        QTest::keyClick(Testing::Widget(b), Qt::Key_Left);
        QTest::keyClick(Testing::Widget(b), Qt::Key_Space);
    }
    QCOMPARE(textOf(b), QString());
    // The size must go with the text. If the old one stayed behind, an empty box would still carry
    // the 105 twips of "7" pixels, or whatever the unit made of it.
    QCOMPARE(storedOf(box), 0);
    QCOMPARE(fx.messages().size(), size_t(1)); // no box: Next reports it
    // The largest count of twips still fits.
    user::paste(b, unit == "Twips" ? "2147483647" : "1");
    QVERIFY(!textOf(b).isEmpty());
}

void TestSettingsPage::choosingAUnitRewritesBothBoxes() {
    ProgramFixture fx;
    frmMain& main = openSettings(fx);
    user::typeInto(main.txtWidth, "12");
    user::typeInto(main.txtHeight, "12");
    QCOMPARE(modGlobals.TargetWidthTwips, 180);
    // 180 twips is 180 / 1440 = 0.125 inch, 180 / 15 = 12 pixels and 180 / 56.7 = 3.17460317460317
    // millimetres, the last written with 15 significant digits. The steps run in order, so each
    // starts from the text left by the one before, and a rounding loss would show up in the return
    // to 12 pixels.
    const std::pair<const char*, const char*> steps[] = {
        {"Twips", "180"}, {"Inches", "0.125"}, {"Pixels", "12"}, {"Millimeters", "3.17460317460317"}, {"Pixels", "12"}};
    for (const auto& [unit, shown] : steps) {
        QVERIFY(user::pick(main.cmbMeasurement, unit));
        QCOMPARE(textOf(main.txtWidth), QString(shown));
        QCOMPARE(textOf(main.txtHeight), QString(shown));
        QCOMPARE(main.lblMeasurement.Caption(), std::string(unit));
        // The stored size has to survive the rewriting of the text, whatever the unit.
        QCOMPARE(modGlobals.TargetWidthTwips, 180);
        QCOMPARE(modGlobals.TargetHeightTwips, 180);
    }
    // Choosing the unit already shown rewrites the boxes as well.
    user::typeInto(main.txtWidth, "12.00");
    // 12.00 pixels is stored as 180 twips, and the new text is made from that size, so the extra
    // zeros are lost.
    QVERIFY(user::pick(main.cmbMeasurement, "Pixels"));
    QCOMPARE(textOf(main.txtWidth), QString("12"));
}

void TestSettingsPage::fractionalUnitsKeepTheSizeExactly() {
    ProgramFixture fx;
    frmMain& main = openSettings(fx);
    QVERIFY(user::pick(main.cmbMeasurement, "Inches"));
    user::typeInto(main.txtWidth, "1");
    // The negative size runs alongside the positive one to show that the sign passes through
    // storing and rewriting unchanged.
    user::typeInto(main.txtHeight, "-1");
    QCOMPARE(modGlobals.TargetWidthTwips, 1440);
    QCOMPARE(modGlobals.TargetHeightTwips, -1440);
    QVERIFY(user::pick(main.cmbMeasurement, "Centimeters"));
    // 1440 / 567 = 2.53968253968254. Multiplied back by 567, the shortened text still rounds to
    // 1440, so the size does not drift.
    QCOMPARE(textOf(main.txtWidth), QString("2.53968253968254"));
    QCOMPARE(textOf(main.txtHeight), QString("-2.53968253968254"));
    QCOMPARE(modGlobals.TargetWidthTwips, 1440);
    QCOMPARE(modGlobals.TargetHeightTwips, -1440);
    QVERIFY(user::pick(main.cmbMeasurement, "Millimeters"));
    QCOMPARE(textOf(main.txtWidth), QString("25.3968253968254"));
    QCOMPARE(modGlobals.TargetWidthTwips, 1440);
    QVERIFY(user::pick(main.cmbMeasurement, "Pixels"));
    // 1440 / 15 = 96 exactly, even after the detour through two units that could not show the size
    // exactly.
    QCOMPARE(textOf(main.txtWidth), QString("96"));
    QCOMPARE(textOf(main.txtHeight), QString("-96"));
    QCOMPARE(modGlobals.TargetHeightTwips, -1440);
}

void TestSettingsPage::eachAxisUsesItsOwnTwipsPerPixel() {
    // The two numbers are the twips per pixel across and down. They differ on purpose: with equal
    // values, a mix-up of the axes would go unnoticed.
    ProgramFixture fx(15, 12);
    frmMain& main = openSettings(fx);
    user::typeInto(main.txtWidth, "10");
    user::typeInto(main.txtHeight, "10");
    // 10 x 15 = 150 across but 10 x 12 = 120 down, from the same typed number.
    QCOMPARE(modGlobals.TargetWidthTwips, 150);
    QCOMPARE(modGlobals.TargetHeightTwips, 120);
    QVERIFY(user::pick(main.cmbMeasurement, "Twips"));
    QCOMPARE(textOf(main.txtWidth), QString("150"));
    QCOMPARE(textOf(main.txtHeight), QString("120"));
    user::typeInto(main.txtWidth, "100");
    user::typeInto(main.txtHeight, "100");
    QVERIFY(user::pick(main.cmbMeasurement, "Pixels"));
    // 100 / 15 and 100 / 12 do not come out even, so seven digits are shown. Read back, 6.666667 x
    // 15 = 100.000005 and 8.333333 x 12 = 99.999996, and both round to 100 again.
    QCOMPARE(textOf(main.txtWidth), QString("6.666667"));
    QCOMPARE(textOf(main.txtHeight), QString("8.333333"));
    QCOMPARE(modGlobals.TargetWidthTwips, 100);
    QCOMPARE(modGlobals.TargetHeightTwips, 100);
}

void TestSettingsPage::choosingAUnitRewritesEmptyBoxesToo() {
    ProgramFixture fx;
    frmMain& main = openSettings(fx);
    // The height is emptied by its letters while the width has not been touched at all. Both hold
    // a size of 0, and the two ways of being empty must act alike.
    user::typeInto(main.txtHeight, "abc");
    QCOMPARE(textOf(main.txtHeight), QString());
    QVERIFY(user::pick(main.cmbMeasurement, "Twips"));
    // The stored 0 is written out as a number, so a change of unit turns an empty box into one
    // showing 0. Next refuses that as well.
    QCOMPARE(textOf(main.txtWidth), QString("0"));
    QCOMPARE(textOf(main.txtHeight), QString("0"));
    QCOMPARE(main.lblMeasurement.Caption(), std::string("Twips"));
}

void TestSettingsPage::aUnitThatGivesAnExponentEmptiesThatBox_data() {
    QTest::addColumn<QString>("width");  // typed in twips
    QTest::addColumn<QString>("height"); // typed in twips
    QTest::addColumn<QString>("unit");   // then chosen
    QTest::addColumn<QString>("widthShown");
    QTest::addColumn<int>("widthStored");
    QTest::addColumn<QString>("heightShown");
    QTest::addColumn<int>("heightStored");
    // A pixel count is written with 7 significant digits, so ten million pixels and more take the exponent form,
    // while the fractional units' 15 digits hold every size that fits in whole twips.
    QTest::newRow("the largest width: 1.431656E+08 pixels") << "2147483647"
                                                            << "15"
                                                            << "Pixels"
                                                            << "" << 0 << "1" << 15;
    // 150000000 / 15 is exactly ten million, the first count that needs the exponent form. The
    // width becomes 1440 / 15 = 96 and keeps its size. The row above has the emptied box on the
    // other axis.
    QTest::newRow("ten million pixels high: 1E+07") << "1440"
                                                    << "150000000"
                                                    << "Pixels"
                                                    << "96" << 1440 << "" << 0;
}

// The new unit's text of a stored size is in exponent form, which is no size: that box is emptied and its size
// becomes 0, while the other box keeps its size.
void TestSettingsPage::aUnitThatGivesAnExponentEmptiesThatBox() {
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, unit);
    QFETCH(QString, widthShown);
    QFETCH(int, widthStored);
    QFETCH(QString, heightShown);
    QFETCH(int, heightStored);
    ProgramFixture fx;
    frmMain& main = openSettings(fx);
    QVERIFY(user::pick(main.cmbMeasurement, "Twips"));
    user::typeInto(main.txtWidth, width);
    user::typeInto(main.txtHeight, height);
    // Both sizes must be stored in full before the unit changes, otherwise a 0 afterwards would
    // not be the work of the new unit.
    QCOMPARE(modGlobals.TargetWidthTwips, width.toInt());
    QCOMPARE(modGlobals.TargetHeightTwips, height.toInt());

    QVERIFY(user::pick(main.cmbMeasurement, unit));
    QCOMPARE(textOf(main.txtWidth), widthShown);
    QCOMPARE(modGlobals.TargetWidthTwips, widthStored);
    QCOMPARE(textOf(main.txtHeight), heightShown);
    QCOMPARE(modGlobals.TargetHeightTwips, heightStored);
    QCOMPARE(main.lblMeasurement.Caption(), unit.toStdString());
    QCOMPARE(fx.messages().size(), size_t(1)); // the welcome box only
}

// Next asks only whether both sizes differ from 0. That is why -3 is accepted, while "0.0", a lone
// point and a lone minus are refused although their boxes are not empty.
void TestSettingsPage::manualSizeIsCheckedByNext_data() {
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("120 x 90") << "120"
                              << "90" << true;
    QTest::newRow("1,5 reads as 1") << "1,5"
                                    << "90" << true;
    QTest::newRow("2/3 reads as 2") << "120"
                                    << "2/3" << true;
    QTest::newRow("a negative size") << "-3"
                                     << "90" << true;
    QTest::newRow("both empty") << ""
                                << "" << false;
    QTest::newRow("width empty") << ""
                                 << "90" << false;
    QTest::newRow("height empty") << "120"
                                  << "" << false;
    QTest::newRow("0") << "0"
                       << "90" << false;
    QTest::newRow("0.0") << "120"
                         << "0.0" << false;
    QTest::newRow("a point alone") << "."
                                   << "90" << false;
    QTest::newRow("a minus alone") << "120"
                                   << "-" << false;
    // The blank empties the width at once, so Next meets an empty box here, just as it does in the
    // row with the letter.
    QTest::newRow("a blank inside, emptied") << "1 2"
                                             << "90" << false;
    QTest::newRow("a letter, emptied") << "120"
                                       << "9a" << false;
}

void TestSettingsPage::manualSizeIsCheckedByNext() {
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(bool, accepted);
    ProgramFixture fx;
    frmMain& main = openSettings(fx);
    // Pasting delivers the row's text in one piece. Typed key by key, "1 2" would become 12 and be
    // accepted.
    user::paste(main.txtWidth, width);
    user::paste(main.txtHeight, height);
    // The start of the program has already shown a message, so only those from this index on can
    // come from Next.
    const size_t before = fx.messages().size();
    user::click(main.cmdProcced);
    if (accepted) {
        // The export window may report thumbnails it could not make (a negative size); the page says nothing.
        for (size_t i = before; i < fx.messages().size(); ++i)
            QVERIFY(fx.messages()[i].prompt != kMissingSize);
        // The main window gives way to the export window.
        QVERIFY(!Testing::Widget(main)->isVisible());
        // The main window is hidden, not unloaded.
        QVERIFY(main.IsLoaded());
        QVERIFY(exportLoaded());
    } else {
        // Exactly one message is allowed, even when both boxes are empty: the page does not
        // complain about each box separately.
        QCOMPARE(fx.messages().size(), before + 1);
        QCOMPARE(fx.messages().back().prompt, kMissingSize);
        QCOMPARE(fx.messages().back().style, 0);
        QCOMPARE(fx.messages().back().title, std::string("QuavrelThumbnailer"));
        QVERIFY(Testing::Widget(main)->isVisible());
        QVERIFY(main.fraSettings.Visible());
        QVERIFY(!exportLoaded());
    }
}

void TestSettingsPage::percentageModeNeedsAPercentage() {
    ProgramFixture fx;
    frmMain& main = openSettings(fx);
    user::click(main.optScale);
    QVERIFY(main.optScale.Value());
    // No percentage has been chosen yet, so switching the mode alone must not be enough to get
    // through.
    user::click(main.cmdProcced);
    QCOMPARE(fx.messages().back().prompt, kMissingScale);
    QCOMPARE(fx.messages().back().style, 0);
    QVERIFY(Testing::Widget(main)->isVisible());
    QVERIFY(!exportLoaded());
    QCOMPARE(user::items(main.lstScales), (QStringList{"10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%"}));
    // Next is pressed twice in this test, and this choice is the only thing changed in between, so
    // it alone accounts for the different outcome.
    QVERIFY(user::clickItem(main.lstScales, "30%"));
    QCOMPARE(main.ScaleEntry(), std::string("30%"));
    // The size boxes are empty, and in this mode nobody looks at them.
    QCOMPARE(main.txtWidth.Text(), std::string());
    const size_t before = fx.messages().size();
    user::click(main.cmdProcced);
    for (size_t i = before; i < fx.messages().size(); ++i)
        QVERIFY(fx.messages()[i].prompt != kMissingScale && fx.messages()[i].prompt != kMissingSize);
    QVERIFY(!Testing::Widget(main)->isVisible());
    QVERIFY(exportLoaded());
}

void TestSettingsPage::optionButtonsSwitchThePanelAndTheList() {
    ProgramFixture fx;
    frmMain& main = openSettings(fx);
    // These entries differ from the starting state so that the end of the test can tell kept
    // values from reset ones: 1.5 x 1440 = 2160 and 2 x 1440 = 2880 twips.
    QVERIFY(user::pick(main.cmbMeasurement, "Inches"));
    user::typeInto(main.txtWidth, "1.5");
    user::typeInto(main.txtHeight, "2");
    user::click(main.chkRatio);
    // The list is written by hand, and the loop below checks it against the form. A control later
    // added to the panel makes the test fail until it is listed here and so covered by the checks
    // on enabling.
    const std::vector<Control*> panel{&main.Label2,         &main.txtWidth,     &main.Label3,         &main.txtHeight,
                                      &main.lblMeasurement, &main.cmdGraphical, &main.cmbMeasurement, &main.chkRatio};
    for (Control* c : main.Controls())
        if (&c->ContainerOf() == static_cast<Container*>(&main.picManually))
            QVERIFY2(std::find(panel.begin(), panel.end(), c) != panel.end(), c->Name().c_str());

    user::click(main.optScale);
    QVERIFY(main.optScale.Value());
    QVERIFY(!main.optManually.Value());
    for (Control* c : panel)
        QVERIFY2(!Testing::Widget(*c)->isEnabled(), c->Name().c_str());
    QVERIFY(main.lstScales.Enabled());
    // The panel itself stays enabled. Its controls are therefore switched one by one, not by way
    // of their container.
    QVERIFY(Testing::Widget(main.picManually)->isEnabled());
    // Chosen while the list is enabled, so that the way back to manual mode has a choice to keep.
    QVERIFY(user::clickItem(main.lstScales, "50%"));
    // A disabled box takes no typing.
    QTest::keyClicks(Testing::Widget(main.txtWidth), "9");
    QCOMPARE(main.txtWidth.Text(), std::string("1.5"));

    user::click(main.optManually);
    QVERIFY(main.optManually.Value());
    QVERIFY(!main.optScale.Value());
    for (Control* c : panel)
        QVERIFY2(Testing::Widget(*c)->isEnabled(), c->Name().c_str());
    QVERIFY(!main.lstScales.Enabled());
    // Neither switch touched a text, a choice or the stored size.
    QCOMPARE(main.txtWidth.Text(), std::string("1.5"));
    QCOMPARE(main.txtHeight.Text(), std::string("2"));
    QCOMPARE(main.cmbMeasurement.Text(), std::string("Inches"));
    QCOMPARE(main.chkRatio.Value(), 1);
    QCOMPARE(main.lstScales.Text(), std::string("50%"));
    QCOMPARE(modGlobals.TargetWidthTwips, 2160);
    QCOMPARE(modGlobals.TargetHeightTwips, 2880);
}

void TestSettingsPage::createWebsiteCannotBeTicked() {
    ProgramFixture fx;
    frmMain& main = openSettings(fx);
    QVERIFY(!main.chkWebsite.Enabled());
    user::click(main.chkWebsite);
    // The mouse and the keyboard are two ways to tick a box, and a disabled one must ignore both.
    QTest::keyClick(Testing::Widget(main.chkWebsite), Qt::Key_Space);
    QCOMPARE(main.chkWebsite.Value(), 0);
    // The single message is the one from the start, so the attempts bring up no explanation
    // either.
    QCOMPARE(fx.messages().size(), size_t(1));
    QVERIFY(main.fraSettings.Visible());
}

void TestSettingsPage::previousAndNextKeepEveryChoice() {
    ProgramFixture fx;
    QVERIFY(QDir().mkpath(fx.hostPath("Thumbs")));
    QVERIFY(fx.copyFixture("images/jpg/hopper.jpg", "Photos/a.jpg"));
    // A second picture makes the selection worth checking: b.jpg is at index 1, so a list that
    // fell back to its first entry would be noticed.
    QVERIFY(fx.copyFixture("images/jpg/hopper.jpg", "Photos/b.jpg"));
    frmMain& main = user::start();
    QVERIFY(user::openFolder(main.Dir1, "Photos"));
    QVERIFY(user::toSettingsPage(main, {"b.jpg"}));
    QVERIFY(user::pick(main.cmbMeasurement, "Millimeters"));
    user::typeInto(main.txtWidth, "20");
    user::typeInto(main.txtHeight, "15");
    user::click(main.chkRatio);
    QVERIFY(user::pick(main.Drive2, "c:"));
    QVERIFY(user::openFolder(main.Dir2, "Thumbs"));
    // The mode is switched last, because it disables the size boxes, the unit and the ratio box
    // filled in above.
    user::click(main.optScale);
    QVERIFY(user::clickItem(main.lstScales, "70%"));

    user::click(main.cmdPrevious);
    QVERIFY(main.fraBrowse.Visible());
    QVERIFY(!main.fraSettings.Visible());
    QCOMPARE(main.Dir1.Path(), std::string("C:\\Photos"));
    // Both entries are checked, so the selection must be neither lost nor widened on the way back.
    QVERIFY(main.File1.Selected(1));
    QVERIFY(!main.File1.Selected(0));
    // On the selection page this button leads on to the settings, so pressing it completes the
    // round trip.
    user::click(main.cmdOK);
    QVERIFY(main.fraSettings.Visible());

    QVERIFY(main.optScale.Value());
    QCOMPARE(main.lstScales.Text(), std::string("70%"));
    QCOMPARE(main.txtWidth.Text(), std::string("20"));
    QCOMPARE(main.txtHeight.Text(), std::string("15"));
    QCOMPARE(main.cmbMeasurement.Text(), std::string("Millimeters"));
    QCOMPARE(main.lblMeasurement.Caption(), std::string("Millimeters"));
    QCOMPARE(main.chkRatio.Value(), 1);
    QCOMPARE(main.Dir2.Path(), std::string("C:\\Thumbs"));
    // 20 x 56.7 = 1134 exactly, and 15 x 56.7 = 850.5 goes to the even 850. The sizes outlast both
    // the change of mode and the trip between the pages.
    QCOMPARE(modGlobals.TargetWidthTwips, 1134);
    QCOMPARE(modGlobals.TargetHeightTwips, 850);
    // What the export will read.
    QVERIFY(main.ScaleMode());
    QCOMPARE(main.ScaleEntry(), std::string("70%"));
    QVERIFY(main.KeepProportions());
    QCOMPARE(main.DestinationFolder(), std::string("C:\\Thumbs"));
}

void TestSettingsPage::destinationListsStartInTheCurrentFolder() {
    ProgramFixture fx;
    QVERIFY(QDir().mkpath(fx.hostPath("Work/Out")));
    // The current folder belongs to the whole process, so it is noted here and put back once the
    // page is open. Left changed, it would carry over into the tests that follow.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(fx.hostPath("Work")));
    // The program must start while Work is current, since that is where the destination lists take
    // their first folder from.
    frmMain& main = openSettings(fx);
    QDir::setCurrent(before);
    QCOMPARE(main.Dir2.Path(), std::string("C:\\Work"));
    QCOMPARE(main.Drive2.Drive(), std::string("c:"));
    QCOMPARE(main.DestinationFolder(), std::string("C:\\Work"));
    QVERIFY(user::openFolder(main.Dir2, "Out"));
    QCOMPARE(main.DestinationFolder(), std::string("C:\\Work\\Out"));
    // The root keeps its closing backslash, whereas Work and Out are reported without one. Code
    // that appends a file name has to allow for both forms.
    QVERIFY(user::openFolder(main.Dir2, "c:\\"));
    QCOMPARE(main.DestinationFolder(), std::string("C:\\"));
    // The selection page's lists were pointed at the root.
    QCOMPARE(main.Dir1.Path(), std::string("C:\\"));
}

void TestSettingsPage::aDestinationDriveThatIsNotReadyFallsBackToDriveC() {
    ProgramFixture fx;
    QVERIFY(QDir().mkpath(fx.hostPath("Thumbs")));
    fx.addDrive('D', "DATA");
    // E is the drive that is not ready. It has no label either, which is why it is picked below as
    // plain "e:" while D carries its name in brackets.
    fx.addDrive('E', {}, false);
    frmMain& main = openSettings(fx);
    // Moving to D first matters: the fallback can then be seen to go to drive C and not to the
    // last drive that worked.
    QVERIFY(user::pick(main.Drive2, "d: [DATA]"));
    QCOMPARE(main.Dir2.Path(), std::string("D:\\"));
    QVERIFY(user::pick(main.Drive2, "e:"));
    QCOMPARE(fx.messages().back().prompt, std::string("ERROR!"));
    QCOMPARE(fx.messages().back().style, 0);
    // After the failure the two lists disagree: the drive box still shows e: while the folder list
    // is back on C. The destination follows the folder list, so the thumbnails would go to C:\.
    QCOMPARE(main.Drive2.Drive(), std::string("e:"));
    QCOMPARE(main.Dir2.Path(), std::string("C:\\"));
    QCOMPARE(main.DestinationFolder(), std::string("C:\\"));
    // The selection page's lists are not touched.
    QCOMPARE(main.Drive1.Drive(), std::string("c:"));
}

// Supplies main with an application object, which the widgets need before they can be created. The
// moc file included after it is required because the Q_OBJECT class is defined in a source file
// and not in a header.
QTEST_MAIN(TestSettingsPage)
#include "tst_settings.moc"
