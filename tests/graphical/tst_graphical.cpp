// The window in which the thumbnail size is drawn with the mouse, driven through the settings page's Graphical
// button: what the status bar shows, what a click writes into the size boxes and stores, and what the window
// shows on screen.
#include "frmGraphical.h"
#include "frmMain.h"
#include "programfixture.h"
#include "wizard_state.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Starts the program, turns to the settings page with one picture selected and chooses `unit` in the unit list.
frmMain& openSettingsPage(ProgramFixture& fx, const QString& unit) {
    QFile picture(fx.hostPath("a.jpg"));
    picture.open(QIODevice::WriteOnly);
    picture.close();
    frmMain& main = forms::Instance<frmMain>();
    main.Load();
    main.File1.SetSelected(0, true);
    QTest::mouseClick(forms::Testing::Widget(main.cmdOK), Qt::LeftButton);
    main.cmbMeasurement.SetText(unit.toStdString());
    main.cmbMeasurement_Click();
    return main;
}

// True once the window stands maximised on the screen; the window system may maximise it a little after the show.
bool waitUntilOnScreen(QWidget* w) {
    return QTest::qWaitForWindowExposed(w) &&
           QTest::qWaitFor([w] { return w->frameGeometry() == w->screen()->availableGeometry(); });
}

// Presses Graphical and runs `inside` while the modal window is open. False when `inside` did not run in the open
// window, or left it open (it is then closed, so that the test goes on).
bool whileOpen(frmMain& main, const std::function<void(frmGraphical&)>& inside) {
    bool ranInOpenWindow = false;
    bool leftOpen = false;
    QTimer::singleShot(0, [&] {
        frmGraphical& g = forms::Instance<frmGraphical>();
        ranInOpenWindow = g.IsLoaded() && waitUntilOnScreen(forms::Testing::Widget(g));
        inside(g);
        if (g.IsLoaded()) {
            leftOpen = true;
            forms::Testing::Widget(g)->close();
        }
    });
    QTest::mouseClick(forms::Testing::Widget(main.cmdGraphical), Qt::LeftButton);
    return ranInOpenWindow && !leftOpen;
}

QPoint pixelsOf(double xTwips, double yTwips) {
    return QPoint(qRound(xTwips / forms::Screen::TwipsPerPixelX()), qRound(yTwips / forms::Screen::TwipsPerPixelY()));
}

// A pointer move, delivered as the window system delivers it: to the control under the pointer, if any.
void moveTo(frmGraphical& g, QPointF pixels) {
    QWidget* target = forms::Testing::Widget(g)->childAt(pixels.toPoint());
    if (!target)
        target = forms::Testing::Widget(g);
    const QPointF local = pixels - QPointF(target->mapTo(forms::Testing::Widget(g), QPoint(0, 0)));
    QMouseEvent move(QEvent::MouseMove, local, target->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
}

// A pointer move to a place in twips that need not fall on a whole pixel.
void moveToTwips(frmGraphical& g, double xTwips, double yTwips) {
    moveTo(g, QPointF(xTwips / forms::Screen::TwipsPerPixelX(), yTwips / forms::Screen::TwipsPerPixelY()));
}

void clickAt(frmGraphical& g, QPoint pixels) {
    QTest::mouseClick(forms::Testing::Widget(g), Qt::LeftButton, {}, pixels);
}

QString status(const frmGraphical& g) {
    return QString::fromStdString(g.StatusBar1.SimpleText());
}
QString text(const forms::TextBox& box) {
    return QString::fromStdString(box.Text());
}

// What the window shows now, as the screen holds it. (QWidget::grab() would repaint the window itself, which drops
// the drawing just as an uncovered window does.)
QImage screenshot(QWidget* w) {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return w->screen()->grabWindow(w->winId()).toImage();
}

bool isDark(QRgb c) {
    return qGray(c) < 80;
}

// Whether a drawn pixel lies within two pixels of `at`.
bool drawnNear(const QImage& shot, QPoint at) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (shot.valid(at.x() + dx, at.y() + dy) && isDark(shot.pixel(at.x() + dx, at.y() + dy)))
                return true;
    return false;
}

