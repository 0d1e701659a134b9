// Runs the real program the way main() does and ends it as a user would, so that a test can watch the process
// end: `endprobe close-main` closes the main window after the welcome box; `endprobe close-every-window`
// opens the credits window and then closes every window. It prints what ran after the program ended.
#include "common.h"
#include "forms_testing.h"
#include "frmAbout.h"
#include "frmMain.h"

#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace {
struct AtExit {
    ~AtExit() { std::printf("destructors ran\n"); }
} atExit;
} // namespace

int main(int argc, char** argv) {
    const bool everyWindow = argc > 1 && std::strcmp(argv[1], "close-every-window") == 0;
    forms::Testing::SetMessageResponder([everyWindow](const forms::Testing::MessageRecord&) {
        QTimer::singleShot(0, [everyWindow] {
            try {
                if (everyWindow) {
                    forms::Instance<frmAbout>().Show();
                    forms::Instance<frmAbout>().Timer1.Tick = [] { std::printf("credits tick ran\n"); };
                    CloseEveryWindow();
                    std::printf("handler went on after the end\n");
                } else {
                    // The close box, as the window system delivers it.
                    forms::Testing::Widget(forms::Instance<frmMain>())->close();
                }
            } catch (const forms::ProgramEnded&) {
                std::printf("handler stopped at the end\n");
            }
        });
        return forms::vbOK;
    });
    const int code = forms::Run<frmMain>(argc, argv);
    std::printf("main returned %d\n", code);
    return code;
}
