#include "frmGraphical.h"

#include "common.h"
#include "frmMain.h"
#include "texts.h"
#include "units.h"

using namespace forms;

namespace {
// Every figure starts here, and every size is measured from here.
constexpr float kCornerTwips = 250;
const Color kBlack = RGB(0, 0, 0);
} // namespace

frmGraphical::frmGraphical() : Form("frmGraphical") {
    SetCaption(UI_TEXT("frmGraphical", "Define the size graphically"));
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

void frmGraphical::Form_Load() {
    // The window is not on screen yet, so this only leaves the status text and the drawing position behind.
    SetCurrentXY(500, 500);
    Form_MouseMove(0, 0, CurrentX(), CurrentY());
}

void frmGraphical::Form_KeyDown(int16_t& KeyCode, int16_t Shift) {
    HelpKey(KeyCode, Shift);
}

void frmGraphical::Form_MouseMove(int16_t, int16_t, float X, float Y) {
    const std::string unitName = Choices().MeasurementName();
    // The drawing position is still the end of the previous figure: the size shown is always one move behind.
    if (const auto unit = UnitFromName(unitName)) {
        const TwipsPerPixel tpp = ScreenTwipsPerPixel();
        DrawnWidth = DrawnLengthInUnit(CurrentX(), *unit, SizeAxis::Width, tpp);
        DrawnHeight = DrawnLengthInUnit(CurrentY(), *unit, SizeAxis::Height, tpp);
    }
    Cls();
    const std::string status = texts::Fill(
        texts::Translate("frmGraphical", "%1  x  %2 %3"),
        {PlainNumberText(DrawnWidth), PlainNumberText(DrawnHeight), texts::Translate("core", unitName.c_str())});
    // The outline of the rectangle rather than its diagonal: it shows both sides of the size at a glance.
    Line(kCornerTwips, kCornerTwips, X, Y, kBlack, LineKind::Box);
    StatusBar1.SetSimpleText(status);
}

const ExportChoices& frmGraphical::Choices() const {
    if (choices_)
        return *choices_;
    return Instance<frmMain>();
}

void frmGraphical::Form_Click() {
    frmMain& main = Instance<frmMain>();
    main.txtHeight.SetText(PlainNumberText(DrawnHeight));
    main.txtWidth.SetText(PlainNumberText(DrawnWidth));
    Unload();
}
