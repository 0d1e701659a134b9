/*
 * Loads translations for a locale, gives the program its name and icon, and picks translated
 * copies of files. UseLanguage drops the previous translators, then tries the locale's languages
 * in order until one has the program's own .qm file; the translators, the language code and the
 * lookup given to texts change together. Nothing is loaded without a QCoreApplication, so
 * HelpInLanguage makes a short-lived one when none exists yet.
 */
#include "desktop.h"

#include "texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <string_view>

namespace desktop {
namespace {

QPointer<QTranslator> programTranslator;
QPointer<QTranslator> qtTranslator;
// Empty while the source texts are shown untranslated; otherwise a bare language code such as
// "de".
QString loadedLanguage;

// Where the program's .qm files are: beside the program in a build, else in its share folder.
QString TranslationsFolder() {
    const QDir program(QCoreApplication::applicationDirPath());
    const QString beside = program.filePath(QStringLiteral("translations"));
    if (QFileInfo(beside).isDir())
        return beside;
    return QDir::cleanPath(program.filePath(QStringLiteral(PROGRAM_SHARE_DIR "/translations")));
}

std::string Lookup(const char* context, const char* source, const char* disambiguation, int n) {
    return QCoreApplication::translate(context, source, disambiguation, n).toStdString();
}

// The translators are children of the application, which deletes them with itself; the QPointer is
// then null, so nothing is deleted twice.
void Forget(QPointer<QTranslator>& translator) {
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

} // namespace

QIcon ProgramIcon() {
    // Each size of the theme's folders (16x16/apps/... up to 256x256/apps/...).
    QIcon installed;
    const QDir icons(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(PROGRAM_ICON_DIR)));
    for (const QString& size : icons.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString png = icons.filePath(size + QStringLiteral("/apps/") + kProgramId + QStringLiteral(".png"));
        if (QFileInfo(png).isFile())
            installed.addFile(png, QImageReader(png).size());
    }
    // The theme's icon wins; the files gathered above are only the fallback.
    return QIcon::fromTheme(kProgramId, installed);
}

void Identify() {
    QCoreApplication::setApplicationName(kWindowClass);
    QGuiApplication::setDesktopFileName(kProgramId);
    QGuiApplication::setWindowIcon(ProgramIcon());
}

QString UseLanguage(const QLocale& locale) {
    Forget(programTranslator);
    Forget(qtTranslator);
    loadedLanguage.clear();
    texts::SetLookup(nullptr);
    if (!QCoreApplication::instance())
        return {};
    const QString folder = TranslationsFolder();
    QStringList languages = locale.uiLanguages();
    if (locale.language() == QLocale::C)
        languages.clear();
    for (const QString& tag : languages) {
        // Only the language part counts: "pt-BR" becomes "pt_BR", then "pt".
        const QString language = QLocale(tag).name().section(u'_', 0, 0);
        // The source texts serve for English, so the search ends here: with "en" before "de",
        // German is not loaded.
        if (language == QLatin1String("en") || language == QLatin1String("C"))
            break;
        auto* program = new QTranslator(QCoreApplication::instance());
        if (!program->load(QStringLiteral("quavrel-thumbnailer_") + language, folder)) {
            delete program;
            continue;
        }
        // Qt's own words (the buttons of the message boxes, a text box's menu), where Debian's packages have them.
        auto* qt = new QTranslator(QCoreApplication::instance());
        if (qt->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(qt);
            qtTranslator = qt;
        } else {
            delete qt;
        }
        // Qt searches the translator installed last first, so the program's own words take
        // precedence over Qt's.
        QCoreApplication::installTranslator(program);
        programTranslator = program;
        loadedLanguage = language;
        texts::SetLookup(&Lookup);
        break;
    }
    return loadedLanguage;
}

QString Language() {
    return loadedLanguage;
}

std::string HelpInLanguage(int argc, char** argv, const char* context, const char* help) {
    bool asked = false;
    for (int i = 1; i < argc && !asked; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--")
            break;
        asked = arg == "--help";
    }
    if (!asked || QCoreApplication::instance())
        return help;
    QCoreApplication app(argc, argv);
    UseLanguage();
    const std::string text = QCoreApplication::translate(context, help).toStdString();
    // Must run while app still lives: it removes the translators and resets the lookup and
    // language, so that no state outlasts this temporary application.
    UseLanguage(QLocale::c());
    return text;
}

QString InLanguage(const QString& path) {
    if (loadedLanguage.isEmpty())
        return path;
    const QFileInfo file(path);
    // With "de", "guide.html" becomes "guide_de.html" in the same folder; only the last suffix is
    // split off, so "a.b.html" gives "a.b_de.html".
    const QString translated =
        file.dir().filePath(file.completeBaseName() + u'_' + loadedLanguage + u'.' + file.suffix());
    return QFileInfo(translated).isFile() ? translated : path;
}

} // namespace desktop
