// The help viewer as a reader uses it: the contents lead to their sections, Ctrl+F finds a word, highlights it and
// steps through it, and a second start brings the open viewer to the front instead of opening another.
#include "helpcontent.h"
#include "helpinstance.h"
#include "helpwindow.h"
#include "testfiles.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

#include <csignal>

class TestHelpViewer : public QObject {
    Q_OBJECT
private slots:
    void contentsLinkToEverySection_data();
    void contentsLinkToEverySection();
    void clickingAnEntryShowsItsSection_data();
    void clickingAnEntryShowsItsSection();
    void opensAtItsContents();
    void findHighlightsEveryMatchAndStepsThroughThem();
    void findSaysWhenNothingMatches();
    void secondStartBringsTheOpenViewerToFront();
    void viewerLeftBehindDoesNotStopTheNext();
};

namespace {

const QString kProgramHelp = QStringLiteral(TEST_PROGRAM_DIR "/Quavrel_Thumbnailer.hlp");

// The help files shipped: the program's, and one per language beside it.
QStringList HelpFiles() {
    QStringList files;
    for (const QString& name : QDir(QStringLiteral(TEST_PROGRAM_DIR)).entryList({"Quavrel_Thumbnailer*.hlp"}))
        files << QStringLiteral(TEST_PROGRAM_DIR "/") + name;
    return files;
}

// The links of the contents, in order: the section names after their #.
QStringList ContentsLinks(const QString& markdown) {
    const qsizetype contents = markdown.indexOf(QRegularExpression("^## ", QRegularExpression::MultilineOption));
    const qsizetype next =
        markdown.indexOf(QRegularExpression("^## ", QRegularExpression::MultilineOption), contents + 1);
    const QString list = markdown.mid(contents, next - contents);
    QStringList links;
    for (auto it = QRegularExpression("^\\d+\\. \\[[^\\]]+\\]\\(#([^)]+)\\)$", QRegularExpression::MultilineOption)
                       .globalMatch(list);
         it.hasNext();)
        links << it.next().captured(1);
    return links;
}

// The headings of the sections after the contents.
QStringList Sections(const QString& markdown) {
    QStringList headings;
    for (auto it = QRegularExpression("^## (.+)$", QRegularExpression::MultilineOption).globalMatch(markdown);
         it.hasNext();)
        headings << it.next().captured(1);
    return headings.mid(1);
}

QTextBlock HeadingNamed(QTextBrowser* browser, const QString& name) {
    for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next())
        if (b.blockFormat().headingLevel() > 0 && HelpWindow::SectionName(b.text()) == name)
            return b;
    return {};
}

// Where the link to `name` is drawn in the browser's viewport.
std::optional<QPoint> LinkPlace(QTextBrowser* browser, const QString& name) {
    for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().anchorHref() != QLatin1Char('#') + name)
                continue;
            QTextCursor c(browser->document());
            c.setPosition(f.position() + f.length() / 2);
            return browser->cursorRect(c).center();
        }
    return std::nullopt;
}

// The block at the top of what the browser shows.
int TopOfView(QTextBrowser* browser, const QTextBlock& block) {
    const QRectF place = browser->document()->documentLayout()->blockBoundingRect(block);
    return int(place.top()) - browser->verticalScrollBar()->value();
}

struct Viewer {
    HelpWindow window;
    explicit Viewer(const QString& file, QSize size = QSize(640, 400)) {
        window.ShowContent(LoadHelpContent(file));
        window.resize(size);
        window.show();
        QApplication::setActiveWindow(&window);
    }
};

QTextBrowser* browserOf(Viewer& v) {
    return v.window.Browser();
}

// What the find bar says beside its buttons.
QString FindState(Viewer& v) {
    const QLabel* state = v.window.FindBar()->findChild<QLabel*>("findState");
    return state ? state->text() : QStringLiteral("(no state)");
}

} // namespace

void TestHelpViewer::contentsLinkToEverySection_data() {
    QTest::addColumn<QString>("file");
    for (const QString& file : HelpFiles())
        QTest::newRow(qPrintable(QFileInfo(file).fileName())) << file;
}

