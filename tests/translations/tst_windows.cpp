// The wizard in each language, as a user goes through it: every window and message box shows the catalogue's
// translation of each text it has one for, English (the C locale) shows the texts as they are written, and every
// text fits its control: none runs past its box, past its window, or under another control.
#include "frmAbout.h"
#include "frmExport.h"
#include "frmGraphical.h"
#include "frmMain.h"
#include "programfixture.h"
#include "testfiles.h"
#include "testpictures.h"
#include "userdriver.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTimer>
#include <QtTest>

#include <algorithm>

using namespace forms;

namespace {

// What the user sees of one control or window: its texts by kind.
using Snapshot = QMap<QString, QString>;

struct Seen {
    Snapshot shown;                  // "window/page: control kind" -> text
    QMap<QString, QString> contexts; // the same keys -> the window's name, the context of its texts
    QStringList boxes;               // the message boxes' texts as shown, in order
    QStringList clipped;             // texts that do not fit, with why
};

QString ItemsOf(QWidget* w) {
    QStringList items;
    if (auto* list = qobject_cast<QListWidget*>(w))
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
    if (auto* combo = qobject_cast<QComboBox*>(w))
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
    return items.join(u'|');
}

// The text a control draws, and the part of the control it has for it.
QString TextOf(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text().replace("&&", "&");
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    return {};
}

// Where the text of a control is drawn, in its own coordinates, and the room it has there.
struct TextPlace {
    QRect text, room;
};

std::optional<TextPlace> PlaceOfText(QWidget* w) {
    const QString text = TextOf(w);
    if (text.isEmpty())
        return std::nullopt;
    const QFontMetrics fm = w->fontMetrics();
    if (auto* c = qobject_cast<QCheckBox*>(w)) {
        QStyleOptionButton o;
        o.initFrom(c);
        o.text = text;
        const QRect room = c->style()->subElementRect(QStyle::SE_CheckBoxContents, &o, c);
        return TextPlace{QRect(room.topLeft(), fm.size(Qt::TextShowMnemonic, text)), room};
    }
    if (auto* r = qobject_cast<QRadioButton*>(w)) {
        QStyleOptionButton o;
        o.initFrom(r);
        o.text = text;
        const QRect room = r->style()->subElementRect(QStyle::SE_RadioButtonContents, &o, r);
        return TextPlace{QRect(room.topLeft(), fm.size(Qt::TextShowMnemonic, text)), room};
    }
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
        const QRect room = b->rect().adjusted(margin / 2 + 2, 2, -(margin / 2 + 2), -2);
        QRect t(QPoint(0, 0), fm.size(0, text));
        t.moveCenter(room.center());
        return TextPlace{t, room};
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        QStyleOptionGroupBox o;
        o.initFrom(g);
        o.text = text;
        o.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        o.textAlignment = g->alignment();
        const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, g);
        return TextPlace{QRect(label.topLeft(), fm.size(0, text)), g->rect()};
    }
    if (auto* l = qobject_cast<QLabel*>(w)) {
        const QRect room = l->contentsRect();
        QSize size = fm.size(0, text);
        if (l->wordWrap())
            size = QSize(room.width(), l->heightForWidth(room.width()));
        QRect t(room.topLeft(), size);
        if (l->alignment() & Qt::AlignHCenter)
            t.moveLeft(room.left() + (room.width() - size.width()) / 2);
        return TextPlace{t, room};
    }
    return std::nullopt;
}