// Whether anything is drawn in the drawing area, above the status bar.
bool anythingDrawn(const QImage& shot, int drawingHeight) {
    for (int y = 0; y < drawingHeight; ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (isDark(shot.pixel(x, y)))
                return true;
    return false;
}

// Whether the outline of the rectangle from the fixed corner to `pointer` is on screen, checked on each side.
bool outlineTo(const QImage& shot, QPoint pointer) {
    const QPoint corner = pixelsOf(250, 250);
    const int midX = (corner.x() + pointer.x()) / 2;
    const int midY = (corner.y() + pointer.y()) / 2;
    return drawnNear(shot, {midX, corner.y()}) && drawnNear(shot, {midX, pointer.y()}) &&
           drawnNear(shot, {corner.x(), midY}) && drawnNear(shot, {pointer.x(), midY});
}

} // namespace

class TestGraphical : public QObject {
    Q_OBJECT
private slots:
    // The fixture gives fresh windows, but the wizard state outlives them: every test starts at a stored size of 0.
    void init() { modGlobals = WizardState{}; }

    void windowOpensMaximisedWithoutFigure();
    void figureFollowsPointerWithoutTraces();
    void clickBeforeTwoMovesTakes250Twips_data();
    void clickBeforeTwoMovesTakes250Twips();
    void sizeIsShownOneMoveLate();
    void distancesFromTheCornerArePositive_data();
    void distancesFromTheCornerArePositive();
    void figureEndingOnTheCornerIsRefusedByNext_data();
    void figureEndingOnTheCornerIsRefusedByNext();
    void widthAndHeightUseTheirOwnTwipsPerPixel_data();
    void widthAndHeightUseTheirOwnTwipsPerPixel();
    void heightBoxChangesBeforeWidthBox();
    void closeBoxWritesNothing();
    void statusBarIsNotPartOfTheDrawingArea();
    void everyOpeningStartsAfresh();
    void f1OpensHelpWhileOpen_data();
    void f1OpensHelpWhileOpen();
};

void TestGraphical::windowOpensMaximisedWithoutFigure() {
    ProgramFixture fx;
    frmMain& main = openSettingsPage(fx, "Twips");
    QString caption, shownStatus;
    bool maximised = false, cross = false, sizable = false, keyPreview = false, barAlongBottom = false;
    bool drawnAtOpening = true;
    QSize normalSize;
    QVERIFY(whileOpen(main, [&](frmGraphical& g) {
        QWidget* w = forms::Testing::Widget(g);
        caption = QString::fromStdString(g.Caption());
        maximised = w->isMaximized() && w->frameGeometry() == w->screen()->availableGeometry();
        normalSize = w->normalGeometry().size();
        cross = w->cursor().shape() == Qt::CrossCursor;
        sizable = w->minimumSize() != w->maximumSize() && (w->windowFlags() & Qt::WindowMinimizeButtonHint) &&
                  (w->windowFlags() & Qt::WindowMaximizeButtonHint);
        keyPreview = g.KeyPreview();
        const QWidget* bar = forms::Testing::Widget(g.StatusBar1);
        barAlongBottom = bar->geometry() == QRect(0, w->height() - 19, w->width(), 19);
        shownStatus = status(g);
        drawnAtOpening = anythingDrawn(screenshot(w), bar->y());
        clickAt(g, {300, 300});
    }));
    QCOMPARE(caption, QString("Define the size graphically"));
    QVERIFY(maximised);
    QCOMPARE(normalSize, QSize(6210 / 15, 5580 / 15));
    QVERIFY(cross);
    QVERIFY(sizable);
    QVERIFY(keyPreview);
    QVERIFY(barAlongBottom);
    // The start-up run has measured and drawn, but the drawing was made before the window was on screen.
    QCOMPARE(shownStatus, QString("250  x  250 Twips"));
    QVERIFY(!drawnAtOpening);
}

