// The man pages as man shows them: each user command has one, man reads it without a warning, the pages name one
// another by their real names, and they carry one date, the release's.
#include "layout.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

class TestManPages : public QObject {
    Q_OBJECT
private slots:
    void manShowsThePageWithoutWarnings_data();
    void manShowsThePageWithoutWarnings();
    void referencesAreToRealPages_data();
    void referencesAreToRealPages();
    void pagesCarryTheReleaseDate();
};

namespace {

QString pagePath(const QString& command) {
    return QStringLiteral(SOURCE_DIR "/resources/man/") + command + QStringLiteral(".1");
}

// The source of a page's section, up to the next one.
QString section(const QString& page, const QString& name) {
    const qsizetype start = page.indexOf(QStringLiteral("\n.SH ") + name + QLatin1Char('\n'));
    if (start < 0)
        return {};
    const qsizetype end = page.indexOf(QStringLiteral("\n.SH "), start + 1);
    return page.mid(start, end < 0 ? -1 : end - start);
}

} // namespace

void TestManPages::manShowsThePageWithoutWarnings_data() {
    QTest::addColumn<QString>("command");
    for (const QString& command : layout::kPrograms)
        QTest::newRow(qPrintable(command)) << command;
}

void TestManPages::manShowsThePageWithoutWarnings() {
    QFETCH(QString, command);
    const QString page = ReadText(pagePath(command));
    QVERIFY2(!page.isEmpty(), qPrintable(pagePath(command) + " is missing"));
    // The page goes in on standard input, so that man reads it whoever runs the test and wherever the source is.
    QProcess man;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("MANWIDTH", "80");
    env.insert("MAN_DISABLE_SECCOMP", "1");
    man.setProcessEnvironment(env);
    man.start("man", {"--warnings", "-E", "UTF-8", "-l", "-"});
    QVERIFY2(man.waitForStarted(), "man is not installed (man-db)");
    man.write(page.toUtf8());
    man.closeWriteChannel();
    QVERIFY(man.waitForFinished(30000));
    const QString warnings = QString::fromUtf8(man.readAllStandardError());
    const QString shown = QString::fromUtf8(man.readAllStandardOutput());
    QVERIFY2(man.exitCode() == 0 && warnings.isEmpty(), qPrintable(warnings));
    QVERIFY2(shown.contains(QRegularExpression("^NAME\\n\\s+" + QRegularExpression::escape(command) + " - ",
                                               QRegularExpression::MultilineOption)),
             qPrintable(shown.left(400)));
}

void TestManPages::referencesAreToRealPages_data() {
    // The page, and the pages its SEE ALSO has to name.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("seeAlso");
    QTest::newRow("the wizard") << "quavrel-thumbnailer" << QStringList{"quavrel-thumbnails", "quavrel-help"};
    QTest::newRow("the command line") << "quavrel-thumbnails" << QStringList{"quavrel-thumbnailer"};
    QTest::newRow("the help viewer") << "quavrel-help" << QStringList{"quavrel-thumbnailer"};
}

// Every page of this program named in bold with a section, anywhere in a page, is one of the pages installed (other
// pages, such as find(1), are the system's).
void TestManPages::referencesAreToRealPages() {
    QFETCH(QString, command);
    QFETCH(QStringList, seeAlso);
    const QString page = ReadText(pagePath(command));
    QVERIFY(!page.isEmpty());
    static const QRegularExpression reference("^\\.BR ([^ ]+) \\((\\d)\\)", QRegularExpression::MultilineOption);
    for (auto it = reference.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1).startsWith("quavrel") || m.captured(1).startsWith("Quavrel"))
            QVERIFY2(m.captured(2) == "1" && layout::kPrograms.contains(m.captured(1)), qPrintable(m.captured(0)));
    }
    const QString named = section(page, "SEE ALSO");
    QVERIFY2(!named.isEmpty(), "no SEE ALSO");
    for (const QString& other : seeAlso)
        QVERIFY2(named.contains(QRegularExpression("^\\.BR " + QRegularExpression::escape(other) + " \\(1\\)",
                                                   QRegularExpression::MultilineOption)),
                 qPrintable(other + " is not named in\n" + named));
}

void TestManPages::pagesCarryTheReleaseDate() {
    const QString metainfo = ReadText(QStringLiteral(SOURCE_DIR "/resources/org.quavrel.Thumbnailer.metainfo.xml"));
    const QRegularExpressionMatch release =
        QRegularExpression("<release version=\"" PROJECT_VERSION "\" date=\"([0-9-]+)\"").match(metainfo);
    QVERIFY(release.hasMatch());
    const QStringList pages = QDir(QStringLiteral(SOURCE_DIR "/resources/man")).entryList({"*.1"});
    QCOMPARE(pages.size(), layout::kPrograms.size());
    for (const QString& name : pages) {
        const QString page = ReadText(QStringLiteral(SOURCE_DIR "/resources/man/") + name);
        const QRegularExpressionMatch th =
            QRegularExpression("^\\.TH [^ ]+ 1 \"([^\"]+)\" \"Quavrel Thumbnailer " PROJECT_VERSION "\"",
                               QRegularExpression::MultilineOption)
                .match(page);
        QVERIFY2(th.hasMatch(), qPrintable(name));
        QCOMPARE(th.captured(1), release.captured(1));
    }
}

QTEST_GUILESS_MAIN(TestManPages)
#include "tst_manpages.moc"
