// Runs the real program the way main() does, with the command line it was given (`startprobe [picture...]`),
// answers the welcome box and prints what the user then sees: the folder under the welcome box and the box's text,
// the help file, the drive, folder and selected files of the selection page, the page shown and its Next button.
// Then it closes the main window.
#include "forms_testing.h"
#include "frmMain.h"

#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    forms::Testing::SetMessageResponder([](const forms::Testing::MessageRecord& box) {
        frmMain& main = forms::Instance<frmMain>();
        std::printf("welcome box over: %s\n", main.Dir1.Path().c_str());
        std::printf("welcome box says: %s\n", box.shown.c_str());
        // Once the load has finished.
        QTimer::singleShot(0, [] {
            frmMain& main = forms::Instance<frmMain>();
            std::string selected;
            for (int i = 0; i < main.File1.ListCount(); ++i)
                if (main.File1.Selected(i))
                    selected += (selected.empty() ? "" : "|") + main.File1.List(i);
            std::printf("help file: %s\n", main.CommonDialog1.HelpFile.c_str());
            std::printf("drive: %s\n", main.Drive1.Drive().c_str());
            std::printf("folder: %s\n", main.Dir1.Path().c_str());
            std::printf("files: %s\n", main.File1.Path().c_str());
            std::printf("selected: %s\n", selected.c_str());
            std::printf("page: %s\n", main.fraSettings.Visible() ? "settings" : "selection");
            std::printf("next button: %s\n",
                        qobject_cast<QPushButton*>(forms::Testing::Widget(main.cmdOK))->text().toStdString().c_str());
            std::fflush(stdout);
            forms::Testing::Widget(main)->close();
        });
        return forms::vbOK;
    });
    return forms::Run<frmMain>(argc, argv);
}
