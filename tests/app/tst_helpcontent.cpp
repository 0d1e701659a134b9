// What the help viewer shows: the program's own help file, or a plain sentence when it cannot show it.
#include "helpcontent.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// LoadHelpContent is called directly, without a viewer, and both outcomes are checked: a usable
// file gives its text with `markdown` set, an unusable one gives a sentence for the reader with
// `markdown` off. The second test builds each unusable case in a fresh temporary folder, chosen by
// the `kind` column.
class TestHelpContent : public QObject {
    Q_OBJECT
private slots:
    void shippedHelpFileExplainsEveryWindow();
    void unusableFileIsExplained_data();
    void unusableFileIsExplained();
};

void TestHelpContent::shippedHelpFileExplainsEveryWindow() {
    const HelpContent help = LoadHelpContent(QStringLiteral(TEST_PROGRAM_DIR "/Quavrel_Thumbnailer.hlp"));
    // Checked first, since an explanation of a failure would also arrive in `text`.
    QVERIFY(help.markdown);
    for (const char* heading :
         {"# Quavrel Thumbnailer Help", "## Contents", "## Choosing pictures", "## Thumbnail settings",
          "## Drawing the size with the mouse", "## Creating the thumbnails", "## The end of a run"})
        QVERIFY2(help.text.contains(QLatin1String(heading)), heading);
}

void TestHelpContent::unusableFileIsExplained_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("missing") << "missing"
                             << "The help file Quavrel_Thumbnailer.hlp cannot be found.";
    QTest::newRow("a folder") << "folder"
                              << "The help file Quavrel_Thumbnailer.hlp is a folder, not a file.";
    QTest::newRow("empty") << "empty"
                           << "The help file Quavrel_Thumbnailer.hlp is empty.";
    // This kind passes a null QString instead of a path.
    QTest::newRow("not named") << "none"
                               << "No help file was named.";
}

void TestHelpContent::unusableFileIsExplained() {
    QFETCH(QString, kind);
    QFETCH(QString, sentence);
    QTemporaryDir dir;
    const QString path = dir.filePath("Quavrel_Thumbnailer.hlp");
    // The folder takes the very name of the help file; for "missing" nothing is created at all.
    if (kind == "folder")
        QVERIFY(QDir().mkpath(path));
    // Opening for writing creates the file with zero bytes, and `f` closes it at the end of the
    // block, before it is loaded.
    if (kind == "empty") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const HelpContent help = LoadHelpContent(kind == "none" ? QString() : path);
    QVERIFY(!help.markdown);
    // More text may follow the sentence, so only the beginning must match.
    QVERIFY2(help.text.startsWith(sentence), qPrintable(help.text));
}

QTEST_GUILESS_MAIN(TestHelpContent)
#include "tst_helpcontent.moc"
