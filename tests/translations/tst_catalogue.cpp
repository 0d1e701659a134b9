// The catalogues as a translator hands them in: every text of the code is translated into each language, with its
// placeholders, line breaks and command-line words kept; and the menu entry, the AppStream file and the help file
// are there in each language too. A failure's sentence with words of its own is given in each language with the
// same words in it.
#include "export_reasons.h"
#include "sentences.h"
#include "testfiles.h"
#include "texts.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <map>
#include <string>
#include <vector>

class TestCatalogue : public QObject {
    Q_OBJECT
private slots:
    void everyTextOfTheCodeIsTranslated_data();
    void everyTextOfTheCodeIsTranslated();
    void translationsKeepPlaceholdersAndLineBreaks_data();
    void translationsKeepPlaceholdersAndLineBreaks();
    void failureSentencesComeInTheLanguageWithTheirWords_data();
    void failureSentencesComeInTheLanguageWithTheirWords();
    void menuEntryIsTranslated_data();
    void menuEntryIsTranslated();
    void appStreamDescriptionIsTranslated_data();
    void appStreamDescriptionIsTranslated();
    void helpFileIsTranslated_data();
    void helpFileIsTranslated();
};

namespace {

const QStringList kLanguages = QStringLiteral(LANGUAGES).split(u',');

QString Catalogue(const QString& language) {
    return QStringLiteral(SOURCE_DIR "/resources/translations/quavrel-thumbnailer_%1.ts").arg(language);
}

struct Message {
    QString context, source, comment;
    QString type; // the translation's type: empty when finished
    QStringList translations;
    bool numerus = false;
};

QList<Message> ReadCatalogue(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(" cannot be read");
        return {};
    }
    QList<Message> messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message m;
    // lupdate writes a carriage return as <byte value="xd"/>.
    const auto text = [&xml] {
        QString t;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isCharacters())
                t += xml.text();
            else if (xml.isStartElement() && xml.name() == u"byte")
                t += QChar(xml.attributes().value(QStringLiteral("value")).toString().toInt(nullptr, 16));
            else if (xml.isEndElement() && xml.name() != u"byte")
                break;
        }
        return t;
    };
    while (!xml.atEnd()) {
        xml.readNext();
        // The end of a numerus message's forms.
        if (xml.isEndElement() && xml.name() == u"translation") {
            messages << m;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == u"name") {
            context = text();
        } else if (name == u"message") {
            m = Message{context, {}, {}, {}, {}, xml.attributes().value(QStringLiteral("numerus")) == u"yes"};
        } else if (name == u"source") {
            m.source = text();
        } else if (name == u"extracomment") {
            m.comment = text();
        } else if (name == u"translation") {
            m.type = xml.attributes().value(QStringLiteral("type")).toString();
            if (!m.numerus) {
                m.translations << text();
                messages << m;
            }
        } else if (name == u"numerusform") {
            m.translations << text();
        }
    }
    if (xml.hasError())
        *error = path + QStringLiteral(": ") + xml.errorString();
    return messages;
}

// %1 to %99, %L1 and %n, each as often as it appears.
QStringList Placeholders(const QString& text) {
    QStringList found;
    for (auto it = QRegularExpression("%L?(\\d+|n)").globalMatch(text); it.hasNext();)
        found << it.next().captured(0);
    found.sort();
    return found;
}

// The option names and commands a text names: --scale, -W, 'quavrel-thumbnails'.
QStringList CommandWords(const QString& text) {
    QStringList found;
    for (auto it = QRegularExpression("(?<![\\w-])(--?[a-zA-Z][a-z-]*|quavrel-[a-z]+)").globalMatch(text);
         it.hasNext();)
        found << it.next().captured(0);
    found.sort();
    found.removeDuplicates();
    return found;
}

} // namespace

void TestCatalogue::everyTextOfTheCodeIsTranslated_data() {
    QTest::addColumn<QString>("language");
    for (const QString& language : kLanguages)
        QTest::newRow(qPrintable(language)) << language;
}

