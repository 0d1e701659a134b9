// `cmake --install` into a temporary root: the files land where Debian puts them, the menu entry and the AppStream
// description pass their validators, and the installed program finds its help file.
#include "files/paths.h"
#include "layout.h"
#include "testdata.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

// Installs the build once into a temporary root and checks the result there: the set of files and
// their permissions, the icons, the documents, the menu entry and the AppStream description, and
// then the installed programs as they run. initTestCase does the install and sets usr_, from which
// the other tests build their paths. Child programs go through run(), which returns the exit code
// and the merged output. Two tests put a probe program into the installed bin/ for a moment and
// remove it again, since nothingElseIsInstalled compares the whole tree.
class TestInstall : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void filesLandInDebiansPlaces_data();
    void filesLandInDebiansPlaces();
    void nothingElseIsInstalled();
    void iconSizesAreTheirSizes();
    void documentsAreInShareDoc();
    void menuEntryIsValidAndStartsTheProgram();
    void appStreamDescriptionIsValid();
    void programFindsItsHelpFile_data();
    void programFindsItsHelpFile();
    void commandLineFindsItsHelper();
    void installedProgramsFindTheirTranslations_data();
    void installedProgramsFindTheirTranslations();

private:
    // Owns the installed tree, which is deleted with the test object.
    QTemporaryDir root_;
    // The prefix inside the root, empty until initTestCase has installed successfully.
    QString usr_;
};

namespace {

// A code of -1 stands for a program that did not start, crashed or ran out of time; output then
// holds the reason instead of the program's text.
struct Run {
    int code = -1;
    QString output;
};

// Starts a program and waits up to 120000 ms, two minutes, for its end. Callers need just one
// check, code == 0, because a failed start, a crash and a timeout come back as -1.
Run run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env = {}) {
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    // Puts the error channel into the output as well, so that a failing check prints the program's
    // messages.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Without an environment of its own the child inherits the one of this process; setting the
    // empty one would take the variables away.
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start();
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return {-1, program + QStringLiteral(" did not finish: ") + p.errorString()};
    return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

} // namespace

// If a check fails here, Qt Test skips the other tests, so none of them runs with an empty usr_.
void TestInstall::initTestCase() {
    QVERIFY(root_.isValid());
    auto env = QProcessEnvironment::systemEnvironment();
    // DESTDIR is put in front of the prefix: the files are installed as for /usr but land in the
    // root's usr folder, and the system's own /usr is not touched. The rest of the environment is
    // kept for cmake.
    env.insert("DESTDIR", root_.path());
    const Run install =
        run(QStringLiteral(CMAKE_COMMAND), {"--install", QStringLiteral(BUILD_DIR), "--prefix", "/usr"}, env);
    QVERIFY2(install.code == 0, qPrintable(install.output));
    usr_ = root_.filePath("usr");
}

// One row per expected file, named by its path, so a failure names the file. Files in bin/ and in
// the helper folder are marked as programs.
void TestInstall::filesLandInDebiansPlaces_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("program");
    for (const QString& f : layout::Files())
        QTest::newRow(qPrintable(f)) << f << (f.startsWith("bin/") || f.startsWith(layout::kHelperDir));
    // layout::Files() does not list the licence, so it is added by hand here and in
    // nothingElseIsInstalled.
    QTest::newRow("share/doc/quavrel-thumbnailer/LICENSE") << "share/doc/quavrel-thumbnailer/LICENSE" << false;
}

void TestInstall::filesLandInDebiansPlaces() {
    QFETCH(QString, file);
    QFETCH(bool, program);
    const QFileInfo info(QDir(usr_).filePath(file));
    // isFile() follows links, so a help link passes only if its target is there.
    QVERIFY2(info.isFile(), qPrintable(info.filePath() + " is missing"));
    QVERIFY(info.size() > 0);
    // Checked both ways: a program must be executable, and a document or icon must not be.
    QCOMPARE(info.isExecutable(), program);
    QVERIFY(info.permissions() & QFile::ReadOther);
}

// No test program, benchmark or build file slips into the install.
void TestInstall::nothingElseIsInstalled() {
    QStringList expected = layout::Files();
    expected << "share/doc/quavrel-thumbnailer/LICENSE";
    QStringList found;
    // Walks from the root and not from usr_, so a file installed outside the prefix is found too;
    // its relative path then starts with "../" and matches nothing expected.
    QDirIterator it(root_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(usr_).relativeFilePath(it.next());
    // The iterator promises no order, so both lists are sorted before they are compared.
    found.sort();
    expected.sort();
    QCOMPARE(found, expected);
}

void TestInstall::iconSizesAreTheirSizes() {
    for (int size : layout::kIconSizes) {
        // The first arg() fills both places of %1 and the second fills %2: for 48 the path ends in
        // 48x48/apps/org.quavrel.Thumbnailer.png.
        QImageReader png(
            QDir(usr_).filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(layout::kId)));
        QCOMPARE(png.format(), QByteArray("png"));
        // The folder name promises a size, and the picture must have exactly that one.
        QCOMPARE(png.size(), QSize(size, size));
    }
    QFile svg(QDir(usr_).filePath("share/icons/hicolor/scalable/apps/" + layout::kId + ".svg"));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QVERIFY(svg.readAll().contains("<svg"));
}

