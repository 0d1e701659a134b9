// The Debian package, built by scripts/package.sh as a packager builds it (without its tests), holds the installed
// layout, depends on the shared libraries it links and on the fonts, and lintian reports no error.
#include "layout.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestPackage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lintianReportsNoError();
    void packageHoldsTheInstall();
    void dependsOnLibrariesAndFonts();
    void descriptionNamesTheCommandLine();

private:
    QTemporaryDir out_;
    QString deb_;
    int buildCode_ = -1;
    QString buildOutput_;
};

namespace {

QString runText(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

void TestPackage::initTestCase() {
    QVERIFY(out_.isValid());
    QProcess build;
    build.setProcessChannelMode(QProcess::MergedChannels);
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("DEB_BUILD_OPTIONS", "nocheck");
    build.setProcessEnvironment(env);
    build.start(QStringLiteral(SOURCE_DIR "/scripts/package.sh"), {out_.path()});
    QVERIFY(build.waitForFinished(-1));
    buildCode_ = build.exitStatus() == QProcess::NormalExit ? build.exitCode() : -1;
    buildOutput_ = QString::fromUtf8(build.readAll());
    const QStringList debs = QDir(out_.path()).entryList({"quavrel-thumbnailer_*.deb"});
    QVERIFY2(debs.size() == 1, qPrintable(buildOutput_.right(4000)));
    deb_ = QDir(out_.path()).filePath(debs[0]);
}

// The script ends with lintian's verdict (fail on errors); its report is kept beside the package.
void TestPackage::lintianReportsNoError() {
    QFile report(QDir(out_.path()).filePath("lintian.txt"));
    QVERIFY2(report.open(QIODevice::ReadOnly), qPrintable(buildOutput_.right(4000)));
    const QString text = QString::fromUtf8(report.readAll());
    QVERIFY2(!text.contains(QRegularExpression("^E: ", QRegularExpression::MultilineOption)), qPrintable(text));
    QVERIFY2(buildCode_ == 0, qPrintable(buildOutput_.right(4000)));
}

void TestPackage::packageHoldsTheInstall() {
    QStringList contents;
    for (const QString& line : runText("dpkg-deb", {"--contents", deb_}).split('\n', Qt::SkipEmptyParts)) {
        // A link is listed as "PATH -> TARGET".
        const QString path = line.section(QStringLiteral(" -> "), 0, 0).section(' ', -1);
        if (!path.endsWith('/'))
            contents << path;
    }
    QStringList expected;
    for (const QString& f : layout::Files(".gz"))
        expected << "./usr/" + f;
    expected << "./usr/share/doc/quavrel-thumbnailer/copyright"
             << "./usr/share/doc/quavrel-thumbnailer/changelog.gz";
    contents.sort();
    expected.sort();
    QCOMPARE(contents, expected);
}

void TestPackage::dependsOnLibrariesAndFonts() {
    const QString depends = runText("dpkg-deb", {"--field", deb_, "Depends"});
    for (const char* package : {"libqt6widgets6", "libjpeg62-turbo", "libwmf-0.2-7", "libzimg2", "fonts-liberation2",
                                "fonts-comic-neue", "fonts-urw-base35", "fonts-dejavu-core"})
        QVERIFY2(depends.contains(QLatin1String(package)), qPrintable(depends));
}

// A search of the package descriptions for the command finds the package.
void TestPackage::descriptionNamesTheCommandLine() {
    const QString description = runText("dpkg-deb", {"--field", deb_, "Description"});
    QVERIFY2(description.contains("quavrel-thumbnails"), qPrintable(description));
}

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