// Why the texts of `w` do not fit, or nothing.
QStringList Clipped(QWidget* w, const QString& where) {
    QStringList why;
    QWidget* window = w->window();
    const auto name = [&] { return where + u'/' + w->objectName() + QStringLiteral(" \"") + TextOf(w) + u'"'; };
    if (const auto place = PlaceOfText(w)) {
        if (!place->room.contains(place->text))
            why << name() + QStringLiteral(": needs %1 x %2, has %3 x %4")
                                .arg(place->text.width())
                                .arg(place->text.height())
                                .arg(place->room.width())
                                .arg(place->room.height());
        // Not past the window, nor under a control that comes after it in its container (drawn over it).
        const QRect inWindow(w->mapTo(window, place->text.topLeft()), place->text.size());
        if (!window->rect().contains(inWindow))
            why << name() + QStringLiteral(": runs out of the window");
        if (QWidget* parent = w->parentWidget()) {
            const QRect inParent(w->mapTo(parent, place->text.topLeft()), place->text.size());
            if (!parent->rect().contains(inParent) && !qobject_cast<QGroupBox*>(w))
                why << name() + QStringLiteral(": runs out of its container");
            const QObjectList siblings = parent->children();
            for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
                auto* other = qobject_cast<QWidget*>(siblings[i]);
                if (other && other->isVisibleTo(window) && !other->isWindow() && other->geometry().intersects(inParent))
                    why << name() + QStringLiteral(": under ") + other->objectName();
            }
        }
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        QStyleOptionComboBox o;
        o.initFrom(combo);
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, combo);
        for (int i = 0; i < combo->count(); ++i)
            if (combo->fontMetrics().horizontalAdvance(combo->itemText(i)) > field.width())
                why << where + u'/' + combo->objectName() + QStringLiteral(": item \"") + combo->itemText(i) +
                           QStringLiteral("\" is wider than the field");
    }
    if (auto* list = qobject_cast<QListWidget*>(w))
        for (int i = 0; i < list->count(); ++i)
            if (list->fontMetrics().horizontalAdvance(list->item(i)->text()) > list->viewport()->width())
                why << where + u'/' + list->objectName() + QStringLiteral(": item \"") + list->item(i)->text() +
                           QStringLiteral("\" is wider than the list");
    return why;
}

// Every control of a window as it is on screen now.
void Look(Seen& run, const Form& form, const QString& where) {
    QWidget* window = Testing::Widget(form);
    const QString context = QString::fromStdString(form.Name());
    const auto note = [&](const QString& key, const QString& text) {
        if (text.isEmpty())
            return;
        run.shown.insert(where + u':' + key, text);
        run.contexts.insert(where + u':' + key, context);
    };
    note(QStringLiteral("title"), window->windowTitle());
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || !w->isVisibleTo(window))
            continue;
        note(w->objectName() + QStringLiteral(" text"), TextOf(w));
        note(w->objectName() + QStringLiteral(" items"), ItemsOf(w));
        note(w->objectName() + QStringLiteral(" name"), w->accessibleName());
        note(w->objectName() + QStringLiteral(" tip"), w->toolTip());
        run.clipped << Clipped(w, where);
    }
}

// The catalogue's translation of `text` in `context` or in core's, as the loaded translation gives it.
QString Catalogue(const QString& context, const QString& text) {
    const QByteArray source = text.toUtf8();
    for (const QByteArray& c : {context.toUtf8(), QByteArrayLiteral("core")}) {
        const QString t = QCoreApplication::translate(c.constData(), source.constData());
        if (t != text)
            return t;
    }
    return text;
}

