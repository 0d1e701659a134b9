// The command line's completion for bash, zsh and fish, each loaded by its shell as an interactive user has it,
// and asked to complete a line as the Tab key asks it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// SOURCE_DIR must be defined as a string literal, since it is joined to the path at compile time;
// the completions come from the source tree, not from an installed copy.
const QString kCompletions = QStringLiteral(SOURCE_DIR "/resources/completion");

// Each shell is given the partial line and prints what the completion offers (zsh: the line as it stands after
// Tab, its offers shown below it).
QString Script(const QString& shell, const QString& line, const QString& awaited) {
    // Bash gets no Tab: the script fills in the COMP_ variables that the shell would set and calls
    // the function itself. read drops a trailing blank, so an empty word is added for a line that
    // ends in one. For "quavrel-thumbnails --recu" there are two words and COMP_CWORD is 1.
    // compopt is stubbed because it fails outside a running completion.
    if (shell == "bash")
        return QStringLiteral(R"(source /usr/share/bash-completion/bash_completion
source '%1/quavrel-thumbnails.bash'
complete -p quavrel-thumbnails >/dev/null || exit 3
COMP_LINE='%2'
COMP_POINT=${#COMP_LINE}
read -ra COMP_WORDS <<< "$COMP_LINE"
[[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')
COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
compopt() { :; }
_quavrel_thumbnails
printf '%s\n' "${COMPREPLY[@]}"
)")
            .arg(kCompletions, line);
    // Zsh completes inside its line editor, so a second, interactive zsh runs in a pseudo-terminal
    // and is sent a real Tab. Output is gathered for up to 50 rounds with a pause of a tenth of a
    // second, ending early once the awaited text appears. The terminal echoes what is typed, so
    // NOT-"LOADED" is quoted in the middle: the echo cannot be taken for the printed NOT-LOADED.
    if (shell == "zsh")
        return QStringLiteral(R"(zmodload zsh/zpty
zpty z 'zsh -f -i'
zpty -w z 'PS1="> "; fpath=(%1 $fpath); autoload -Uz compinit; compinit -u -D; (( $+_comps[quavrel-thumbnails] )) || print NOT-"LOADED"'
zpty -w -n z $'%2\t'
local all="" chunk
for i in {1..50}; do
  if zpty -r -t z chunk; then all+=$chunk; fi
  sleep 0.1
  [[ $all == *"%3"* || $all == *NOT-LOADED* ]] && break
done
zpty -d z
print -r -- "$all"
)")
            .arg(kCompletions, line, awaited);
    // Fish answers for a given line directly through complete -C, with no terminal.
    return QStringLiteral(R"(source '%1/quavrel-thumbnails.fish'
complete -C '%2'
)")
        .arg(kCompletions, line);
}

} // namespace

class TestCompletion : public QObject {
    Q_OBJECT
private slots:
    void completes_data();
    void completes();
};

void TestCompletion::completes_data() {
    QTest::addColumn<QString>("shell");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("offered"); // a line of what is printed contains it
    QTest::addColumn<QString>("notOffered");
    for (const QString shell : {"bash", "zsh", "fish"}) {
        // The line holds just the start of the offer, so finding the whole word proves a
        // completion even in zsh's output, which repeats the line.
        QTest::addRow("%s: a long option", qPrintable(shell)) << shell << "quavrel-thumbnails --recu"
                                                              << "--recursive"
                                                              << "";
        QTest::addRow("%s: the units", qPrintable(shell)) << shell << "quavrel-thumbnails --unit cen"
                                                          << "centimeters"
                                                          << "";
        QTest::addRow("%s: folders for --output", qPrintable(shell)) << shell << "quavrel-thumbnails -s 50 -o Ph"
                                                                     << "Photos"
                                                                     << "photo.jpg";
        QTest::addRow("%s: pictures and folders", qPrintable(shell)) << shell << "quavrel-thumbnails -s 50 ph"
                                                                     << "photo.jpg"
                                                                     << "photo-notes.txt";
    }
}

void TestCompletion::completes() {
    QFETCH(QString, shell);
    QFETCH(QString, line);
    QFETCH(QString, offered);
    QFETCH(QString, notOffered);
    const QString program = QStandardPaths::findExecutable(shell);
    QVERIFY2(!program.isEmpty(), qPrintable(shell + " is not installed (scripts/setup.sh installs it)"));
    if (shell == "bash")
        QVERIFY2(QFile::exists("/usr/share/bash-completion/bash_completion"),
                 "bash-completion is not installed (scripts/setup.sh installs it)");
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("Photos") && QDir(dir.path()).mkpath("home"));
    for (const QString name : {"photo.jpg", "photo-notes.txt"}) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A shell of its own: no user's settings, nothing written into the user's home.
    env.insert("HOME", dir.filePath("home"));
    env.insert("XDG_CONFIG_HOME", dir.filePath("home"));
    env.insert("XDG_DATA_HOME", dir.filePath("home"));
    env.insert("TERM", "xterm");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    QStringList args = shell == "bash"  ? QStringList{"--norc", "--noprofile", "-c"}
                       : shell == "zsh" ? QStringList{"-f", "-c"}
                                        : QStringList{"--no-config", "-c"};
    p.start(program, args << Script(shell, line, offered));
    // The limit leaves ample room for the zsh script's polling, which sleeps about five seconds at
    // most.
    QVERIFY(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // A completion that bash has not registered ends its script with 3 and is caught here; zsh
    // reports the same through NOT-LOADED below.
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(!out.contains("NOT-LOADED"), qPrintable(out));
    QVERIFY2(out.contains(offered), qPrintable(out + QString::fromUtf8(p.readAllStandardError())));
    // Every string contains the empty one, so rows that name nothing unwanted must skip this
    // check.
    if (!notOffered.isEmpty())
        QVERIFY2(!out.contains(notOffered), qPrintable(out));
}

QTEST_GUILESS_MAIN(TestCompletion)
#include "tst_completion.moc"
