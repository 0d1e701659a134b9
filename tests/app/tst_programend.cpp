// The program ends with a normal return from main, whatever ends it, and no handler runs after the end.
#include <QProcess>
#include <QtTest>

class TestProgramEnd : public QObject {
    Q_OBJECT
private slots:
    void endsWithANormalReturn_data();
    void endsWithANormalReturn();
};

void TestProgramEnd::endsWithANormalReturn_data() {
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("fromHandler");
    QTest::newRow("close box of the main window") << "close-main" << false;
    QTest::newRow("every window closed from a handler") << "close-every-window" << true;
}

void TestProgramEnd::endsWithANormalReturn() {
    QFETCH(QString, scenario);
    QFETCH(bool, fromHandler);
    QProcess probe;
    probe.setProgram(QStringLiteral(TEST_PROGRAM_DIR "/endprobe"));
    probe.setArguments({scenario});
    auto env = QProcessEnvironment::systemEnvironment();
    // The probe has windows to close, so it gets Qt's offscreen platform and the test needs no
    // display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    probe.setProcessEnvironment(env);
    probe.start();
    QVERIFY(probe.waitForFinished(30000));
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 0);
    if (fromHandler)
        QVERIFY2(out.contains("handler stopped at the end"), qPrintable(out));
    // This check and the next look for text that must be absent, so empty output would pass both;
    // the last check fails on empty output.
    QVERIFY2(!out.contains("went on"), qPrintable(out));
    QVERIFY2(!out.contains("credits tick ran"), qPrintable(out));
    // One string across the line break: the destructors' line must directly follow main's, with
    // nothing printed between them.
    QVERIFY2(out.contains("main returned 0\ndestructors ran"), qPrintable(out));
}

QTEST_GUILESS_MAIN(TestProgramEnd)
#include "tst_programend.moc"