// The wizard from its start to the credits, in the language of `locale`: the selection page (and its box for Next
// with nothing selected), the settings page (and its box for a scale not chosen), the window that draws the size,
// the export window while it runs and at its end with a picture that failed (and its report), and the credits.
Seen GoThrough(const QString& locale) {
    Seen run;
    ProgramFixture fx;
    Testing::SetLanguage(locale.toStdString());
    fx.copyFixture("images/jpg/hopper.jpg", "Photos/hopper.jpg");
    fx.copyFixture("images/bad/shortfile.bmp", "Photos/shortfile.bmp");
    QDir().mkpath(fx.hostPath("Thumbs"));

    frmMain& main = user::start();
    Look(run, main, "selection");
    user::click(main.cmdOK);
    user::openFolders(main.Dir1, "Photos");
    user::clickFile(main, "hopper.jpg");
    user::clickFile(main, "shortfile.bmp", Qt::ControlModifier);
    user::click(main.cmdOK);
    Look(run, main, "settings");
    // The longest unit's name beside the size boxes.
    main.cmbMeasurement.SetText("Centimeters");
    main.cmbMeasurement_Click();
    Look(run, main, "settings in centimetres");
    user::click(main.optScale);
    user::click(main.cmdProcced);
    Look(run, main, "settings by scale");

    frmGraphical& graphical = Instance<frmGraphical>();
    graphical.Show();
    graphical.Form_MouseMove(0, 0, 3000, 2000);
    Look(run, graphical, "graphical");
    graphical.Unload();

    main.lstScales.SetListIndex(4);
    main.Dir2.SetPath(fx.systemPath("Thumbs"));
    // Seen at the run's first yield, with the first picture on its way.
    QTimer::singleShot(0, [&run] { Look(run, Instance<frmExport>(), "export running"); });
    user::click(main.cmdProcced);
    Look(run, Instance<frmExport>(), "export finished");
    user::click(Instance<frmExport>().cmdAbort);
    Look(run, Instance<frmAbout>(), "credits");

    for (const Testing::MessageRecord& box : fx.messages())
        run.boxes << QString::fromStdString(box.shown);
    Testing::SetLanguage("C");
    return run;
}

} // namespace

class TestTranslatedWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void windowsShowTheTranslationsThatFit_data();
    void windowsShowTheTranslationsThatFit();
    void previewGivesItsReasonInTheLanguage_data();
    void previewGivesItsReasonInTheLanguage();

private:
    Seen english_;
};

void TestTranslatedWindows::initTestCase() {
    english_ = GoThrough("C");
    QVERIFY(english_.shown.size() > 100);
    QCOMPARE(english_.boxes.size(), 4);
}

void TestTranslatedWindows::windowsShowTheTranslationsThatFit_data() {
    // The locale, and what the settings page's Next says in it.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("next");
    QTest::newRow("English (C)") << "C"
                                 << "Next";
    QTest::newRow("English (en_US)") << "en_US"
                                     << "Next";
    QTest::newRow("German") << "de_DE"
                            << "Weiter";
    QTest::newRow("French") << "fr_FR"
                            << "Suivant";
    QTest::newRow("Spanish") << "es_ES"
                             << "Siguiente";
}

