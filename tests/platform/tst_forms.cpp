// The forms run time as the windows rely on it: events, nesting, modal windows, the end of the program,
// places in twips, key preview and the list-like controls.
#include "forms_testing.h"
#include "frmExport.h"
#include "frmMain.h"
#include "programfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <map>

using namespace forms;

namespace {

// A window with a few controls, for the tests below.
class TestForm : public Form {
public:
    TestForm() : Form("TestForm") {
        SetClientSize(6000, 4500);
        SetKeyPreview(true);
        FormLoad = [this] { log.push_back("load"); };
        FormUnload = [this] { log.push_back("unload"); };
        KeyDown = [this](int16_t& code, int16_t shift) { keys.emplace_back(code, shift); };
    }
    Frame fra{*this, "fra", "Group", {150, 150, 3000, 3000}};
    TextBox txt{fra, "txt", "", {150, 300, 1500, 300}, 0};
    OptionButton optA{fra, "optA", "A", {150, 900, 1200, 300}, 1};
    OptionButton optB{fra, "optB", "B", {150, 1200, 1200, 300}, 2};
    OptionButton optC{*this, "optC", "C", {3300, 150, 1200, 300}, 3};
    ComboBox cmb{*this, "cmb", {3300, 600, 1500, 300}, 4};
    ListBox lst{*this, "lst", {3300, 1050, 1500, 1200}, 5};
    CommandButton cmd{*this, "cmd", "Go", {3300, 2400, 1500, 450}, 6};
    Label lbl{*this, "lbl", "Label", {3300, 3000, 600, 195}};
    std::vector<std::string> log;
    std::vector<std::pair<int, int>> keys;
};

class SecondForm : public Form {
public:
    SecondForm() : Form("SecondForm") {
        FormUnload = [this] { unloaded = true; };
    }
    TextBox txt{*this, "txt", "", {0, 0, 1500, 300}, 0};
    bool unloaded = false;
};

} // namespace

class TestForms : public QObject {
    Q_OBJECT
private slots:
    void changeEventsNestOnEveryChangeOfTheText();
    void keyPreviewSeesKeysFirstAndLeavesThem();
    void keyPreviewSeesAPropagatedKeyOnce();
    void modalShowReturnsWhenTheWindowIsUnloaded();
    void endStopsTheHandlerThatCalledItAndEveryCaller();
    void endFromANestedModalLoopStopsTheOuterHandler();
    void closeBoxRunsUnload();
    void loadedFormsAreInLoadOrder();
    void placesAreTwipsOnEachAxis_data();
    void placesAreTwipsOnEachAxis();
    void pixelContainersPlaceInPixels();
    void optionButtonsGroupByContainer();
    void comboKeepsItemsSortedAndChoosesSilentlyFromCode();
    void listTextIsEmptyWhileNothingIsSelected();
    void messageBoxesCarryTheTitleAndStyle();
    void messageBoxShowsItsDetails();
    void messageBoxHasItsIconOrNoIndent_data();
    void messageBoxHasItsIconOrNoIndent();
    void frameRunsAroundItsFirstControl_data();
    void frameRunsAroundItsFirstControl();
    void labelSizesItselfWithItsLeftEdgeFixed();
    void aRunThatYieldsOftenPaintsAtAPaceAndShowsItsLastState();
    void tabOrderFollowsTabIndexes();
    void timersTickWhileTheirWindowIsLoaded();
    void picturesFailWithTheirKind_data();
    void picturesFailWithTheirKind();
    void savesInTurnLandInOrder_data();
    void savesInTurnLandInOrder();
    void canvasShowsItsBackgroundWhereNothingIsDrawn_data();
    void canvasShowsItsBackgroundWhereNothingIsDrawn();
    void unloadedWindowComesBackFresh();
    void aControlTakesItsWidgetAlong();
};

void TestForms::changeEventsNestOnEveryChangeOfTheText() {
    ProgramFixture fx;
    auto& f = Instance<TestForm>();
    int depth = 0, maxDepth = 0, runs = 0;
    std::vector<std::string> seen;
    // Like the size boxes: trims its own text, which raises the handler again inside the write.
    f.txt.Change = [&] {
        ++runs;
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        std::string t = f.txt.Text();
        const auto a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
        f.txt.SetText(a == std::string::npos ? "" : t.substr(a, b - a + 1));
        seen.push_back(f.txt.Text());
        --depth;
    };
    f.txt.SetText(" 12 ");
    QCOMPARE(runs, 2);
    QCOMPARE(maxDepth, 2);
    QCOMPARE(f.txt.Text(), std::string("12"));
    // The nested run finishes first and the outer one then reads the same text.
    QCOMPARE(seen, (std::vector<std::string>{"12", "12"}));

    runs = 0;
    f.txt.SetText("12");
    QCOMPARE(runs, 0); // the same text again raises nothing

    // Typing raises it too, once per key.
    f.Show();
    Testing::Widget(f.txt)->setFocus();
    QTest::keyClicks(Testing::Widget(f.txt), "34");
    QCOMPARE(runs, 2);
    QCOMPARE(f.txt.Text(), std::string("1234"));
}

