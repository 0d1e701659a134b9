// The real program started on picture files, as a file manager starts it, and with none.
#include "files/paths.h"
#include "testdata.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Each test starts an executable from TEST_PROGRAM_DIR as a separate process and judges it by its
// exit and its output. The picture test lays out a temporary folder, runs startprobe in it
// offscreen and compares the lines that report() takes apart; the option test takes the display
// settings away and compares the raw text. Qt Test runs each test slot once per row of the slot
// with the same name plus _data, so the column names and types there must match the QFETCH calls.
class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void opensTheFirstFilesFolderWithTheFilesSelected_data();
    void opensTheFirstFilesFolderWithTheFilesSelected();
    void helpAndVersionWithoutAWindow_data();
    void helpAndVersionWithoutAWindow();
};

namespace {

// What the probe printed, line by line: "folder" -> "C:\...".
QMap<QString, QString> report(const QString& out) {
    QMap<QString, QString> lines;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        // The first ": " splits the line, so a value may hold colons itself: "folder: C:\Photos"
        // gives "folder" and "C:\Photos". Lines without a name before the separator are dropped,
        // and a repeated name keeps its last value.
        const qsizetype colon = line.indexOf(QLatin1String(": "));
        if (colon > 0)
            lines.insert(line.left(colon), line.mid(colon + 2));
    }
    return lines;
}

} // namespace

void TestCommandLine::opensTheFirstFilesFolderWithTheFilesSelected_data() {
    QTest::addColumn<QStringList>("arguments"); // below a temporary folder; "./x" relative to the working folder
    QTest::addColumn<QString>("folder");        // below the temporary folder; empty: the root of drive C:
    QTest::addColumn<QString>("selected");
    // The files are passed as b, a but expected as a, b: the probe prints the selection in the
    // order of the file list, not of the arguments.
    QTest::newRow("two pictures of one folder") << QStringList{"Photos/b.gif", "Photos/a.jpg"} << "Photos"
                                                << "a.jpg|b.gif";
    // The first argument decides the folder; a file from elsewhere neither changes it nor appears
    // in the selection.
    QTest::newRow("a picture of another folder left out") << QStringList{"Photos/a.jpg", "Other/x.jpg"} << "Photos"
                                                          << "a.jpg";
    QTest::newRow("relative to the working folder") << QStringList{"./b.gif"} << "Photos"
                                                    << "b.gif";
    QTest::newRow("no argument") << QStringList{} << QString() << QString();
}

void TestCommandLine::opensTheFirstFilesFolderWithTheFilesSelected() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, folder);
    QFETCH(QString, selected);
    QTemporaryDir dir;
    const QDir root(dir.path());
    QVERIFY(root.mkpath("Photos") && root.mkpath("Other"));
    // One JPEG serves for all three, even b.gif, since only paths and names are compared below.
    for (const char* file : {"Photos/a.jpg", "Photos/b.gif", "Other/x.jpg"})
        QVERIFY(QFile::copy(TestData("images/jpg/hopper.jpg"), root.filePath(file)));
    // The probe prints paths in the program's own form, with a drive and backslashes, so the
    // expected values are built from the converted root.
    const std::optional<QString> base = files::toSystemPath(root.path());
    QVERIFY2(base, qPrintable(root.path()));

    QProcess program;
    program.setProgram(QStringLiteral(TEST_PROGRAM_DIR "/startprobe"));
    QStringList hostArguments;
    // Arguments with "./" go through unchanged and are resolved by the probe against its working
    // folder, Photos; the others become absolute.
    for (const QString& a : arguments)
        hostArguments << (a.startsWith("./") ? a : root.filePath(a));
    program.setArguments(hostArguments);
    program.setWorkingDirectory(root.filePath("Photos"));
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.start();
    // The probe closes its main window itself, so running into this limit means that it hung.
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QMap<QString, QString> seen = report(QString::fromUtf8(program.readAllStandardOutput()));

    // replace() changes `folder` in place, but never whether it is empty, so the check on the
    // drive below still holds.
    const QString shown = folder.isEmpty() ? QStringLiteral("C:\\") : *base + '\\' + folder.replace('/', '\\');
    QCOMPARE(seen.value("welcome box over"), QString("C:\\"));
    QCOMPARE(seen.value("drive"), folder.isEmpty() ? QString("c:") : base->left(2).toLower());
    QCOMPARE(seen.value("folder"), shown);
    QCOMPARE(seen.value("files"), shown);
    QCOMPARE(seen.value("selected"), selected);
    QCOMPARE(seen.value("page"), QString("selection"));
}

void TestCommandLine::helpAndVersionWithoutAWindow_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("start"); // of what is printed
    // Two programs with two options give four rows, named like the command typed, such as
    // "quavrel-help --version".
    for (const QString program : {"quavrel-thumbnailer", "quavrel-help"}) {
        QTest::addRow("%s --help", qPrintable(program)) << program << "--help"
                                                        << "Usage: " + program + " ";
        QTest::addRow("%s --version", qPrintable(program))
            << program << "--version"
            << program + " (Quavrel Thumbnailer) " PROJECT_VERSION "\nCopyright (C) 2026 The Quavrel Thumbnailer "
                         "developers.\nLicense MIT: <https://opensource.org/licenses/MIT>.\n";
    }
}

// --help and --version are answered on standard output, as GNU programs answer them, and no window opens: with no
// display at all, the programs answer and end.
void TestCommandLine::helpAndVersionWithoutAWindow() {
    QFETCH(QString, program);
    QFETCH(QString, option);
    QFETCH(QString, start);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: an inherited "offscreen" would let a program open a window without
    // a display and still pass.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TEST_PROGRAM_DIR "/") + program, {option});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QString());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // Only the start is compared, because the usage text goes on after the program's name.
    QVERIFY2(out.startsWith(start), qPrintable(out));
    QVERIFY(out.endsWith(u'\n'));
}

// No GUI application is needed here, as the windows belong to the child processes.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