void TestTranslatedWindows::windowsShowTheTranslationsThatFit() {
    QFETCH(QString, locale);
    QFETCH(QString, next);
    const Seen run = GoThrough(locale);
    QCOMPARE(run.shown.value("settings:cmdProcced text"), next);
    QCOMPARE(QStringList(run.shown.keys()), QStringList(english_.shown.keys()));
    QCOMPARE(run.boxes.size(), english_.boxes.size());
    const bool english = next == "Next";
    if (english) {
        // Exactly the texts the windows are written with.
        QCOMPARE(run.shown, english_.shown);
        QCOMPARE(run.boxes, english_.boxes);
        return;
    }
    // The English texts are the windows' own, left as they are even where one runs a pixel or so past its place
    // ("Centimeters" beside the size boxes); a translation fits.
    QVERIFY2(run.clipped.isEmpty(), qPrintable("clipped:\n" + run.clipped.join('\n')));
    // A text that is the same as in English is one the catalogue leaves as it is (a file name, a number, a name);
    // one the catalogue has is shown as the catalogue has it.
    Testing::SetLanguage(locale.toStdString());
    QStringList untranslated;
    for (auto it = english_.shown.begin(); it != english_.shown.end(); ++it) {
        const QString shown = run.shown.value(it.key());
        const QString expected = Catalogue(english_.contexts.value(it.key()), it.value());
        if (shown == it.value() && expected != it.value())
            untranslated << it.key() + QStringLiteral(": \"") + shown + QStringLiteral("\" instead of \"") + expected +
                                u'"';
        else if (expected != it.value() && shown != expected)
            untranslated << it.key() + QStringLiteral(": \"") + shown + QStringLiteral("\" instead of \"") + expected +
                                u'"';
    }
    Testing::SetLanguage("C");
    QVERIFY2(untranslated.isEmpty(), qPrintable("not in the language:\n" + untranslated.join('\n')));
    // Every message box is in the language.
    for (qsizetype i = 0; i < run.boxes.size(); ++i)
        QVERIFY2(run.boxes[i] != english_.boxes[i], qPrintable(run.boxes[i]));
    // The report gives why the cut picture failed in the language, down to the reader's words for what is wrong.
    Testing::SetLanguage(locale.toStdString());
    const QString what = Catalogue("failures", "it ends before its picture data is complete");
    const QString reason = Catalogue("failures", "the file is damaged (%1).").arg(what);
    Testing::SetLanguage("C");
    QVERIFY2(what != "it ends before its picture data is complete", qPrintable(what));
    QVERIFY2(std::any_of(run.boxes.begin(), run.boxes.end(), [&](const QString& box) { return box.contains(reason); }),
             qPrintable(reason + QStringLiteral(" not in:\n") + run.boxes.join('\n')));
}

void TestTranslatedWindows::previewGivesItsReasonInTheLanguage_data() {
    // The locale, and how the reason for a damaged file begins in it.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("start");
    QTest::newRow("English (C)") << "C"
                                 << "The file is damaged";
    QTest::newRow("German") << "de_DE"
                            << "Die Datei";
    QTest::newRow("French") << "fr_FR"
                            << "Le fichier";
    QTest::newRow("Spanish") << "es_ES"
                             << "El archivo";
}

// A picture that cannot be read leaves the preview empty, with the reason for whoever hovers over it: the sentence
// the export's report gives for it, in the user's language as the catalogue has it, starting with a capital, and
// with the reader's own words in parentheses as they were given.
void TestTranslatedWindows::previewGivesItsReasonInTheLanguage() {
    QFETCH(QString, locale);
    QFETCH(QString, start);
    ProgramFixture fx;
    const bool english = locale == "C";
    QCOMPARE(Testing::SetLanguage(locale.toStdString()).empty(), english);
    const QByteArray damaged = DamagedJpeg();
    QVERIFY(!damaged.isEmpty());
    QVERIFY(WriteFile(fx.hostPath("Photos/damaged.jpg"), damaged));
    QVERIFY(fx.copyFixture("images/jpg/hopper.jpg", "Photos/hopper.jpg"));

    frmMain& main = user::start();
    QVERIFY(user::openFolders(main.Dir1, "Photos"));
    user::click(main.chkPreview);
    QVERIFY(user::clickFile(main, "hopper.jpg"));
    QVERIFY(!main.imgPreview.GetPicture().IsNothing());
    const size_t boxes = fx.messages().size();
    QVERIFY(user::clickFile(main, "damaged.jpg"));
    QVERIFY(main.imgPreview.GetPicture().IsNothing());
    const QString shown = Testing::Widget(main.imgPreview)->toolTip();

    const QString pattern = QCoreApplication::translate("failures", "the file is damaged (%1).");
    QCOMPARE(pattern == "the file is damaged (%1).", english);
    QString expected = QString(pattern).replace("%1", "Bogus marker length");
    expected[0] = expected[0].toUpper();
    Testing::SetLanguage("C");
    QCOMPARE(shown, expected);
    QVERIFY2(shown.startsWith(start), qPrintable(shown));
    QCOMPARE(fx.messages().size(), boxes); // no box for it
}

QTEST_MAIN(TestTranslatedWindows)
#include "tst_windows.moc"
