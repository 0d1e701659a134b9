#include "desktop.h"
#include "forms.h"
#include "frmMain.h"
#include "standardoptions.h"
#include "texts.h"

namespace {

//: A page of text: its lines may be wrapped anew within 80 columns, keeping its blank lines and the options.
const char* const kHelp = UI_TEXT("quavrel-thumbnailer", R"(Usage: quavrel-thumbnailer [PICTURE]...
Start the Quavrel Thumbnailer wizard, which makes BMP thumbnails of JPEG, BMP,
GIF, icon and Windows metafile pictures. Given PICTUREs, as a file manager
gives them, it opens in the folder of the first one with the named pictures of
that folder selected.

      --help       show this help and exit
      --version    show the version and exit

quavrel-thumbnails makes the same thumbnails from the command line, without a
window.
)");

} // namespace

int main(int argc, char** argv) {
    const std::string help = desktop::HelpInLanguage(argc, argv, "quavrel-thumbnailer", kHelp);
    if (const auto status = standardoptions::Answer(argc, argv, "quavrel-thumbnailer", QUAVREL_VERSION, help))
        return *status;
    return forms::Run<frmMain>(argc, argv);
}