void TestForms::keyPreviewSeesKeysFirstAndLeavesThem() {
    ProgramFixture fx;
    auto& f = Instance<TestForm>();
    f.Show();
    std::string textWhenSeen = "unset";
    f.KeyDown = [&](int16_t& code, int16_t shift) {
        f.keys.emplace_back(code, shift);
        textWhenSeen = f.txt.Text();
    };
    QTest::keyClick(Testing::Widget(f.txt), Qt::Key_A);
    QCOMPARE(f.keys.size(), size_t(1));
    QCOMPARE(f.keys[0].first, int('A'));
    QCOMPARE(textWhenSeen, std::string()); // seen before the box took it
    QCOMPARE(f.txt.Text(), std::string("a"));

    f.keys.clear();
    // The modifier keys arrive first, each a key of its own.
    QTest::keyClick(Testing::Widget(f.txt), Qt::Key_F1, Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(f.keys.back(), std::make_pair(int(vbKeyF1), 3));
    QTest::keyClick(Testing::Widget(f.cmd), Qt::Key_F1, Qt::AltModifier);
    QCOMPARE(f.keys.back(), std::make_pair(int(vbKeyF1), 4));
    QCOMPARE(std::count(f.keys.begin(), f.keys.end(), std::make_pair(int(vbKeyF1), 4)), 1);
}

void TestForms::keyPreviewSeesAPropagatedKeyOnce() {
    ProgramFixture fx;
    auto& f = Instance<TestForm>();
    f.Show();
    // A button does not take F5, so the key travels on to the frame and the window.
    QTest::keyClick(Testing::Widget(f.cmd), Qt::Key_F5);
    QCOMPARE(f.keys.size(), size_t(1));
    QCOMPARE(f.keys[0].first, 116);
}

void TestForms::modalShowReturnsWhenTheWindowIsUnloaded() {
    ProgramFixture fx;
    auto& main = Instance<TestForm>();
    main.Show();
    bool ranInside = false;
    QTimer::singleShot(0, [&] {
        ranInside = Instance<SecondForm>().IsVisible();
        Instance<SecondForm>().Unload();
    });
    main.cmd.Click = [&] {
        main.log.push_back("before");
        Instance<SecondForm>().Show(vbModal);
        main.log.push_back("after");
    };
    QTest::mouseClick(Testing::Widget(main.cmd), Qt::LeftButton);
    QVERIFY(ranInside);
    QCOMPARE(main.log, (std::vector<std::string>{"load", "before", "after"}));
    QVERIFY(!fx.ended());
}

void TestForms::endStopsTheHandlerThatCalledItAndEveryCaller() {
    ProgramFixture fx;
    auto& f = Instance<TestForm>();
    f.Show();
    std::vector<std::string> log;
    f.txt.Change = [&] {
        log.push_back("change");
        End();
    };
    f.cmd.Click = [&] {
        log.push_back("click");
        f.txt.SetText("x"); // ends the program inside
        log.push_back("after the write");
    };
    f.lst.Click = [&] { log.push_back("list"); };
    QTest::mouseClick(Testing::Widget(f.cmd), Qt::LeftButton);
    QVERIFY(fx.ended());
    QCOMPARE(log, (std::vector<std::string>{"click", "change"}));
    QVERIFY(!f.IsVisible());
    // Nothing runs any more, whatever the user does.
    f.lst.AddItem("one");
    QTest::mouseClick(Testing::Widget(f.cmd), Qt::LeftButton);
    QCOMPARE(log.size(), size_t(2));
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, DoEvents());
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, MsgBox("late"));
}

void TestForms::endFromANestedModalLoopStopsTheOuterHandler() {
    ProgramFixture fx;
    auto& main = Instance<TestForm>();
    main.Show();
    bool afterModal = false;
    QTimer::singleShot(0, [&] {
        try {
            Instance<SecondForm>().txt.SetText("end");
        } catch (const ProgramEnded&) {
        }
    });
    Instance<SecondForm>().txt.Change = [] { End(); };
    main.cmd.Click = [&] {
        Instance<SecondForm>().Show(vbModal);
        afterModal = true;
    };
    QTest::mouseClick(Testing::Widget(main.cmd), Qt::LeftButton);
    QVERIFY(fx.ended());
    QVERIFY(!afterModal);
    QVERIFY(!Instance<SecondForm>().IsVisible());
}

