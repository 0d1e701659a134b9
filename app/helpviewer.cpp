// The help viewer: shows the program's help file. Started as `quavrel-help FILE [--contents]`.
#include "desktop.h"
#include "helpcontent.h"
#include "standardoptions.h"

#include <QApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>

namespace {

const char* const kHelp = R"(Usage: quavrel-help FILE [--contents]
Show FILE, a help file of the Quavrel Thumbnailer wizard, in a window of its
own. The wizard starts it when F1 is pressed.

      --contents   open the file at its contents (the only way it opens)
      --help       show this help and exit
      --version    show the version and exit
)";

} // namespace

int main(int argc, char** argv) {
    if (const auto status = standardoptions::Answer(argc, argv, "quavrel-help", QUAVREL_VERSION, kHelp))
        return *status;
    QApplication app(argc, argv);
    // The help is the wizard's: on the desktop its window goes with the wizard's menu entry and icon.
    desktop::Identify();
    const QStringList args = QApplication::arguments();
    const QString path = args.size() > 1 ? args.at(1) : QString();

    QTextBrowser viewer;
    viewer.setWindowTitle(QStringLiteral("Quavrel Thumbnailer Help"));
    viewer.setOpenExternalLinks(false);
    viewer.resize(640, 560);
    viewer.setAccessibleName(QStringLiteral("Help"));

    const HelpContent content = LoadHelpContent(path);
    if (content.markdown)
        viewer.setMarkdown(content.text);
    else
        viewer.setPlainText(content.text);
    new QShortcut(QKeySequence::Close, &viewer, [&viewer] { viewer.close(); });
    new QShortcut(QKeySequence(Qt::Key_Escape), &viewer, [&viewer] { viewer.close(); });
    viewer.show();
    return QApplication::exec();
}