void TestGraphical::figureFollowsPointerWithoutTraces() {
    ProgramFixture fx;
    frmMain& main = openSettingsPage(fx, "Twips");
    const QPoint first(200, 150), second(100, 100), third(140, 60);
    bool firstShown = false, secondShown = false, firstGone = false, penBlack3 = false;
    bool goneAfterRepaint = false, backAfterMove = false, secondGoneAfterRepaint = false;
    QVERIFY(whileOpen(main, [&](frmGraphical& g) {
        QWidget* w = forms::Testing::Widget(g);
        const int drawingHeight = forms::Testing::Widget(g.StatusBar1)->y();
        moveTo(g, first);
        firstShown = outlineTo(screenshot(w), first);
        moveTo(g, second);
        const QImage shot = screenshot(w);
        secondShown = outlineTo(shot, second);
        // Where only the first, larger outline ran, nothing is left of it.
        firstGone = !drawnNear(shot, {first.x(), 80}) && !drawnNear(shot, {150, first.y()});
        // Across the top side: three pixels of pure black.
        int black = 0;
        for (int y = 0; y < 40; ++y)
            black += shot.pixel(58, y) == qRgb(0, 0, 0) ? 1 : 0;
        penBlack3 = black == 3;
        // A repaint the program did not ask for, as when the window was covered and is uncovered again.
        w->repaint();
        goneAfterRepaint = !anythingDrawn(screenshot(w), drawingHeight);
        moveTo(g, third);
        const QImage again = screenshot(w);
        backAfterMove = outlineTo(again, third);
        secondGoneAfterRepaint = !drawnNear(again, {58, second.y()});
        clickAt(g, third);
    }));
    QVERIFY(firstShown);
    QVERIFY(secondShown);
    QVERIFY(firstGone);
    QVERIFY(penBlack3);
    QVERIFY(goneAfterRepaint);
    QVERIFY(backAfterMove);
    QVERIFY(secondGoneAfterRepaint);
}

void TestGraphical::clickBeforeTwoMovesTakes250Twips_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("moves");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("storedTwips");
    struct Row {
        const char* unit;
        const char* number;
        int stored;
    };
    const Row rows[] = {{"Twips", "250", 250},
                        {"Pixels", "16", 240},
                        {"Inches", "0.1736111", 250},
                        {"Centimeters", "0.4409171", 250},
                        {"Millimeters", "4.409171", 250}};
    for (const Row& r : rows)
        for (int moves : {0, 1})
            QTest::addRow("%s, %d move(s)", r.unit, moves) << r.unit << moves << r.number << r.stored;
}

void TestGraphical::clickBeforeTwoMovesTakes250Twips() {
    QFETCH(QString, unit);
    QFETCH(int, moves);
    QFETCH(QString, number);
    QFETCH(int, storedTwips);
    ProgramFixture fx;
    frmMain& main = openSettingsPage(fx, unit);
    QString shown;
    QVERIFY(whileOpen(main, [&](frmGraphical& g) {
        if (moves == 1)
            moveTo(g, QPoint(300, 200));
        shown = status(g);
        clickAt(g, {300, 200});
    }));
    QCOMPARE(shown, number + "  x  " + number + " " + unit);
    QCOMPARE(text(main.txtHeight), number);
    QCOMPARE(text(main.txtWidth), number);
    QCOMPARE(modGlobals.TargetHeightTwips, storedTwips);
    QCOMPARE(modGlobals.TargetWidthTwips, storedTwips);
    QVERIFY(!fx.ended());
}

