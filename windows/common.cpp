/*
 * Routes F1 to the main form's help dialog, and ends the program after unloading the loaded forms.
 */
#include "common.h"

#include "forms.h"
#include "frmMain.h"

void HelpKey(int16_t KeyCode, int16_t Shift) {
    (void)Shift;
    if (KeyCode == forms::vbKeyF1)
        forms::Instance<frmMain>().CommonDialog1.ShowHelp();
}

void CloseEveryWindow() {
    for (forms::Form* f : forms::LoadedForms())
        f->Unload();
    forms::End();
}