void TestForms::closeBoxRunsUnload() {
    ProgramFixture fx;
    auto& f = Instance<TestForm>();
    f.Show();
    Testing::Widget(f)->close();
    QCOMPARE(f.log, (std::vector<std::string>{"load", "unload"}));
    QVERIFY(!f.IsVisible());
    QVERIFY(LoadedForms().empty());
}

void TestForms::loadedFormsAreInLoadOrder() {
    ProgramFixture fx;
    Instance<SecondForm>().Load();
    Instance<TestForm>().Show();
    const auto loaded = LoadedForms();
    QCOMPARE(loaded.size(), size_t(2));
    QCOMPARE(loaded[0]->Name(), std::string("SecondForm"));
    QCOMPARE(loaded[1]->Name(), std::string("TestForm"));
}

void TestForms::placesAreTwipsOnEachAxis_data() {
    QTest::addColumn<float>("tppX");
    QTest::addColumn<float>("tppY");
    QTest::newRow("96 dpi") << 15.0f << 15.0f;
    QTest::newRow("120 dpi") << 12.0f << 12.0f;
    QTest::newRow("different axes") << 15.0f << 12.0f;
}

void TestForms::placesAreTwipsOnEachAxis() {
    QFETCH(float, tppX);
    QFETCH(float, tppY);
    ProgramFixture fx(tppX, tppY);
    auto& f = Instance<TestForm>();
    QCOMPARE(Testing::Widget(f)->width(), qRound(6000 / tppX));
    QCOMPARE(Testing::Widget(f)->height(), qRound(4500 / tppY));
    const QRect cmd = Testing::Widget(f.cmd)->geometry();
    QCOMPARE(cmd, QRect(qRound(3300 / tppX), qRound(2400 / tppY), qRound(1500 / tppX), qRound(450 / tppY)));
    // Inside a frame the place counts from the frame's corner.
    QCOMPARE(Testing::Widget(f.txt)->pos(), QPoint(qRound(150 / tppX), qRound(300 / tppY)));
    f.cmd.SetLeft(600);
    QCOMPARE(Testing::Widget(f.cmd)->x(), qRound(600 / tppX));
    QCOMPARE(f.cmd.Width(), 1500.0);
    QVERIFY(!f.cmd.SetWidth(-15));
    QCOMPARE(f.cmd.Width(), 1500.0);
}

void TestForms::pixelContainersPlaceInPixels() {
    ProgramFixture fx;
    class BoxForm : public Form {
    public:
        BoxForm() : Form("BoxForm") {}
        PictureBox outer{*this, "outer", {150, 150, 3000, 3000}, -1, ScaleMode::Pixels};
        PictureBox inner{outer, "inner", {150, 300, 1500, 750}, -1, ScaleMode::Pixels};
    };
    auto& f = Instance<BoxForm>();
    // A place written in twips lands on whole pixels inside a box that measures in pixels.
    QCOMPARE(Testing::Widget(f.inner)->geometry(), QRect(10, 20, 100, 50));
    QVERIFY(f.inner.SetImageWidth(64.4));
    QVERIFY(f.inner.SetImageHeight(47.5));
    QCOMPARE(f.inner.ScaleWidth(), 64.0);
    QCOMPARE(f.inner.ScaleHeight(), 48.0);
    QVERIFY(!f.inner.SetImageWidth(-3));
    QCOMPARE(f.inner.ScaleWidth(), 64.0);
    f.inner.SetBorder(true);
    QVERIFY(f.inner.SetImageWidth(30));
    QCOMPARE(f.inner.ScaleWidth(), 30.0);
    QCOMPARE(Testing::Widget(f.inner)->width(), 34); // the border lies outside the image area
}

void TestForms::optionButtonsGroupByContainer() {
    ProgramFixture fx;
    auto& f = Instance<TestForm>();
    int clicksA = 0, clicksB = 0;
    f.optA.Click = [&] { ++clicksA; };
    f.optB.Click = [&] { ++clicksB; };
    f.optA.SetValue(true);
    f.optC.SetValue(true);
    QVERIFY(f.optA.Value()); // optC is in another container
    QTest::mouseClick(Testing::Widget(f.optB), Qt::LeftButton, {}, QPoint(6, Testing::Widget(f.optB)->height() / 2));
    QVERIFY(f.optB.Value());
    QVERIFY(!f.optA.Value());
    QVERIFY(f.optC.Value());
    QCOMPARE(clicksA, 1);
    QCOMPARE(clicksB, 1);
}