void TestGraphical::sizeIsShownOneMoveLate() {
    ProgramFixture fx;
    frmMain& main = openSettingsPage(fx, "Inches");
    QString afterFirst, afterSecond;
    QVERIFY(whileOpen(main, [&](frmGraphical& g) {
        moveToTwips(g, 1690, 1690);
        afterFirst = status(g);
        moveTo(g, QPoint(300, 200));
        afterSecond = status(g);
        clickAt(g, {300, 200});
    }));
    QCOMPARE(afterFirst, QString("0.1736111  x  0.1736111 Inches"));
    QCOMPARE(afterSecond, QString("1  x  1 Inches"));
    QCOMPARE(text(main.txtWidth), QString("1"));
    QCOMPARE(text(main.txtHeight), QString("1"));
    QCOMPARE(modGlobals.TargetWidthTwips, 1440);
    QCOMPARE(modGlobals.TargetHeightTwips, 1440);
}

void TestGraphical::distancesFromTheCornerArePositive_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QPoint>("pointer"); // pixels, at 15 twips per pixel
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<int>("widthTwips");
    QTest::addColumn<int>("heightTwips");
    // (2, 4) pixels are 30 and 60 twips: 220 and 190 twips left of and above the corner.
    QTest::newRow("left and above, Twips") << "Twips" << QPoint(2, 4) << "220"
                                           << "190" << 220 << 190;
    QTest::newRow("left and above, Inches") << "Inches" << QPoint(2, 4) << "0.1527778"
                                            << "0.1319444" << 220 << 190;
    QTest::newRow("left and above, Millimeters") << "Millimeters" << QPoint(2, 4) << "3.88007"
                                                 << "3.35097" << 220 << 190;
    QTest::newRow("left and below, Twips") << "Twips" << QPoint(5, 60) << "175"
                                           << "650" << 175 << 650;
    // 1050 and 45 twips: 53.3 and 13.7 pixels from the corner, rounded down.
    QTest::newRow("right and above, Pixels") << "Pixels" << QPoint(70, 3) << "53"
                                             << "13" << 53 * 15 << 13 * 15;
}

void TestGraphical::distancesFromTheCornerArePositive() {
    QFETCH(QString, unit);
    QFETCH(QPoint, pointer);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(int, widthTwips);
    QFETCH(int, heightTwips);
    ProgramFixture fx;
    frmMain& main = openSettingsPage(fx, unit);
    QString shown;
    QVERIFY(whileOpen(main, [&](frmGraphical& g) {
        moveTo(g, pointer);
        moveTo(g, QPoint(300, 300));
        shown = status(g);
        clickAt(g, {300, 300});
    }));
    QCOMPARE(shown, width + "  x  " + height + " " + unit);
    QCOMPARE(text(main.txtWidth), width);
    QCOMPARE(text(main.txtHeight), height);
    QCOMPARE(modGlobals.TargetWidthTwips, widthTwips);
    QCOMPARE(modGlobals.TargetHeightTwips, heightTwips);
}

void TestGraphical::figureEndingOnTheCornerIsRefusedByNext_data() {
    QTest::addColumn<QString>("unit");
    QTest::newRow("Twips") << "Twips";
    QTest::newRow("Pixels") << "Pixels";
}

void TestGraphical::figureEndingOnTheCornerIsRefusedByNext() {
    QFETCH(QString, unit);
    ProgramFixture fx;
    frmMain& main = openSettingsPage(fx, unit);
    QString shown;
    QVERIFY(whileOpen(main, [&](frmGraphical& g) {
        moveToTwips(g, 250, 250);
        moveTo(g, QPoint(300, 300));
        shown = status(g);
        clickAt(g, {300, 300});
    }));
    QCOMPARE(shown, "0  x  0 " + unit);
    QCOMPARE(text(main.txtWidth), QString("0"));
    QCOMPARE(text(main.txtHeight), QString("0"));
    QCOMPARE(modGlobals.TargetWidthTwips, 0);
    QCOMPARE(modGlobals.TargetHeightTwips, 0);

    const size_t before = fx.messages().size();
    QTest::mouseClick(forms::Testing::Widget(main.cmdProcced), Qt::LeftButton);
    QCOMPARE(fx.messages().size(), before + 1);
    QCOMPARE(QString::fromStdString(fx.messages().back().prompt),
             QString("Missing or invalid dimensions for thumbnail!"));
    QCOMPARE(fx.messages().back().style, forms::vbOKOnly);
    QVERIFY(main.IsVisible());
    QVERIFY(main.fraSettings.Visible());
    for (forms::Form* f : forms::LoadedForms())
        QVERIFY(f->Name() != "frmExport");
}

