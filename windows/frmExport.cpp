#include "frmExport.h"

#include "common.h"

using namespace forms;

frmExport::frmExport() : Form("frmExport") {
    SetCaption("Creating Thumbnails...");
    SetBackColor(RGB(192, 192, 192));
    SetClientSize(6105, 6615);
    SetBorderStyle(BorderStyle::FixedSingle);
    SetStartCentered(true);
    SetKeyPreview(true);

    Picture1.SetBackColor(RGB(0, 0, 0));
    Picture1.SetBorder(true);
    picThumbnail.SetVisible(false);
    picThumbnail.SetBackColor(SystemWindowColor());
    picThumbnail.SetForeColor(SystemWindowTextColor());
    picThumbnail.SetBorder(true);
    picThumbnail.SetAutoRedraw(true);
    picBuffer.SetVisible(false);
    picBuffer.SetAutoSize(true);
    picBuffer.SetAutoRedraw(true);
    fraProgress.SetForeColor(RGB(0, 0, 255));
    fraProgress.SetFont(Font{"MS Sans Serif", 8.25, true});
    picBar.SetBackColor(RGB(255, 255, 255));
    picBar.SetForeColor(RGB(0, 0, 0));
    picBar.SetAutoRedraw(true);
    lblBar.SetForeColor(RGB(255, 0, 0));
    lblBar.SetFont(Font{"MS Sans Serif", 8.25, true});
    lblBar.SetAlignment(Alignment::Center);
    lblBar.SetTransparent(true);
    lblBar.SetAutoSize(true);
    Label1.SetAutoSize(true);
    ApplyTabOrder();

    FormLoad = [this] { Form_Load(); };
    FormUnload = [this] { Form_Unload(); };
    KeyDown = [this](int16_t& KeyCode, int16_t Shift) { Form_KeyDown(KeyCode, Shift); };
    cmdAbort.Click = [this] { cmdAbort_Click(); };
}

void frmExport::Form_Load() { Show(); }

void frmExport::Form_Unload() { End(); }

void frmExport::Form_KeyDown(int16_t& KeyCode, int16_t Shift) { HelpKey(KeyCode, Shift); }

void frmExport::cmdAbort_Click() {}
