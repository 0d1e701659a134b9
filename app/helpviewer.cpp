// The help viewer: shows the program's help file. Started as `quavrel-help [FILE] [--contents]`; without a file it
// shows the program's own. A second start for the same file brings the open viewer to the front instead.
#include "desktop.h"
#include "helpcontent.h"
#include "helpinstance.h"
#include "helpwindow.h"
#include "standardoptions.h"
#include "texts.h"

#include <QApplication>

namespace {

//: A page of text: its lines may be wrapped anew within 80 columns, keeping its blank lines and the options.
const char* const kHelp = UI_TEXT("quavrel-help", R"(Usage: quavrel-help [FILE] [--contents]
Show FILE, a help file of the Quavrel Thumbnailer wizard, in a window of its
own; without FILE, the wizard's own help file. The wizard starts it when F1 is
pressed. Started again for the same file, it brings the open window to the
front instead of opening another.

      --contents   open the file at its contents (the only way it opens)
      --help       show this help and exit
      --version    show the version and exit
)");

} // namespace

int main(int argc, char** argv) {
    const std::string help = desktop::HelpInLanguage(argc, argv, "quavrel-help", kHelp);
    if (const auto status = standardoptions::Answer(argc, argv, "quavrel-help", QUAVREL_VERSION, help))
        return *status;
    QApplication app(argc, argv);
    // The help is the wizard's: on the desktop its window goes with the wizard's menu entry and icon; it speaks the
    // user's language, and so does the help file where it has a translation.
    desktop::Identify();
    desktop::UseLanguage();
    QString path;
    for (const QString& argument : QApplication::arguments().mid(1))
        if (argument != QLatin1String("--contents") && path.isEmpty())
            path = argument;
    if (path.isEmpty())
        path = DefaultHelpFile();

    HelpInstance instance(path);
    if (instance.HandedOver())
        return 0;
    // It always opens at its contents, the top of the file.
    HelpWindow window;
    window.ShowContent(LoadHelpContent(desktop::InLanguage(path)));
    QObject::connect(&instance, &HelpInstance::asked, &window, &HelpWindow::BringToFront);
    window.show();
    return QApplication::exec();
}
