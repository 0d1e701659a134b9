// The language follows the user's locale, as the programs are started: the wizard, the command line and the help
// viewer speak the first of the user's languages that they have, and English (the texts as they are written) under
// C, POSIX and English locales, for a language they do not have, and when English comes first.
#include "desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

// Each test runs once per row of the _data function named after it. The first two start real
// programs as child processes, so the language is picked from the environment at startup; the
// third switches the language inside this process.
class TestLocale : public QObject {
    Q_OBJECT
private slots:
    void wizardSpeaksTheUsersLanguage_data();
    void wizardSpeaksTheUsersLanguage();
    void commandLineSpeaksTheUsersLanguage_data();
    void commandLineSpeaksTheUsersLanguage();
    void helpFileIsTheOneInTheUsersLanguage_data();
    void helpFileIsTheOneInTheUsersLanguage();
};

namespace {

// An exit code of -1 means that no result was obtained, so a comparison with 0 or 2 fails.
struct Started {
    int code = -1;
    QString out, err;
};

// The program started as from a desktop whose session has these locale variables (and no others).
Started Start(const QString& program, const QStringList& arguments, const QString& lang, const QString& language) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    // The session running the test may have its own locale. LC_ALL or LC_MESSAGES left in place
    // would outrank LANG, and LANGUAGE could put another language first.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"})
        env.remove(name);
    env.insert("LANG", lang);
    // With an empty value the variable stays out of the environment altogether, so LANG alone
    // decides.
    if (!language.isEmpty())
        env.insert("LANGUAGE", language);
    // The programs with windows can then start on a machine without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    // This is false when the program could not start as well as when it is still running after a
    // minute. Either way the caller gets the default code -1, and the QProcess destructor kills a
    // program still running.
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Shared by both tests that start programs. The columns come before the rows, and each row gives
// its values in column order; an empty second value means no LANGUAGE.
void addLocales() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected"); // the language expected: "en", "de", "fr", "es"
    QTest::newRow("C") << "C"
                       << ""
                       << "en";
    QTest::newRow("POSIX") << "POSIX"
                           << ""
                           << "en";
    QTest::newRow("C.UTF-8") << "C.UTF-8"
                             << ""
                             << "en";
    QTest::newRow("en_US.UTF-8") << "en_US.UTF-8"
                                 << ""
                                 << "en";
    QTest::newRow("en_GB.UTF-8") << "en_GB.UTF-8"
                                 << ""
                                 << "en";
    QTest::newRow("de_DE.UTF-8") << "de_DE.UTF-8"
                                 << ""
                                 << "de";
    QTest::newRow("de_AT.UTF-8") << "de_AT.UTF-8"
                                 << ""
                                 << "de";
    QTest::newRow("fr_FR.UTF-8") << "fr_FR.UTF-8"
                                 << ""
                                 << "fr";
    QTest::newRow("fr_CA.UTF-8") << "fr_CA.UTF-8"
                                 << ""
                                 << "fr";
    QTest::newRow("es_ES.UTF-8") << "es_ES.UTF-8"
                                 << ""
                                 << "es";
    QTest::newRow("es_MX.UTF-8") << "es_MX.UTF-8"
                                 << ""
                                 << "es";
    // No table of expected texts has Portuguese, so the row asks for English.
    QTest::newRow("a language it does not have") << "pt_BR.UTF-8"
                                                 << ""
                                                 << "en";
    // LANGUAGE wins over LANG: fr_FR is taken although LANG and the second entry both say German.
    QTest::newRow("LANGUAGE before LANG") << "de_DE.UTF-8"
                                          << "fr_FR:de"
                                          << "fr";
    // The search passes over pt_BR and stops at es, so de is never reached.
    QTest::newRow("LANGUAGE: the first it has") << "en_US.UTF-8"
                                                << "pt_BR:es:de"
                                                << "es";
    // English must count as a language the programs have. If it were skipped for having no
    // translation, de would be picked here.
    QTest::newRow("LANGUAGE: English first") << "de_DE.UTF-8"
                                             << "en_GB:de"
                                             << "en";
}

} // namespace

void TestLocale::wizardSpeaksTheUsersLanguage_data() {
    addLocales();
}

void TestLocale::wizardSpeaksTheUsersLanguage() {
    QFETCH(QString, lang);
    QFETCH(QString, language);
    QFETCH(QString, expected);
    // Keyed by the expected column. Each language that addLocales expects needs an entry: value()
    // gives an empty list for an unknown key, and the loop below would then check nothing.
    const QMap<QString, QStringList> shown = {
        {"en", {"next button: Next\n", "welcome box says: Brelvanta Thumbnailer\r\n\r\nF1 for help\n"}},
        {"de", {"next button: Weiter\n", "welcome box says: Brelvanta Thumbnailer\r\n\r\nF1 für Hilfe\n"}},
        {"fr", {"next button: Suivant\n", "welcome box says: Brelvanta Thumbnailer\r\n\r\nF1 pour l'aide\n"}},
        {"es", {"next button: Siguiente\n", "welcome box says: Brelvanta Thumbnailer\r\n\r\nF1 para la ayuda\n"}},
    };
    // The probe takes no arguments and reports on its standard output what the wizard shows.
    const Started probe = Start(QStringLiteral(TEST_PROGRAM_DIR "/startprobe"), {}, lang, language);
    QVERIFY2(probe.code == 0, qPrintable(probe.err));
    for (const QString& line : shown.value(expected))
        QVERIFY2(probe.out.contains(line), qPrintable(probe.out));
}

void TestLocale::commandLineSpeaksTheUsersLanguage_data() {
    addLocales();
}

