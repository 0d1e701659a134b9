#include "frmAbout.h"

#include "common.h"

using namespace forms;

frmAbout::frmAbout() : Form("frmAbout") {
    SetCaption("Brelvanta - Thumbnailer");
    SetBackColor(RGB(0, 0, 0));
    SetClientSize(4680, 5145);
    SetBorderStyle(BorderStyle::FixedSingle);
    SetStartCentered(true);
    SetKeyPreview(true);
    ApplyTabOrder();

    FormLoad = [this] { Form_Load(); };
    FormUnload = [this] { Form_Unload(); };
    KeyDown = [this](int16_t& KeyCode, int16_t Shift) { Form_KeyDown(KeyCode, Shift); };
    Timer1.Tick = [this] { Timer1_Timer(); };
    Image1.Click = [this] { Image1_Click(); };
}

void frmAbout::Form_Load() {}
void frmAbout::Form_Unload() { CloseEveryWindow(); }
void frmAbout::Form_KeyDown(int16_t& KeyCode, int16_t Shift) { HelpKey(KeyCode, Shift); }
void frmAbout::Timer1_Timer() {}
void frmAbout::Image1_Click() { CloseEveryWindow(); }