// Each entry of the contents is a link to a section of the same file, and every section is listed, in order.
void TestHelpViewer::contentsLinkToEverySection() {
    QFETCH(QString, file);
    const QString markdown = ReadText(file);
    QStringList names;
    for (const QString& heading : Sections(markdown))
        names << HelpWindow::SectionName(heading);
    QVERIFY(names.size() >= 7);
    QCOMPARE(ContentsLinks(markdown), names);
}

void TestHelpViewer::clickingAnEntryShowsItsSection_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("section");
    for (const QString& file : HelpFiles())
        for (const QString& name : ContentsLinks(ReadText(file)))
            QTest::addRow("%s #%s", qPrintable(QFileInfo(file).fileName()), qPrintable(name)) << file << name;
}

void TestHelpViewer::clickingAnEntryShowsItsSection() {
    QFETCH(QString, file);
    QFETCH(QString, section);
    Viewer v(file);
    QTextBrowser* browser = browserOf(v);
    QVERIFY(QTest::qWaitForWindowExposed(&v.window));
    const QTextBlock heading = HeadingNamed(browser, section);
    QVERIFY2(heading.isValid(), qPrintable(section));
    const std::optional<QPoint> link = LinkPlace(browser, section);
    QVERIFY2(link, qPrintable("no link to " + section));
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, *link);
    // The section's heading at the top of the view, or as near as the end of the file lets it come.
    const int top = TopOfView(browser, heading);
    const bool atEnd = browser->verticalScrollBar()->value() == browser->verticalScrollBar()->maximum();
    QVERIFY2(std::abs(top) <= 2 || (atEnd && top > 0 && top < browser->viewport()->height()),
             qPrintable(QString("heading %1 px from the top, scrolled %2 of %3")
                            .arg(top)
                            .arg(browser->verticalScrollBar()->value())
                            .arg(browser->verticalScrollBar()->maximum())));
    QVERIFY(browser->verticalScrollBar()->value() > 0);
}

void TestHelpViewer::opensAtItsContents() {
    Viewer v(kProgramHelp);
    QVERIFY(QTest::qWaitForWindowExposed(&v.window));
    QCOMPARE(browserOf(v)->verticalScrollBar()->value(), 0);
    QVERIFY(LinkPlace(browserOf(v), "choosing-pictures"));
    QVERIFY(!v.window.FindBar()->isVisible());
}