void TestForms::comboKeepsItemsSortedAndChoosesSilentlyFromCode() {
    ProgramFixture fx;
    auto& f = Instance<TestForm>();
    int clicks = 0;
    f.cmb.Click = [&] { ++clicks; };
    for (const char* s : {"Pixels", "Twips", "Inches", "Centimeters", "Millimeters"})
        f.cmb.AddItem(s);
    QStringList shown;
    for (int i = 0; i < f.cmb.ListCount(); ++i)
        shown << QString::fromStdString(f.cmb.List(i));
    QCOMPARE(shown, (QStringList{"Centimeters", "Inches", "Millimeters", "Pixels", "Twips"}));
    QCOMPARE(f.cmb.Text(), std::string()); // nothing chosen yet
    f.cmb.SetText("Pixels");
    QCOMPARE(f.cmb.Text(), std::string("Pixels"));
    QCOMPARE(clicks, 0);
    f.cmb.SetText("pixels"); // names compare exactly
    QCOMPARE(f.cmb.Text(), std::string("Pixels"));
    // The user's choice raises Click.
    auto* combo = static_cast<QComboBox*>(Testing::Widget(f.cmb));
    f.Show();
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(f.cmb.Text(), std::string("Twips"));
    QCOMPARE(clicks, 1);
}

void TestForms::listTextIsEmptyWhileNothingIsSelected() {
    ProgramFixture fx;
    auto& f = Instance<TestForm>();
    for (const char* s : {"10%", "20%", "30%"})
        f.lst.AddItem(s);
    QCOMPARE(f.lst.Text(), std::string());
    QCOMPARE(f.lst.ListIndex(), -1);
    f.Show();
    auto* list = static_cast<QListWidget*>(Testing::Widget(f.lst));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    QCOMPARE(f.lst.Text(), std::string("30%"));
    f.lst.SetListIndex(0);
    QCOMPARE(f.lst.Text(), std::string("10%"));
}

void TestForms::messageBoxesCarryTheTitleAndStyle() {
    ProgramFixture fx;
    // The answer reaches the handler that asked.
    fx.answerNext({vbYes});
    QCOMPARE(MsgBox("Sure?", vbYesNo), vbYes);
    MsgBox("Hello\r\n\r\nthere", vbInformation);
    QCOMPARE(fx.messages().size(), size_t(2));
    for (const auto& m : fx.messages())
        QCOMPARE(m.title, std::string("QuavrelThumbnailer"));
    QCOMPARE(fx.messages()[0].style, vbYesNo);
    QCOMPARE(fx.messages()[1].style, vbInformation);
    QCOMPARE(fx.messages()[1].prompt, std::string("Hello\r\n\r\nthere"));
}

// The box itself, as the user gets it: the prompt, and the details under it with plain line breaks.
void TestForms::messageBoxShowsItsDetails() {
    ProgramFixture fx;
    Testing::SetMessageResponder({});
    QString text, details;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                text = box->text();
                details = box->detailedText();
                box->button(QMessageBox::Ok)->click();
            }
    });
    QCOMPARE(MsgBox("Two failed.", vbOKOnly, "a.jpg - gone.\r\nb.jpg - damaged.\r\n"), vbOK);
    QCOMPARE(text, QString("Two failed."));
    QCOMPARE(details, QString("a.jpg - gone.\nb.jpg - damaged.\n"));
    QCOMPARE(fx.messages().back().details, std::string("a.jpg - gone.\r\nb.jpg - damaged.\r\n"));
}

void TestForms::messageBoxHasItsIconOrNoIndent_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("icon"); // QMessageBox::Icon
    QTest::newRow("OK") << vbOKOnly << int(QMessageBox::NoIcon);
    QTest::newRow("Yes and No") << vbYesNo << int(QMessageBox::NoIcon);
    QTest::newRow("information") << vbInformation << int(QMessageBox::Information);
    QTest::newRow("warning") << vbOKOnly + vbExclamation << int(QMessageBox::Warning);
}

// A box shows the icon its style asks for; without one, its text starts at the box's margin, where an icon would
// otherwise stand. Its text can be selected, to be copied.
void TestForms::messageBoxHasItsIconOrNoIndent() {
    QFETCH(int, style);
    QFETCH(int, icon);
    ProgramFixture fx;
    Testing::SetMessageResponder({});
    int shownIcon = -1, textLeft = -1, margin = -1;
    bool selectable = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                shownIcon = int(box->icon());
                margin = box->layout()->contentsMargins().left();
                for (QLabel* label : box->findChildren<QLabel*>())
                    if (label->text() == "Something to say.") {
                        textLeft = label->geometry().left();
                        selectable = label->textInteractionFlags() & Qt::TextSelectableByMouse;
                    }
                box->done(QMessageBox::Ok);
            }
    });
    MsgBox("Something to say.", style);
    QCOMPARE(shownIcon, icon);
    QVERIFY(selectable);
    if (icon == int(QMessageBox::NoIcon))
        QCOMPARE(textLeft, margin);
    else
        QVERIFY2(textLeft > margin + 16, "the text stands where the icon should");
}