void TestGraphical::widthAndHeightUseTheirOwnTwipsPerPixel_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("atOpening");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<int>("widthTwips");
    QTest::addColumn<int>("heightTwips");
    // 250 twips are 16.7 pixels across and 20.8 down; the pointer at (70, 70) pixels stands at 1050, 840 twips.
    QTest::newRow("Pixels") << "Pixels"
                            << "16  x  20 Pixels"
                            << "53"
                            << "49" << 53 * 15 << 49 * 12;
    QTest::newRow("Twips") << "Twips"
                           << "250  x  250 Twips"
                           << "800"
                           << "590" << 800 << 590;
}

void TestGraphical::widthAndHeightUseTheirOwnTwipsPerPixel() {
    QFETCH(QString, unit);
    QFETCH(QString, atOpening);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(int, widthTwips);
    QFETCH(int, heightTwips);
    ProgramFixture fx(15, 12);
    frmMain& main = openSettingsPage(fx, unit);
    QString opened, shown;
    QVERIFY(whileOpen(main, [&](frmGraphical& g) {
        opened = status(g);
        moveTo(g, QPoint(70, 70));
        moveTo(g, QPoint(300, 300));
        shown = status(g);
        clickAt(g, {300, 300});
    }));
    QCOMPARE(opened, atOpening);
    QCOMPARE(shown, width + "  x  " + height + " " + unit);
    QCOMPARE(text(main.txtWidth), width);
    QCOMPARE(text(main.txtHeight), height);
    QCOMPARE(modGlobals.TargetWidthTwips, widthTwips);
    QCOMPARE(modGlobals.TargetHeightTwips, heightTwips);
}

void TestGraphical::heightBoxChangesBeforeWidthBox() {
    ProgramFixture fx;
    frmMain& main = openSettingsPage(fx, "Twips");
    // Each change is noted with the stored size of the other box at that moment.
    QStringList changes;
    const auto heightChange = main.txtHeight.Change;
    const auto widthChange = main.txtWidth.Change;
    main.txtHeight.Change = [&, heightChange] {
        changes << QString("height, width stored %1").arg(modGlobals.TargetWidthTwips);
        heightChange();
    };
    main.txtWidth.Change = [&, widthChange] {
        changes << QString("width, height stored %1").arg(modGlobals.TargetHeightTwips);
        widthChange();
    };
    QVERIFY(whileOpen(main, [&](frmGraphical& g) { clickAt(g, {300, 300}); }));
    QCOMPARE(changes, QStringList({"height, width stored 0", "width, height stored 250"}));
    QCOMPARE(modGlobals.TargetWidthTwips, 250);
}

void TestGraphical::closeBoxWritesNothing() {
    ProgramFixture fx;
    frmMain& main = openSettingsPage(fx, "Twips");
    main.txtWidth.SetText("123");
    main.txtHeight.SetText("456");
    bool closed = false;
    QVERIFY(whileOpen(main, [&](frmGraphical& g) {
        moveTo(g, QPoint(200, 150));
        moveTo(g, QPoint(100, 100));
        forms::Testing::Widget(g)->close();
        closed = !g.IsLoaded() && !g.IsVisible();
    }));
    QVERIFY(closed);
    QCOMPARE(text(main.txtWidth), QString("123"));
    QCOMPARE(text(main.txtHeight), QString("456"));
    QCOMPARE(modGlobals.TargetWidthTwips, 123);
    QCOMPARE(modGlobals.TargetHeightTwips, 456);
    QVERIFY(!fx.ended());
    QVERIFY(main.IsLoaded());
}

