#include "frmGraphical.h"

#include "common.h"

using namespace forms;

frmGraphical::frmGraphical() : Form("frmGraphical") {
    SetCaption("Define the size graphically");
    SetClientSize(6210, 5580);
    SetBorderStyle(BorderStyle::Sizable, true, true);
    SetStartMaximized(true);
    SetCrossPointer(true);
    SetDrawWidth(3);
    SetKeyPreview(true);

    FormLoad = [this] { Form_Load(); };
    KeyDown = [this](int16_t& KeyCode, int16_t Shift) { Form_KeyDown(KeyCode, Shift); };
    MouseMove = [this](int16_t Button, int16_t Shift, float X, float Y) { Form_MouseMove(Button, Shift, X, Y); };
    Click = [this] { Form_Click(); };
}

void frmGraphical::Form_Load() {}
void frmGraphical::Form_KeyDown(int16_t& KeyCode, int16_t Shift) { HelpKey(KeyCode, Shift); }
void frmGraphical::Form_MouseMove(int16_t, int16_t, float, float) {}
void frmGraphical::Form_Click() {}