void TestForms::frameRunsAroundItsFirstControl_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("control");
    QTest::newRow("scale choice") << "frmMain" << "fraSize" << "optScale";
    QTest::newRow("destination drive") << "frmMain" << "fraDestination" << "Drive2";
    QTest::newRow("thumbnail name") << "frmExport" << "fraProgress" << "Label1";
}

// The frame's top edge, as drawn, lies above the control placed first inside it, not across it.
void TestForms::frameRunsAroundItsFirstControl() {
    QFETCH(QString, window);
    QFETCH(QString, frame);
    QFETCH(QString, control);
    ProgramFixture fx;
    Form& form = window == "frmMain" ? static_cast<Form&>(Instance<frmMain>()) : Instance<frmExport>();
    QWidget* frameWidget = Testing::Widget(*form.FindControl(frame.toStdString()));
    QWidget* inside = Testing::Widget(*form.FindControl(control.toStdString()));
    // The frame alone on its window's background, looked at near its right edge, past its caption: the first row
    // that differs from the background is its top edge.
    QImage shot(frameWidget->size(), QImage::Format_RGB32);
    const QColor background = frameWidget->palette().color(QPalette::Window);
    shot.fill(background);
    frameWidget->render(&shot, QPoint(), QRegion(), QWidget::RenderFlags());
    const int x = shot.width() - 4;
    const auto differs = [&](int y) {
        const QColor c = shot.pixelColor(x, y);
        const int distance = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                             std::abs(c.blue() - background.blue());
        return distance > 12;
    };
    int edge = 0;
    while (edge < shot.height() && !differs(edge))
        ++edge;
    QVERIFY2(edge < shot.height(), "no top edge drawn");
    QVERIFY2(edge + 1 < inside->geometry().top(),
             qPrintable(QString("the edge at %1 runs through %2 at %3").arg(edge).arg(control).arg(inside->y())));
}

void TestForms::labelSizesItselfWithItsLeftEdgeFixed() {
    ProgramFixture fx;
    auto& f = Instance<TestForm>();
    f.lbl.SetAutoSize(true);
    f.lbl.SetCaption("A much longer caption than before");
    QCOMPARE(f.lbl.Left(), 3300.0);
    QVERIFY(f.lbl.Width() > 600);
    QCOMPARE(Testing::Widget(f.lbl)->x(), 3300 / 15);
    QCOMPARE(Testing::Widget(f.lbl)->width(), qRound(f.lbl.Width() / 15));

    // A caption reads back as it was given; its CR LF pairs show as line breaks.
    f.lbl.SetCaption("two\r\nlines");
    QCOMPARE(f.lbl.Caption(), std::string("two\r\nlines"));
    QCOMPARE(static_cast<QLabel*>(Testing::Widget(f.lbl))->text(), QString("two\nlines"));
}

// A run that changes its window and yields many times a second (as an export of small pictures does) has the
// window painted at a pace the eye can follow, not at every yield; what it shows last is always painted, once the
// program's thread is back in the event loop.
void TestForms::aRunThatYieldsOftenPaintsAtAPaceAndShowsItsLastState() {
    ProgramFixture fx;
    auto& f = Instance<TestForm>();
    f.Show();
    QVERIFY(QTest::qWaitForWindowExposed(Testing::Widget(f)));
    struct PaintsSeen : QObject {
        int count = 0;
        QString caption;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint) {
                ++count;
                caption = static_cast<QLabel*>(o)->text();
            }
            return false;
        }
    } paints;
    Testing::Widget(f.lbl)->installEventFilter(&paints);
    constexpr int kYields = 200;
    for (int i = 1; i <= kYields; ++i) {
        f.lbl.SetCaption(std::to_string(i));
        DoEvents();
    }
    // At the pace of a paint in 15 ms, 200 yields would have to take three seconds to be painted one by one.
    QVERIFY2(paints.count < kYields / 2, qPrintable(QString::number(paints.count)));
    QTRY_COMPARE(paints.caption, QString::number(kYields));
}