void TestGraphical::statusBarIsNotPartOfTheDrawingArea() {
    ProgramFixture fx;
    frmMain& main = openSettingsPage(fx, "Twips");
    QString afterMoveOverBar;
    bool openAfterClickOnBar = false;
    QVERIFY(whileOpen(main, [&](frmGraphical& g) {
        QWidget* bar = forms::Testing::Widget(g.StatusBar1);
        moveTo(g, QPoint(100, 100));
        moveTo(g, QPoint(bar->width() / 2, bar->y() + bar->height() / 2));
        afterMoveOverBar = status(g);
        QTest::mouseClick(bar, Qt::LeftButton);
        openAfterClickOnBar = g.IsLoaded();
        clickAt(g, {100, 100});
    }));
    // Had the move over the bar reached the window, it would have shown the figure up to (100, 100) pixels.
    QCOMPARE(afterMoveOverBar, QString("250  x  250 Twips"));
    QVERIFY(openAfterClickOnBar);
    QCOMPARE(text(main.txtWidth), QString("250"));
}

void TestGraphical::everyOpeningStartsAfresh() {
    ProgramFixture fx;
    frmMain& main = openSettingsPage(fx, "Twips");
    QVERIFY(whileOpen(main, [&](frmGraphical& g) {
        moveTo(g, QPoint(100, 100));
        moveTo(g, QPoint(300, 300));
        clickAt(g, {300, 300});
    }));
    QCOMPARE(text(main.txtWidth), QString("1250"));
    QString reopened;
    QVERIFY(whileOpen(main, [&](frmGraphical& g) {
        reopened = status(g);
        clickAt(g, {300, 300});
    }));
    QCOMPARE(reopened, QString("250  x  250 Twips"));
    QCOMPARE(text(main.txtWidth), QString("250"));
    QCOMPARE(modGlobals.TargetHeightTwips, 250);
}

void TestGraphical::f1OpensHelpWhileOpen_data() {
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("F1") << Qt::KeyboardModifiers();
    QTest::newRow("Shift+F1") << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("Ctrl+F1") << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Alt+F1") << Qt::KeyboardModifiers(Qt::AltModifier);
}

void TestGraphical::f1OpensHelpWhileOpen() {
    QFETCH(Qt::KeyboardModifiers, modifiers);
    ProgramFixture fx;
    frmMain& main = openSettingsPage(fx, "Twips");
    int helpWhileOpen = -1;
    bool openAfterOtherKeys = false;
    QVERIFY(whileOpen(main, [&](frmGraphical& g) {
        QTest::keyClick(forms::Testing::Widget(g), Qt::Key_F1, modifiers);
        helpWhileOpen = g.IsLoaded() ? fx.helpRequests() : -1;
        // No key closes the window, and only F1 asks for help.
        QTest::keyClick(forms::Testing::Widget(g), Qt::Key_Escape);
        QTest::keyClick(forms::Testing::Widget(g), Qt::Key_Return);
        QTest::keyClick(forms::Testing::Widget(g), Qt::Key_F2);
        openAfterOtherKeys = g.IsLoaded();
        clickAt(g, {300, 300});
    }));
    QCOMPARE(helpWhileOpen, 1);
    QVERIFY(openAfterOtherKeys);
    QCOMPARE(fx.helpRequests(), 1);
    QCOMPARE(fx.helpFiles().front(), main.CommonDialog1.HelpFile);
}

QTEST_MAIN(TestGraphical)
#include "tst_graphical.moc"