// The README shows its screenshots from where it is installed, and the help file in share/doc is the very file the
// programs read (a link, relative so that it holds below any prefix).
void TestInstall::documentsAreInShareDoc() {
    const QDir doc(QDir(usr_).filePath(layout::kDocDir));
    QFile readme(doc.filePath("README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    int pictures = 0;
    // Finds Markdown pictures and links of the form "](docs/name.png)" and takes the path between
    // the brackets, which is then looked up from the README's own folder.
    for (auto it = QRegularExpression("\\]\\((docs/[^)]+\\.png)\\)").globalMatch(text); it.hasNext(); ++pictures) {
        const QString picture = it.next().captured(1);
        QVERIFY2(QFileInfo(doc.filePath(picture)).isFile(), qPrintable(picture));
    }
    // Without this check a README whose pictures no longer match the pattern would pass with an
    // empty loop.
    QVERIFY(pictures > 0);
    QStringList helpFiles{"Quavrel_Thumbnailer.hlp"};
    for (const QString& language : layout::kLanguages)
        helpFiles << QString("Quavrel_Thumbnailer_%1.hlp").arg(language);
    for (const QString& name : helpFiles) {
        const QFileInfo help(doc.filePath(name));
        QVERIFY2(help.isSymLink(), qPrintable(name));
        // Reads the link's text as it is stored. symLinkTarget() gives an absolute path even for a
        // relative link, so it could not show the difference.
        const std::filesystem::path target = std::filesystem::read_symlink(help.filePath().toStdString());
        QVERIFY2(target.is_relative(), target.c_str());
        // Canonical paths have their links and ".." resolved, so the two are equal when both names
        // lead to the same file.
        QCOMPARE(QFileInfo(help.symLinkTarget()).canonicalFilePath(),
                 QFileInfo(QDir(usr_).filePath("share/quavrel-thumbnailer/" + name)).canonicalFilePath());
    }
}

void TestInstall::menuEntryIsValidAndStartsTheProgram() {
    const QString path = QDir(usr_).filePath("share/applications/" + layout::kId + ".desktop");
    const Run validate = run("desktop-file-validate", {path});
    // The validator can print warnings and still exit with 0, so its output must be empty as well.
    QVERIFY2(validate.code == 0 && validate.output.trimmed().isEmpty(), qPrintable(validate.output));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    QCOMPARE(lines.value(0), QString("[Desktop Entry]"));
    QMap<QString, QString> entry;
    // Splits at the first "=" and leaves later ones in the value. A translated key such as
    // Comment[de] is an entry of its own and does not replace the plain one.
    for (const QString& line : lines.mid(1))
        if (line.contains('=') && !line.startsWith('#'))
            entry.insert(line.section('=', 0, 0), line.section('=', 1));
    QCOMPARE(entry.value("Name"), QString("Quavrel Thumbnailer"));
    QVERIFY(!entry.value("Comment").isEmpty());
    QCOMPARE(entry.value("Categories"), QString("Graphics;Photography;"));
    // %F stands for a list of files, so a file manager can hand several pictures to one start of
    // the program.
    const QStringList exec = entry.value("Exec").split(' ');
    QCOMPARE(exec, QStringList({"quavrel-thumbnailer", "%F"}));
    QVERIFY(QFileInfo(QDir(usr_).filePath("bin/" + exec[0])).isExecutable());
    QCOMPARE(entry.value("Icon"), layout::kId);
    // The list may end with a semicolon; the empty item this leaves does not disturb the search.
    const QStringList types = entry.value("MimeType").split(';');
    for (const char* type : {"image/jpeg", "image/bmp", "image/x-bmp", "image/x-ms-bmp", "image/gif",
                             "image/vnd.microsoft.icon", "image/x-icon", "image/wmf", "image/x-wmf"})
        QVERIFY2(types.contains(QLatin1String(type)), type);
}

void TestInstall::appStreamDescriptionIsValid() {
    const QString path = QDir(usr_).filePath("share/metainfo/" + layout::kId + ".metainfo.xml");
    // --no-net keeps the validator from checking web addresses, so the result does not depend on a
    // connection.
    const Run validate = run("appstreamcli", {"validate", "--no-net", "--pedantic", path});
    QVERIFY2(validate.code == 0, qPrintable(validate.output));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    QVERIFY(xml.contains("<launchable type=\"desktop-id\">" + layout::kId + ".desktop</launchable>"));
    QVERIFY(xml.contains("<project_license>MIT</project_license>"));
    // A search for either command finds the package.
    QVERIFY(xml.contains("<binary>quavrel-thumbnailer</binary>"));
    QVERIFY(xml.contains("<binary>quavrel-thumbnails</binary>"));
    // One screenshot for each of docs/*.png.
    QCOMPARE(xml.count(QRegularExpression("<screenshot[ >]")),
             QDir(QStringLiteral(SOURCE_DIR "/docs")).entryList({"*.png"}).size());
    // The release list must have a dated entry for the version being built, so raising the version
    // without adding an entry fails here.
    QVERIFY(xml.contains(QRegularExpression("<release version=\"" PROJECT_VERSION "\" date=\"\\d{4}-\\d\\d-\\d\\d\"")));
}

void TestInstall::programFindsItsHelpFile_data() {
    QTest::addColumn<bool>("installed");
    QTest::newRow("in the build, beside the program") << false;
    QTest::newRow("installed, in its share folder") << true;
}

// The probe starts the program as main() does; installed, it sits in bin/ beside the installed programs.
void TestInstall::programFindsItsHelpFile() {
    QFETCH(bool, installed);
    // Defaults for the build folder, where the help file lies beside the program.
    QString probe = QStringLiteral(TEST_PROGRAM_DIR "/startprobe");
    QString helpFile = QStringLiteral(TEST_PROGRAM_DIR "/Quavrel_Thumbnailer.hlp");
    if (installed) {
        const QString copy = QDir(usr_).filePath("bin/startprobe");
        // QFile::copy does not overwrite, so a probe left in bin/ would make the copy fail.
        QFile::remove(copy);
        QVERIFY(QFile::copy(probe, copy));
        probe = copy;
        helpFile = QDir(usr_).filePath("share/quavrel-thumbnailer/Quavrel_Thumbnailer.hlp");
    }
    auto env = QProcessEnvironment::systemEnvironment();
    // Lets a program with windows run where there is no display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const Run start = run(probe, {}, env);
    // Removed before the checks, because a failing QVERIFY2 leaves the function at once and the
    // probe would stay in the install.
    if (installed)
        QFile::remove(probe);
    QVERIFY2(start.code == 0, qPrintable(start.output));
    // The expected path goes through files::toSystemPath, which may give no value; that is checked
    // before it is used.
    const std::optional<QString> shown = files::toSystemPath(helpFile);
    QVERIFY2(shown, qPrintable(helpFile));
    // The line break is part of the search, so a longer path that merely starts the same way does
    // not pass.
    QVERIFY2(start.output.contains("help file: " + *shown + '\n'), qPrintable(start.output));
}

// The installed command line has no decoding helper beside it in bin/: it starts the one in libexec/ and makes the
// thumbnail with it.
void TestInstall::commandLineFindsItsHelper() {
    // Makes sure of the premise: with a helper beside the program, the run would not show that the
    // one in libexec/ is found.
    QVERIFY(!QFileInfo::exists(QDir(usr_).filePath("bin/quavrel-decoder")));
    QTemporaryDir out;
    QVERIFY(out.isValid());
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QUAVREL_WORKERS", "1");
    const Run made = run(QDir(usr_).filePath("bin/quavrel-thumbnails"),
                         {"--scale", "50", "--output", out.path(), TestData("images/jpg/hopper.jpg")}, env);
    QVERIFY2(made.code == 0, qPrintable(made.output));
    // The size of a missing file is 0, so this covers both a missing and an empty thumbnail.
    QVERIFY(QFileInfo(QDir(out.path()).filePath("thumbnail_hopper.bmp")).size() > 0);
}

// The command line shows its translation in its help text. The second row runs the probe, which is
// not part of the install and has to be copied in first.
void TestInstall::installedProgramsFindTheirTranslations_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("german");
    QTest::newRow("command line") << "quavrel-thumbnails" << QStringList{"--help"} << "Aufruf: quavrel-thumbnails";
    QTest::newRow("wizard") << "startprobe" << QStringList{} << "next button: Weiter";
}

// Installed, the translations are in the share folder, not beside the programs: a German session gets German.
void TestInstall::installedProgramsFindTheirTranslations() {
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, german);
    QString path = QDir(usr_).filePath("bin/" + program);
    if (program == "startprobe") {
        QFile::remove(path);
        QVERIFY(QFile::copy(QStringLiteral(TEST_PROGRAM_DIR "/startprobe"), path));
    }
    auto env = QProcessEnvironment::systemEnvironment();
    // LC_ALL and LC_MESSAGES override LANG, and LANGUAGE can name other languages to prefer, so
    // any of them set on the machine could hide the German set below.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(name);
    env.insert("LANG", "de_DE.UTF-8");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const Run started = run(path, arguments, env);
    if (program == "startprobe")
        QFile::remove(path);
    QVERIFY2(started.code == 0, qPrintable(started.output));
    // Prints at most the first 400 characters on a failure, enough to see which language came out.
    QVERIFY2(started.output.contains(german), qPrintable(started.output.left(400)));
}

// The test itself needs no windows, so it runs with a core application; the programs it starts
// create their own.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