void TestForms::tabOrderFollowsTabIndexes() {
    ProgramFixture fx;
    auto& f = Instance<TestForm>();
    // The controls were declared in tab order except that the test swaps two.
    f.Show();
    QApplication::setActiveWindow(Testing::Widget(f));
    f.txt.SetFocus();
    QStringList chain;
    for (int i = 0; i < 6; ++i) {
        chain << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(chain.first(), QString("txt"));
    QVERIFY(chain.indexOf("cmb") > chain.indexOf("optA"));
    QVERIFY(chain.indexOf("cmd") > chain.indexOf("lst"));
}

void TestForms::timersTickWhileTheirWindowIsLoaded() {
    ProgramFixture fx;
    Testing::SetTimeScale(0.01);
    auto& f = Instance<TestForm>();
    Timer t(f, "t", 1000);
    int ticks = 0;
    t.Tick = [&] { ++ticks; };
    // Built with its window but not yet loaded: no tick.
    QTest::qWait(50);
    QCOMPARE(ticks, 0);
    QVERIFY(t.Enabled());

    f.Load();
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 2, 2000);
    t.SetEnabled(false);
    int stopped = ticks;
    QTest::qWait(50);
    QCOMPARE(ticks, stopped);

    t.SetEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(ticks > stopped, 2000);
    f.Unload();
    stopped = ticks;
    QTest::qWait(50);
    QCOMPARE(ticks, stopped);
}

void TestForms::unloadedWindowComesBackFresh() {
    ProgramFixture fx;
    auto& first = Instance<SecondForm>();
    first.Load();
    first.txt.SetText("typed");
    first.Unload();
    QVERIFY(first.unloaded);
    auto& second = Instance<SecondForm>();
    QCOMPARE(second.txt.Text(), std::string());
    QVERIFY(!second.IsLoaded());
}

void TestForms::aControlTakesItsWidgetAlong() {
    ProgramFixture fx;
    auto& f = Instance<TestForm>();
    f.Show();
    QPointer<QWidget> boxLeft, frameLeft;
    int changes = 0;
    {
        Frame extraFrame{f, "extraFrame", "Extra", {150, 3300, 3000, 1000}};
        TextBox extra{extraFrame, "extra", "", {150, 300, 1500, 300}, 9};
        extra.Change = [&] { ++changes; };
        boxLeft = Testing::Widget(extra);
        frameLeft = Testing::Widget(extraFrame);
        QTest::keyClicks(boxLeft, "1");
        QCOMPARE(changes, 1);
    }
    // Nothing of the controls stays on screen to be typed into, its events leading to a control that is gone.
    QVERIFY(boxLeft.isNull());
    QVERIFY(frameLeft.isNull());
    QVERIFY(!f.FindControl("extra"));
    QCOMPARE(changes, 1);
    // The window's own controls are still there and still answer.
    QTest::keyClicks(Testing::Widget(f.txt), "2");
    QCOMPARE(f.txt.Text(), std::string("2"));
}

namespace {
// A canvas and a buffer, as the export window draws a thumbnail.
class PictureForm : public Form {
public:
    PictureForm() : Form("PictureForm") { canvas.SetAutoRedraw(true); }
    PictureBox canvas{*this, "canvas", {0, 0, 1500, 1500}, -1, ScaleMode::Pixels};
    PictureBox buffer{*this, "buffer", {1500, 0, 1500, 1500}, -1, ScaleMode::Pixels};
};
} // namespace

void TestForms::picturesFailWithTheirKind_data() {
    QTest::addColumn<QString>("step"); // load, draw or save
    QTest::addColumn<QString>("path"); // below C:
    QTest::addColumn<FailureKind>("failure");
    QTest::newRow("load a missing file") << "load"
                                         << "gone.jpg" << FailureKind::CannotOpen;
    QTest::newRow("load a text") << "load"
                                 << "notes.jpg" << FailureKind::NotAPicture;
    QTest::newRow("load a damaged JPEG") << "load"
                                         << "cut.jpg" << FailureKind::Damaged;
    QTest::newRow("draw onto no pixels") << "draw"
                                         << "" << FailureKind::NoSize;
    QTest::newRow("save into a missing folder") << "save"
                                                << "Gone/t.bmp" << FailureKind::FolderMissing;
    QTest::newRow("save onto a folder") << "save"
                                        << "Taken" << FailureKind::NameTaken;
    QTest::newRow("save in turn into a missing folder") << "save in turn"
                                                        << "Gone/t.bmp" << FailureKind::FolderMissing;
    QTest::newRow("save in turn onto a folder") << "save in turn"
                                                << "Taken" << FailureKind::NameTaken;
    QTest::newRow("save in turn with no pixels") << "save nothing in turn"
                                                 << "t.bmp" << FailureKind::NoSize;
}

