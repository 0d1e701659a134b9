#include "frmAbout.h"

#include "common.h"
#include "units.h"

using namespace forms;

namespace {
const char* const kCredits = "Thanx for using our thumbnailer! Watch this URL for more free stuff from the friendly "
                             "folks at Brelvanta.\r\n\r\nPellorin\r\nBrelvanta";
// The project's one address, the same as the package's homepage and the AppStream description's.
const char* const kWebAddress = "https://quavrel.org/thumbnailer/";
} // namespace

frmAbout::frmAbout() : Form("frmAbout") {
    SetCaption("Brelvanta - Thumbnailer");
    SetBackColor(RGB(0, 0, 0));
    SetClientSize(4680, 5145);
    SetBorderStyle(BorderStyle::FixedSingle);
    SetStartCentered(true);
    SetKeyPreview(true);

    Image1.SetStretch(true);
    Image1.SetBorder(false);
    Image1.SetPictureResource("logo");
    Image1.SetAccessibleName("Logo");
    Label2.SetForeColor(RGB(255, 255, 255));
    Label2.SetTransparent(true);
    Label2.SetFont(Font{"MS Sans Serif", 24, false});
    Label2.SetAutoSize(true);
    Label1.SetForeColor(RGB(192, 192, 255));
    Label1.SetTransparent(true);
    Label1.SetFont(Font{"MS Sans Serif", 8.25, true});
    Label1.SetAlignment(Alignment::Center);
    Label1.SetWordWrap(true);
    Label1.SetAutoSize(true);
    Text1.SetForeColor(RGB(255, 255, 255));
    Text1.SetBackColor(RGB(0, 0, 0));
    Text1.SetAlignment(Alignment::Center);
    // Read-only, not disabled: the address can still be selected and copied.
    Text1.SetLocked(true);
    Text1.SetAccessibleName("Web address");
    ApplyTabOrder();

    FormLoad = [this] { Form_Load(); };
    FormUnload = [this] { Form_Unload(); };
    KeyDown = [this](int16_t& KeyCode, int16_t Shift) { Form_KeyDown(KeyCode, Shift); };
    Timer1.Tick = [this] { Timer1_Timer(); };
    Image1.Click = [this] { Image1_Click(); };
}

void frmAbout::Form_Load() {
    Label1.SetCaption(kCredits);
    Text1.SetText(kWebAddress);
}

void frmAbout::Form_Unload() {
    // The main window is loaded first and ends the program before this window's turn comes. Were this window
    // ever first, closing every window would unload it again from in here; that inner unload just ends.
    if (closing_)
        End();
    closing_ = true;
    CloseEveryWindow();
}

void frmAbout::Form_KeyDown(int16_t& KeyCode, int16_t Shift) {
    HelpKey(KeyCode, Shift);
}

// The count is kept nowhere but in the label's text.
void frmAbout::Timer1_Timer() {
    Label2.SetCaption(NumberText(LeadingNumber(Label2.Caption()) - 1));
    if (LeadingNumber(Label2.Caption()) == 0)
        CloseEveryWindow();
}

void frmAbout::Image1_Click() {
    CloseEveryWindow();
}
