// The main window: the selection page (fraBrowse) and the settings page (fraSettings), one over the other.
#pragma once

#include "forms.h"
#include "texts.h"
#include "units.h"
#include "wizard_state.h"

// Both pages live in this one form, and the handlers keep one of them visible at a time. Each
// control takes its container by reference in its initializer, and members are constructed in the
// order they are declared, so a frame or picture box must stay above the controls placed in it. By
// implementing ExportChoices the form lets other windows read the settings without knowing its
// controls.
class frmMain : public forms::Form, public ExportChoices {
public:
    frmMain();

    // clang-format off
    // ---- selection page -------------------------------------------------------------------------------------
    //    control                  container       name             caption / content        left  top   width height tab
    forms::Frame        fraBrowse   {*this,         "fraBrowse",     UI_TEXT("frmMain", "Selection"), {90,  135,  6225, 6405}};
    forms::DriveListBox Drive1      {fraBrowse,     "Drive1",                                 {135, 225,  2490, 345},  0};
    // Lies over the lower part of Dir1's full area: both end at 5910 (3285 + 2625 and 720 + 5190).
    // With the preview on, Dir1 shrinks to 2385 and ends at 3105, clear of this top edge.
    forms::Image        imgPreview  {fraBrowse,     "imgPreview",                             {135, 3285, 2490, 2625}};
    forms::DirListBox   Dir1        {fraBrowse,     "Dir1",                                   {135, 720,  2490, 5190}, 1};
    // Its selection is the source of the export list; cmdOK_Click reads it item by item, so
    // several files can be taken at once.
    forms::FileListBox  File1       {fraBrowse,     "File1",                                  {2700, 225, 3390, 5715}, 2};
    forms::CheckBox     chkPreview  {fraBrowse,     "chkPreview",    UI_TEXT("frmMain", "Preview"), {135, 6075, 2490, 240},  3};
    forms::CommandButton cmdOK      {fraBrowse,     "cmdOK",         UI_TEXT("frmMain", "Next"), {2745, 5985, 3300, 330}, 4};

    // ---- settings page --------------------------------------------------------------------------------------
    forms::Frame        fraSettings {*this,         "fraSettings",   UI_TEXT("frmMain", "Thumbnail  Settings"), {90,  90,   6225, 6450}};
    forms::Frame        fraSize     {fraSettings,   "fraSize",       UI_TEXT("frmMain", "Thumbnails Size"), {45,  315,  2760, 5100}};
    // This button alone decides the mode: when it is off, the code takes the size to be defined
    // manually.
    forms::OptionButton optScale    {fraSize,       "optScale",      UI_TEXT("frmMain", "Define using scale..."), {90,  225,  1905, 285},  5};
    forms::ListBox      lstScales   {fraSize,       "lstScales",                              {90,  495,  1725, 1425}, 6};
    forms::OptionButton optManually {fraSize,       "optManually",   UI_TEXT("frmMain", "or define manually..."), {90,  2880, 2130, 285},  7};
    forms::PictureBox   picManually {fraSize,       "picManually",                            {90,  3240, 2625, 1725}};
    forms::Label        Label2      {picManually,   "Label2",        UI_TEXT("frmMain", "Width"), {0,   45,   870,  285}};
    // Holds the width as text in the current unit. The size that survives a change of unit is the
    // twips value in modGlobals.
    forms::TextBox      txtWidth    {picManually,   "txtWidth",      "",                      {495, 0,    1230, 240},  8};
    forms::Label        Label3      {picManually,   "Label3",        UI_TEXT("frmMain", "Height"), {0,   270,  600,  195}};
    forms::TextBox      txtHeight   {picManually,   "txtHeight",     "",                      {495, 225,  1230, 240},  9};
    forms::Label        lblMeasurement{picManually, "lblMeasurement", "Pixels",               {1755, 135, 495,  195}};
    forms::CommandButton cmdGraphical{picManually,  "cmdGraphical",  UI_TEXT("frmMain", "Graphical"), {45,  540,  1680, 375},  10};
    forms::ComboBox     cmbMeasurement{picManually, "cmbMeasurement",                         {45,  990,  1680, 315},  11};
    // Being inside picManually, it is disabled in scale mode, but KeepProportions still reports
    // its tick then.
    forms::CheckBox     chkRatio    {picManually,   "chkRatio",      UI_TEXT("frmMain", "Preserve Aspect Ratio"), {45,  1395, 2265, 240},  12};
    forms::CommonDialog CommonDialog1;
    forms::Frame        fraDestination{fraSettings, "fraDestination", UI_TEXT("frmMain", "Destination"), {2880, 315, 3300, 5100}};
    forms::DriveListBox Drive2      {fraDestination, "Drive2",                                {135, 270,  3030, 315},  14};
    forms::DirListBox   Dir2        {fraDestination, "Dir2",                                  {135, 630,  3030, 4365}, 15};
    // Tab number 13 puts it ahead of the destination lists, 14 and 15, although it is declared
    // after them.
    forms::CheckBox     chkWebsite  {fraSettings,   "chkWebsite",    UI_TEXT("frmMain", "Create Website"), {135, 5490, 2265, 330},  13};
    forms::CommandButton cmdPrevious{fraSettings,   "cmdPrevious",   UI_TEXT("frmMain", "Previous"), {990, 5940, 2175, 375},  16};
    forms::CommandButton cmdProcced {fraSettings,   "cmdProcced",    UI_TEXT("frmMain", "Next"), {3195, 5940, 2085, 375}, 17};
    // clang-format on

    // ---- handlers -------------------------------------------------------------------------------------------
    void Form_Load();
    void Form_Unload();
    void Form_KeyDown(int16_t& KeyCode, int16_t Shift);

    void Drive1_Change();
    // Keeps the file list on the folder shown. Dir2 needs no counterpart, as its path is read when
    // DestinationFolder is called.
    void Dir1_Change();
    void chkPreview_Click();
    void File1_Click();
    void cmdOK_Click();

    void optManually_Click();
    void optScale_Click();
    void Drive2_Change();
    void cmdPrevious_Click();
    void cmdProcced_Click();

    // Raised by writes from code as well as by typing, which is how frmGraphical and
    // cmbMeasurement_Click get their sizes stored by setting the text alone.
    void txtWidth_Change();
    void txtHeight_Change();
    void cmbMeasurement_Click();
    void cmdGraphical_Click();

    // The export choices, answered from the settings page's controls at the moment of the call.
    bool ScaleMode() const override;
    // Empty while no scale is selected; cmdProcced_Click does not start the export in scale mode
    // until there is one.
    std::string ScaleEntry() const override;
    bool KeepProportions() const override;
    std::string DestinationFolder() const override;
    // The untranslated unit name, fit for UnitFromName; frmGraphical translates it separately for
    // its status text.
    std::string MeasurementName() const override;

private:
    // The width and height boxes behave alike; only the box, its axis and its stored size differ.
    void SizeBoxChange(forms::TextBox& box, SizeAxis axis, int32_t& storedTwips);
    void SetPicManuallyEnabled(bool on);
    // Shared by both pages' drive lists. A drive that cannot be opened is reported here, so no
    // DriveError reaches the change handlers.
    void PointDirAtDrive(forms::DriveListBox& drive, forms::DirListBox& dir);
    void OpenCommandFiles();
};

// Asks the screen anew at each call and keeps the two axes apart, since a pixel need not be as
// wide as it is high. The graphical size window measures with it too, so drawn and typed sizes
// rest on the same scale.
TwipsPerPixel ScreenTwipsPerPixel();