// What the engine found travels up with its kind; the sentence beside it is the engine's.
void TestForms::picturesFailWithTheirKind() {
    QFETCH(QString, step);
    QFETCH(QString, path);
    QFETCH(FailureKind, failure);
    ProgramFixture fx;
    {
        QFile notes(fx.hostPath("notes.jpg"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("Only words in here.\n");
    }
    QVERIFY(fx.copyFixture("images/bad/truncated_jpeg.jpg", "cut.jpg"));
    QVERIFY(QDir().mkpath(fx.hostPath("Taken")));
    auto& f = Instance<PictureForm>();
    f.Load();
    Failure why;
    bool done = true;
    if (step == "load") {
        Picture picture;
        done = LoadPicture(fx.systemPath(path), picture, &why);
    } else if (step == "draw") {
        done = StretchBlt(f.canvas, 0, 0, 0, 0, f.buffer, 0, 0, 10, 10, SRCCOPY, &why);
    } else if (step == "save") {
        f.canvas.SetImageWidth(8);
        f.canvas.SetImageHeight(8);
        f.canvas.Line(0, 0, 7, 7, RGB(255, 0, 0), LineKind::BoxFilled);
        done = SavePicture(f.canvas, fx.systemPath(path), &why);
    } else {
        const bool pixels = step == "save in turn";
        f.canvas.SetImageWidth(pixels ? 8 : 0);
        f.canvas.SetImageHeight(8);
        if (pixels)
            f.canvas.Line(0, 0, 7, 7, RGB(255, 0, 0), LineKind::BoxFilled);
        int told = 0;
        SavePictureInTurn(f.canvas, fx.systemPath(path), [&](const Failure& failed) {
            ++told;
            why = failed;
            // Told on the program's thread, where every handler runs.
            QCOMPARE(QThread::currentThread(), qApp->thread());
        });
        FinishSavingPictures();
        QCOMPARE(told, 1);
        done = false;
        QCOMPARE(QDir(fx.driveC()).entryList(QDir::Files | QDir::Hidden), QStringList({"cut.jpg", "notes.jpg"}));
    }
    QVERIFY(!done);
    QVERIFY2(why.kind == failure, why.sentence.c_str());
    QVERIFY(!why.sentence.empty());
}

void TestForms::savesInTurnLandInOrder_data() {
    QTest::addColumn<bool>("end"); // End() right after the saves, or FinishSavingPictures
    QTest::newRow("finished") << false;
    QTest::newRow("the program ends") << true;
}

// Saves queued one after another, more of them than may wait at once: each file holds the image as it was when
// its save was asked for, and the latest of a name stays. Once they are finished the failures are told in the
// order the saves were asked for; when the program ends instead, every file is whole by then and nothing is told.
void TestForms::savesInTurnLandInOrder() {
    QFETCH(bool, end);
    ProgramFixture fx;
    QVERIFY(QDir().mkpath(fx.hostPath("Out/Taken")));
    auto& f = Instance<PictureForm>();
    f.Load();
    // 640 x 480 pixels, in the window's twips.
    f.canvas.SetImageWidth(640 * 15);
    f.canvas.SetImageHeight(480 * 15);
    const QStringList targets = {"Out/t0.bmp", "Out/t1.bmp", "Gone/t.bmp", "Out/t0.bmp",
                                 "Out/t2.bmp", "Out/Taken",  "Out/t1.bmp"};
    std::vector<int> told;
    for (int k = 0; k < int(targets.size()); ++k) {
        f.canvas.Line(0, 0, 640, 480, RGB(30 * k, 255 - 30 * k, 100), LineKind::BoxFilled);
        SavePictureInTurn(f.canvas, fx.systemPath(targets[k]), [&told, k](const Failure&) { told.push_back(k); });
    }
    // Drawn after the last save was asked for: in none of the files.
    f.canvas.Line(0, 0, 640, 480, RGB(0, 0, 0), LineKind::BoxFilled);

    QStringList files;
    std::map<QString, QImage> images;
    const auto look = [&] {
        files = QDir(fx.hostPath("Out")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString& name : files)
            images[name] = QImage(fx.hostPath("Out/" + name));
    };
    if (end) {
        fx.onEnd(look);
        try {
            End();
        } catch (const ProgramEnded&) {
        }
        QVERIFY(fx.ended());
        QVERIFY(told.empty());
    } else {
        FinishSavingPictures();
        look();
        QCOMPARE(told, std::vector<int>({2, 5}));
    }
    QCOMPARE(files, QStringList({"t0.bmp", "t1.bmp", "t2.bmp"}));
    const std::map<QString, int> latest = {{"t0.bmp", 3}, {"t1.bmp", 6}, {"t2.bmp", 4}};
    for (const auto& [name, k] : latest) {
        const QImage& image = images[name];
        QCOMPARE(image.size(), QSize(640, 480));
        QCOMPARE(image.pixelColor(639, 479), QColor(30 * k, 255 - 30 * k, 100));
    }
}

void TestForms::canvasShowsItsBackgroundWhereNothingIsDrawn_data() {
    QTest::addColumn<bool>("loaded"); // a picture loaded into the buffer, or a box drawn on its image
    QTest::addColumn<QRect>("drawn"); // where on the 40 x 30 canvas
    for (const bool loaded : {true, false}) {
        const char* source = loaded ? "a picture" : "a drawing";
        QTest::addRow("%s over the whole canvas", source) << loaded << QRect(0, 0, 40, 30);
        QTest::addRow("%s smaller, at the corner", source) << loaded << QRect(0, 0, 25, 30);
        QTest::addRow("%s smaller, inside", source) << loaded << QRect(5, 4, 30, 20);
        QTest::addRow("%s as wide, lower", source) << loaded << QRect(0, 10, 40, 20);
    }
}

// A thumbnail stretched onto the export's canvas, after a thumbnail that covered all of the canvas at the same size
// (and is still being saved): wherever the new one does not reach, the canvas shows its background, on the screen
// and in the file, never the thumbnail before it.
void TestForms::canvasShowsItsBackgroundWhereNothingIsDrawn() {
    QFETCH(bool, loaded);
    QFETCH(QRect, drawn);
    ProgramFixture fx;
    QImage red(16, 12, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    QVERIFY(red.save(fx.hostPath("red.bmp")));
    QImage green(16, 12, QImage::Format_RGB32);
    green.fill(QColor(0, 128, 0));
    QVERIFY(green.save(fx.hostPath("green.bmp")));
    auto& f = Instance<PictureForm>();
    f.Load();
    f.Show();
    const QColor background(0, 0, 255);
    f.canvas.SetBackColor(RGB(0, 0, 255));
    // 40 x 30 pixels, in the window's twips.
    f.canvas.SetImageWidth(40 * 15);
    f.canvas.SetImageHeight(30 * 15);
    Failure why;
    // The buffer holds the picture of `name`, or a box of `color` drawn on its image, 16 x 12 pixels either way.
    const auto fillBuffer = [&](const QString& name, Color color) {
        if (loaded) {
            Picture picture;
            if (!LoadPicture(fx.systemPath(name), picture, &why))
                return false;
            f.buffer.SetPicture(picture);
        } else {
            f.buffer.SetPicture(Picture());
            f.buffer.Line(0, 0, 16, 12, color, LineKind::BoxFilled);
        }
        return true;
    };
    // As the export window draws each thumbnail: the canvas cleared, then the buffer stretched onto it.
    const auto draw = [&](const QRect& to) {
        f.canvas.SetPicture(Picture());
        return StretchBlt(f.canvas, to.x(), to.y(), to.width(), to.height(), f.buffer, 0, 0, 16, 12, SRCCOPY, &why);
    };
    // The entry before: its thumbnail over all of the canvas, still waiting to be saved.
    QVERIFY2(fillBuffer("green.bmp", RGB(0, 128, 0)) && draw(QRect(0, 0, 40, 30)), why.sentence.c_str());
    std::vector<Failure> told;
    SavePictureInTurn(f.canvas, fx.systemPath("before.bmp"),
                      [&told](const Failure& failed) { told.push_back(failed); });
    // This entry.
    QVERIFY2(fillBuffer("red.bmp", RGB(255, 0, 0)) && draw(drawn), why.sentence.c_str());
    QVERIFY2(SavePicture(f.canvas, fx.systemPath("after.bmp"), &why), why.sentence.c_str());
    FinishSavingPictures();
    QVERIFY(told.empty());

    const QImage shown = Testing::Widget(f.canvas)->grab().toImage();
    const QImage saved(fx.hostPath("after.bmp"));
    const QImage before(fx.hostPath("before.bmp"));
    QCOMPARE(saved.size(), QSize(40, 30));
    QVERIFY(shown.width() >= 40 && shown.height() >= 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const QColor expected = drawn.contains(x, y) ? QColor(255, 0, 0) : background;
            QCOMPARE(shown.pixelColor(x, y), expected);
            QCOMPARE(saved.pixelColor(x, y), expected);
            // The thumbnail before is saved as it was drawn, whatever was drawn on the canvas after it.
            QCOMPARE(before.pixelColor(x, y), QColor(0, 128, 0));
        }
}

QTEST_MAIN(TestForms)
#include "tst_forms.moc"