// lupdate, run over the code as scripts/update-translations.sh runs it, finds nothing new to translate and nothing
// that the code no longer has.
void TestCatalogue::everyTextOfTheCodeIsTranslated() {
    QFETCH(QString, language);
    QTemporaryDir copies;
    QVERIFY(copies.isValid());
    const QString copy = copies.filePath(QFileInfo(Catalogue(language)).fileName());
    QVERIFY2(QFile::copy(Catalogue(language), copy), qPrintable(Catalogue(language)));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    QProcess update;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("TS_DIR", copies.path());
    env.insert("LUPDATE", QStringLiteral(LUPDATE));
    update.setProcessEnvironment(env);
    update.setProcessChannelMode(QProcess::MergedChannels);
    update.start(QStringLiteral(SOURCE_DIR "/scripts/update-translations.sh"), {language});
    QVERIFY(update.waitForFinished(120000));
    const QString said = QString::fromUtf8(update.readAll());
    QVERIFY2(update.exitStatus() == QProcess::NormalExit && update.exitCode() == 0, qPrintable(said));
    // lupdate warns of a text it cannot read (a context that is no string, a marker it does not know).
    QVERIFY2(said.trimmed().isEmpty(), qPrintable(said));

    QString error;
    const QList<Message> messages = ReadCatalogue(copy, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(messages.size() > 50);
    QStringList untranslated;
    for (const Message& m : messages) {
        const bool empty =
            std::any_of(m.translations.begin(), m.translations.end(), [](const QString& t) { return t.isEmpty(); });
        if (!m.type.isEmpty() || m.translations.isEmpty() || empty)
            untranslated << QStringLiteral("%1 / %2 (%3)")
                                .arg(m.context, m.source.left(60), m.type.isEmpty() ? QStringLiteral("empty") : m.type);
    }
    QVERIFY2(untranslated.isEmpty(), qPrintable("not translated:\n" + untranslated.join('\n')));
    // The catalogue in the source tree is what lupdate leaves: nothing is waiting to be written into it.
    QCOMPARE(ReadText(copy), ReadText(Catalogue(language)));
}

void TestCatalogue::failureSentencesComeInTheLanguageWithTheirWords_data() {
    QTest::addColumn<QString>("language");
    for (const QString& language : kLanguages)
        QTest::newRow(qPrintable(language)) << language;
}

namespace {
// The catalogue being tested, as the program's lookup: context and source to the translation.
std::map<std::pair<std::string, std::string>, std::string> gDictionary;

std::string LookUp(const char* context, const char* source, const char*, int) {
    const auto found = gDictionary.find({context, source});
    return found == gDictionary.end() ? std::string(source) : found->second;
}

std::string InCatalogue(const char* source) {
    return LookUp("failures", source, nullptr, -1);
}
} // namespace

// A failure's sentence is written in English where it is found, its words put in (a name, a number, a phrase of the
// program's, the system's words), and comes to the user in the language: every sentence of the catalogue that takes
// words is found by its pattern, with each word where the translation puts it; the program's own phrases in it are
// in the language too, as deep as they go; other words are as they were.
void TestCatalogue::failureSentencesComeInTheLanguageWithTheirWords() {
    QFETCH(QString, language);
    QString error;
    const QList<Message> messages = ReadCatalogue(Catalogue(language), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    gDictionary.clear();
    for (const Message& m : messages)
        // As the program's lookup does, a text not yet translated stays English.
        if (!m.numerus && !m.translations.isEmpty() && !m.translations.first().isEmpty())
            gDictionary[{m.context.toStdString(), m.source.toStdString()}] = m.translations.first().toStdString();
    texts::SetLookup(LookUp);
    // Words that no catalogue holds, one of them with what could be taken for a placeholder and the pattern's words.
    const std::vector<std::string> words = {"<one>", "C:\\a%2 is a folder.", "<three>", "<four>", "<five>"};
    QStringList wrong;
    int sentences = 0;
    for (const Message& m : messages) {
        if (m.context != u"failures")
            continue;
        // A reason joins its sentence after its one colon: a sentence brings none of its own where the English has none.
        if (m.translations.first().count(u':') != m.source.count(u':'))
            wrong << QStringLiteral("%1\n  has a colon of its own: %2").arg(m.source, m.translations.first());
        if (Placeholders(m.source).isEmpty())
            continue;
        ++sentences;
        const std::string filled = texts::Fill(m.source.toStdString(), words);
        const std::string shown = FailureSentence(Failure{FailureKind::Internal, filled});
        const std::string expected = texts::Fill(m.translations.first().toStdString(), words);
        if (shown != expected)
            wrong << QStringLiteral("%1\n  gives %2\n  not   %3")
                         .arg(QString::fromStdString(filled), QString::fromStdString(shown),
                              QString::fromStdString(expected));
    }
    QVERIFY(sentences > 20);

    // Phrases in sentences: as the helper writes them, and as the user reads them.
    const std::string record = texts::Fill(sentences::kRecordOfKind, {"7", "META_POLYGON"});
    struct Nested {
        std::string written, read;
    } nested[] = {
        {texts::Fill(kDamagedSentence, {"its BMP header is cut short"}),
         texts::Fill(InCatalogue(kDamagedSentence), {InCatalogue("its BMP header is cut short")})},
        {texts::Fill(kDamagedSentence, {texts::Fill(sentences::kHeaderGivesSize, {"0", "30"})}),
         texts::Fill(InCatalogue(kDamagedSentence),
                     {texts::Fill(InCatalogue(sentences::kHeaderGivesSize), {"0", "30"})})},
        {texts::Fill(kDamagedSentence, {texts::Fill(sentences::kRecordNotPlayed, {record})}),
         texts::Fill(InCatalogue(kDamagedSentence),
                     {texts::Fill(InCatalogue(sentences::kRecordNotPlayed),
                                  {texts::Fill(InCatalogue(sentences::kRecordOfKind), {"7", "META_POLYGON"})})})},
        // A library's words are its own.
        {texts::Fill(kDamagedSentence, {"Bogus marker length"}),
         texts::Fill(InCatalogue(kDamagedSentence), {"Bogus marker length"})},
        {texts::Fill(sentences::kUnsupported, {"a PNG picture"}),
         texts::Fill(InCatalogue(sentences::kUnsupported), {InCatalogue("a PNG picture")})},
        {texts::Fill(sentences::kNoMemoryFor, {"the thumbnail"}),
         texts::Fill(InCatalogue(sentences::kNoMemoryFor), {InCatalogue("the thumbnail")})},
        {texts::Fill(sentences::kTooManyFilesFor, {"the picture"}),
         texts::Fill(InCatalogue(sentences::kTooManyFilesFor), {InCatalogue("the picture")})},
        {texts::Fill(sentences::kCannotBeMade, {"the thumbnail", "Too many links"}),
         texts::Fill(InCatalogue(sentences::kCannotBeMade), {InCatalogue("the thumbnail"), "Too many links"})},
        {texts::Fill(kCannotOpenSentence, {"it is a folder"}),
         texts::Fill(InCatalogue(kCannotOpenSentence), {InCatalogue("it is a folder")})},
        // A name is the user's, even one that is a phrase of the program's.
        {texts::Fill(sentences::kFolderMissing, {"the picture"}),
         texts::Fill(InCatalogue(sentences::kFolderMissing), {"the picture"})},
        // A sentence that is no pattern's is given as it is.
        {"the reader's own words: at (1).", "the reader's own words: at (1)."},
    };
    for (const Nested& n : nested) {
        const std::string shown = FailureSentence(Failure{FailureKind::Damaged, n.written});
        if (shown != n.read)
            wrong << QStringLiteral("%1\n  gives %2\n  not   %3")
                         .arg(QString::fromStdString(n.written), QString::fromStdString(shown),
                              QString::fromStdString(n.read));
    }
    texts::SetLookup(nullptr);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

void TestCatalogue::translationsKeepPlaceholdersAndLineBreaks_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("translation");
    QTest::addColumn<bool>("page");
    for (const QString& language : kLanguages) {
        QString error;
        const QList<Message> messages = ReadCatalogue(Catalogue(language), &error);
        if (!error.isEmpty())
            QTest::newRow(qPrintable(language + ": unreadable")) << error << QString() << false;
        for (const Message& m : messages)
            for (qsizetype form = 0; form < m.translations.size(); ++form)
                QTest::addRow("%s: %s / %s%s", qPrintable(language), qPrintable(m.context),
                              qPrintable(m.source.left(40).replace('\n', ' ').replace('\r', ' ')),
                              m.numerus ? qPrintable(QStringLiteral(" [%1]").arg(form)) : "")
                    << m.source << m.translations[form] << m.comment.contains("wrapped anew");
    }
}

// A translation has the source's placeholders (each as often), the same kind of line breaks (CR LF stays CR LF) in
// the same places, and the same spaces at its ends; a page of text may wrap its lines anew within 80 columns but
// keeps its blank lines. The options and commands it names are not translated.
void TestCatalogue::translationsKeepPlaceholdersAndLineBreaks() {
    QFETCH(QString, source);
    QFETCH(QString, translation);
    QFETCH(bool, page);
    QVERIFY(!translation.isEmpty());
    QCOMPARE(Placeholders(translation), Placeholders(source));
    QCOMPARE(translation.count(u'\r'), source.count(u'\r'));
    QCOMPARE(translation.count(QStringLiteral("\r\n")), source.count(QStringLiteral("\r\n")));
    const QString normal = QString(translation).remove(u'\r'), normalSource = QString(source).remove(u'\r');
    if (page) {
        QCOMPARE(normal.count(QStringLiteral("\n\n")), normalSource.count(QStringLiteral("\n\n")));
        for (const QString& line : normal.split(u'\n'))
            QVERIFY2(line.size() <= 80, qPrintable(QStringLiteral("%1 columns: %2").arg(line.size()).arg(line)));
    } else {
        QCOMPARE(normal.count(u'\n'), normalSource.count(u'\n'));
        // Line by line: an empty line stays empty.
        const QStringList lines = normal.split(u'\n'), sourceLines = normalSource.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i)
            QCOMPARE(lines[i].isEmpty(), sourceLines[i].isEmpty());
    }
    const auto leading = [](const QString& t) {
        return t.size() - QString(t).remove(QRegularExpression("^\\s+")).size();
    };
    const auto trailing = [](const QString& t) {
        return t.size() - QString(t).remove(QRegularExpression("\\s+$")).size();
    };
    QCOMPARE(leading(translation), leading(source));
    QCOMPARE(trailing(translation), trailing(source));
    QCOMPARE(CommandWords(translation), CommandWords(source));
}

void TestCatalogue::menuEntryIsTranslated_data() {
    QTest::addColumn<QString>("key");
    for (const char* key : {"GenericName", "Comment", "Keywords"})
        QTest::newRow(key) << key;
}

// Each text of the menu entry in each language (the program's name is a name, the same in every language).
void TestCatalogue::menuEntryIsTranslated() {
    QFETCH(QString, key);
    QMap<QString, QString> entry;
    for (const QString& line :
         ReadText(QStringLiteral(SOURCE_DIR "/resources/org.quavrel.Thumbnailer.desktop")).split('\n'))
        if (line.contains('=') && !line.startsWith('#'))
            entry.insert(line.section('=', 0, 0), line.section('=', 1));
    const QString english = entry.value(key);
    QVERIFY(!english.isEmpty());
    for (const QString& language : kLanguages) {
        const QString translated = entry.value(key + '[' + language + ']');
        QVERIFY2(!translated.isEmpty(), qPrintable(key + '[' + language + "] is missing"));
        if (key != "Keywords")
            QVERIFY2(translated != english, qPrintable(key + '[' + language + "] is the English text"));
        if (key == "Keywords") {
            QVERIFY(translated.endsWith(';'));
            // The words a search is likely to use in any language stay findable.
            for (const QString& word : {QStringLiteral("thumbnail"), QStringLiteral("bmp")})
                QVERIFY2(translated.split(';').contains(word), qPrintable(key + '[' + language + "] " + translated));
        }
    }
}

void TestCatalogue::appStreamDescriptionIsTranslated_data() {
    QTest::addColumn<QString>("language");
    for (const QString& language : kLanguages)
        QTest::newRow(qPrintable(language)) << language;
}

// Every text of the AppStream file (the summary, each paragraph and each screenshot's caption) is followed by its
// translation, marked with xml:lang; the program's name is a name, the same in every language.
void TestCatalogue::appStreamDescriptionIsTranslated() {
    QFETCH(QString, language);
    QFile file(QStringLiteral(SOURCE_DIR "/resources/org.quavrel.Thumbnailer.metainfo.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    // Each translatable element in order, with the languages that follow it.
    struct Text {
        QString element, english;
        QStringList languages;
    };
    QList<Text> texts;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QString name = xml.name().toString();
        if (name != "summary" && name != "p" && name != "caption")
            continue;
        const QString lang = xml.attributes().value("xml:lang").toString();
        const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
        if (lang.isEmpty())
            texts << Text{name, text, {}};
        else if (!texts.isEmpty() && texts.last().element == name)
            texts.last().languages << lang;
    }
    QVERIFY(!xml.hasError());
    QVERIFY(texts.size() >= 8);
    for (const Text& t : texts)
        QVERIFY2(t.languages.contains(language), qPrintable(t.element + ": " + t.english.left(60)));
}

void TestCatalogue::helpFileIsTranslated_data() {
    QTest::addColumn<QString>("language");
    for (const QString& language : kLanguages)
        QTest::newRow(qPrintable(language)) << language;
}

// The help file in each language has the sections of the English one, and its examples (the indented command
// lines) are the same commands.
void TestCatalogue::helpFileIsTranslated() {
    QFETCH(QString, language);
    const QString english = ReadText(QStringLiteral(SOURCE_DIR "/resources/Quavrel_Thumbnailer.hlp"));
    const QString translated =
        ReadText(QStringLiteral(SOURCE_DIR "/resources/Quavrel_Thumbnailer_%1.hlp").arg(language));
    QVERIFY2(!translated.isEmpty(), qPrintable(language));
    const auto headings = [](const QString& text) {
        QStringList found;
        for (auto it = QRegularExpression("^#+ .+$", QRegularExpression::MultilineOption).globalMatch(text);
             it.hasNext();)
            found << it.next().captured(0).section(' ', 0, 0);
        return found;
    };
    const auto examples = [](const QString& text) {
        QStringList found;
        for (auto it = QRegularExpression("^    \\S.*$", QRegularExpression::MultilineOption).globalMatch(text);
             it.hasNext();)
            found << it.next().captured(0);
        return found;
    };
    QCOMPARE(headings(translated), headings(english));
    QCOMPARE(examples(translated), examples(english));
    QVERIFY(translated != english);
}

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