void TestHelpViewer::findHighlightsEveryMatchAndStepsThroughThem() {
    Viewer v(kProgramHelp);
    QTextBrowser* browser = browserOf(v);
    QVERIFY(QTest::qWaitForWindowActive(&v.window));
    QTest::keyClick(browser, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(v.window.FindBar()->isVisible());
    QCOMPARE(QApplication::focusWidget(), v.window.FindField());
    QTest::keyClicks(v.window.FindField(), "Preview");

    // Every place, whatever its letter case.
    const QString plain = browser->toPlainText();
    QList<int> places;
    for (qsizetype at = plain.indexOf("preview", 0, Qt::CaseInsensitive); at >= 0;
         at = plain.indexOf("preview", at + 1, Qt::CaseInsensitive))
        places << int(at);
    QVERIFY(places.size() >= 3);
    QCOMPARE(browser->extraSelections().size(), places.size());
    for (const QTextEdit::ExtraSelection& s : browser->extraSelections())
        QCOMPARE(s.cursor.selectedText().toLower(), QString("preview"));
    QCOMPARE(browser->textCursor().selectionStart(), places[0]);

    // Enter and F3 go on, Shift+Enter and Shift+F3 go back, and the last goes round to the first.
    QTest::keyClick(v.window.FindField(), Qt::Key_Return);
    QCOMPARE(browser->textCursor().selectionStart(), places[1]);
    QTest::keyClick(v.window.FindField(), Qt::Key_F3);
    QCOMPARE(browser->textCursor().selectionStart(), places[2]);
    QTest::keyClick(v.window.FindField(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(browser->textCursor().selectionStart(), places[1]);
    QTest::keyClick(v.window.FindField(), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(browser->textCursor().selectionStart(), places[0]);
    QTest::keyClick(v.window.FindField(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(browser->textCursor().selectionStart(), places.last());
    QCOMPARE(FindState(v), QString("Continued from the end"));
    QTest::keyClick(v.window.FindField(), Qt::Key_Return);
    QCOMPARE(browser->textCursor().selectionStart(), places[0]);
    QCOMPARE(FindState(v), QString("Continued from the top"));
    QTest::keyClick(v.window.FindField(), Qt::Key_Return);
    QCOMPARE(FindState(v), QString());

    // Escape closes the bar and takes the highlights away; the window stays.
    QTest::keyClick(v.window.FindField(), Qt::Key_Escape);
    QVERIFY(!v.window.FindBar()->isVisible());
    QVERIFY(browser->extraSelections().isEmpty());
    QVERIFY(v.window.isVisible());
}

void TestHelpViewer::findSaysWhenNothingMatches() {
    Viewer v(kProgramHelp);
    QTextBrowser* browser = browserOf(v);
    QVERIFY(QTest::qWaitForWindowActive(&v.window));
    QTest::keyClick(browser, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(v.window.FindField(), "zebra");
    QVERIFY(browser->extraSelections().isEmpty());
    QVERIFY(!browser->textCursor().hasSelection());
    QCOMPARE(FindState(v), QString("Not found"));
    // The field shows it too, in another colour.
    QVERIFY(v.window.FindField()->palette().color(QPalette::Base) != QApplication::palette().color(QPalette::Base));
    // A word that is there again takes the state away.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(v.window.FindField(), Qt::Key_Backspace);
    QTest::keyClicks(v.window.FindField(), "Abort");
    QCOMPARE(FindState(v), QString());
    QVERIFY(browser->textCursor().hasSelection());
    QCOMPARE(v.window.FindField()->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
}

// The help file of a test of its own, so that no other test's viewer answers for it.
void TestHelpViewer::secondStartBringsTheOpenViewerToFront() {
    QTemporaryDir dir;
    const QString file = dir.filePath("Quavrel_Thumbnailer.hlp");
    QVERIFY(QFile::copy(kProgramHelp, file));
    HelpInstance instance(file);
    QVERIFY(!instance.HandedOver());
    Viewer v(file);
    QObject::connect(&instance, &HelpInstance::asked, &v.window, &HelpWindow::BringToFront);
    QVERIFY(QTest::qWaitForWindowExposed(&v.window));
    v.window.showMinimized();
    QSignalSpy front(&v.window, &HelpWindow::broughtToFront);

    // As F1 starts it: the second viewer hands over and ends, and this one comes back.
    QProcess second;
    second.start(QStringLiteral(TEST_PROGRAM_DIR "/quavrel-help"), {file, "--contents"});
    QVERIFY(second.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 10000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(front.count(), 1);
    QVERIFY(!v.window.isMinimized());
    QVERIFY(v.window.isVisible());
}

// A viewer that was killed leaves its socket behind; the next start opens a viewer all the same.
void TestHelpViewer::viewerLeftBehindDoesNotStopTheNext() {
    QTemporaryDir dir;
    const QString file = dir.filePath("Quavrel_Thumbnailer.hlp");
    QVERIFY(QFile::copy(kProgramHelp, file));
    QProcess first;
    first.start(QStringLiteral(TEST_PROGRAM_DIR "/quavrel-help"), {file});
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(HelpInstanceName(file)), 10000);
    ::kill(pid_t(first.processId()), SIGKILL);
    QVERIFY(first.waitForFinished());
    QVERIFY(QFileInfo::exists(HelpInstanceName(file)));

    QProcess next;
    next.start(QStringLiteral(TEST_PROGRAM_DIR "/quavrel-help"), {file});
    QVERIFY(next.waitForStarted());
    // It stays open, and a start after it hands over to it.
    QVERIFY(!next.waitForFinished(1500));
    QProcess third;
    third.start(QStringLiteral(TEST_PROGRAM_DIR "/quavrel-help"), {file});
    QVERIFY(third.waitForFinished(10000));
    QCOMPARE(third.exitCode(), 0);
    QCOMPARE(next.state(), QProcess::Running);
    next.terminate();
    QVERIFY(next.waitForFinished(10000));
}

QTEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