// Its help and its messages; English is word for word the text the command has always printed.
void TestLocale::commandLineSpeaksTheUsersLanguage() {
    QFETCH(QString, lang);
    QFETCH(QString, language);
    QFETCH(QString, expected);
    // For each language, item 0 is how the help begins and item 1 is the whole error output for a
    // call without a size.
    const QMap<QString, QStringList> said = {
        {"en",
         {"Usage: quavrel-thumbnails [OPTION]... PICTURE|FOLDER...\n",
          "quavrel-thumbnails: no size given: use --scale, or --width and --height\n"
          "Try 'quavrel-thumbnails --help' for more information.\n"}},
        {"de",
         {"Aufruf: quavrel-thumbnails [OPTION]... BILD|ORDNER...\n",
          "quavrel-thumbnails: keine Größe angegeben: verwenden Sie --scale oder --width und --height\n"
          "Weitere Informationen mit 'quavrel-thumbnails --help'.\n"}},
        {"fr",
         {"Usage : quavrel-thumbnails [OPTION]... IMAGE|DOSSIER...\n",
          "quavrel-thumbnails: aucune taille indiquée : utilisez --scale, ou --width et --height\n"
          "Pour en savoir plus, faites 'quavrel-thumbnails --help'.\n"}},
        {"es",
         {"Uso: quavrel-thumbnails [OPCIÓN]... IMAGEN|CARPETA...\n",
          "quavrel-thumbnails: no se indicó ningún tamaño: use --scale, o --width y --height\n"
          "Pruebe 'quavrel-thumbnails --help' para más información.\n"}},
    };
    const QString program = QStringLiteral(TEST_PROGRAM_DIR "/quavrel-thumbnails");
    const Started help = Start(program, {"--help"}, lang, language);
    QCOMPARE(help.code, 0);
    // Only the beginning is compared, since more help may follow; a failure prints the first 200
    // characters.
    QVERIFY2(help.out.startsWith(said.value(expected)[0]), qPrintable(help.out.left(200)));
    // The arguments name a picture but no size, which must give exit code 2. The error output is
    // compared whole, so even one extra line fails the test.
    const Started wrong = Start(program, {"picture.jpg"}, lang, language);
    QCOMPARE(wrong.code, 2);
    QCOMPARE(wrong.err, said.value(expected)[1]);

    // The wizard's and the help viewer's --help, answered before they have windows.
    const QMap<QString, QStringList> firstLines = {
        {"en", {"Usage: quavrel-thumbnailer [PICTURE]...\n", "Usage: quavrel-help [FILE] [--contents]\n"}},
        {"de", {"Aufruf: quavrel-thumbnailer [BILD]...\n", "Aufruf: quavrel-help [DATEI] [--contents]\n"}},
        {"fr", {"Usage : quavrel-thumbnailer [IMAGE]...\n", "Usage : quavrel-help [FICHIER] [--contents]\n"}},
        {"es", {"Uso: quavrel-thumbnailer [IMAGEN]...\n", "Uso: quavrel-help [ARCHIVO] [--contents]\n"}},
    };
    // The order must match the lists in firstLines, because the index i picks both the program and
    // its line: 0 is the wizard, 1 the help viewer.
    const QStringList programs = {"quavrel-thumbnailer", "quavrel-help"};
    for (qsizetype i = 0; i < programs.size(); ++i) {
        // A program that opened its window and waited, rather than answering, would run into the
        // time limit in Start and come back with -1.
        const Started asked = Start(QStringLiteral(TEST_PROGRAM_DIR "/") + programs[i], {"--help"}, lang, language);
        QCOMPARE(asked.code, 0);
        QVERIFY2(asked.out.startsWith(firstLines.value(expected)[i]), qPrintable(asked.out.left(200)));
    }
}

// These rows have their own columns because the locale goes straight to QLocale by name, without
// environment variables or a child process.
void TestLocale::helpFileIsTheOneInTheUsersLanguage_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("file");
    QTest::newRow("C") << "C"
                       << "Quavrel_Thumbnailer.hlp";
    QTest::newRow("English") << "en_US"
                             << "Quavrel_Thumbnailer.hlp";
    QTest::newRow("German") << "de_DE"
                            << "Quavrel_Thumbnailer_de.hlp";
    // The regions here differ from those in addLocales: fr_BE must lead to the same French file as
    // any other French locale would.
    QTest::newRow("French") << "fr_BE"
                            << "Quavrel_Thumbnailer_fr.hlp";
    QTest::newRow("Spanish") << "es_AR"
                             << "Quavrel_Thumbnailer_es.hlp";
    QTest::newRow("a language it does not have") << "it_IT"
                                                 << "Quavrel_Thumbnailer.hlp";
}

void TestLocale::helpFileIsTheOneInTheUsersLanguage() {
    QFETCH(QString, locale);
    QFETCH(QString, file);
    // The language has to be set first, since InLanguage is given only the English file's path and
    // picks the variant from it.
    desktop::UseLanguage(QLocale(locale));
    const QString shown = desktop::InLanguage(QStringLiteral(TEST_PROGRAM_DIR "/Quavrel_Thumbnailer.hlp"));
    // Reset before the checks, because a failing QCOMPARE returns at once and would leave the
    // language set for whatever runs next.
    desktop::UseLanguage(QLocale::c());
    QCOMPARE(QFileInfo(shown).fileName(), file);
    // The right name is not enough: the translated file must also be there in the programs'
    // folder.
    QVERIFY(QFileInfo(shown).isFile());
}

// The viewer finds the translations where the programs do: the test runs from the programs' folder.
int main(int argc, char** argv) {
    // An application without a GUI is enough, as the windows belong to the child processes.
    QCoreApplication app(argc, argv);
    TestLocale test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_locale.moc"
