/*
 * Runs the two-page main window: pictures are picked on the first page, thumbnail size and
 * destination on the second, and then the export is started. The drive, folder and file lists feed
 * one another through their change handlers, and cmdOK_Click copies the selected files into
 * modGlobals before it swaps the pages. Sizes are kept in modGlobals as twips while the text boxes
 * show them in the chosen unit, with SizeBoxChange converting typed text. The other choices stay
 * in the controls and are read through the ExportChoices methods.
 */
#include "frmMain.h"

#include "common.h"
#include "export_reasons.h"
#include "frmExport.h"
#include "frmGraphical.h"
#include "units.h"

#include <algorithm>

using namespace forms;

namespace {
const Color kBlue = RGB(0, 0, 255);
const Color kDarkBlue = RGB(0, 0, 192);
const Color kWhite = RGB(255, 255, 255);
const Font kBold825{"MS Sans Serif", 8.25, true};
const Font kListFont{"Comic Sans MS", 8.25};
} // namespace

TwipsPerPixel ScreenTwipsPerPixel() {
    return TwipsPerPixel{Screen::TwipsPerPixelX(), Screen::TwipsPerPixelY()};
}

// The controls are members and already exist when this body runs. Their start values are set
// before any handler is assigned, so none of the window's own handlers runs from here.
frmMain::frmMain() : Form("frmMain") {
    SetCaption("Quavrel Thumbnailer");
    SetClientSize(6435, 6675);
    SetBorderStyle(BorderStyle::FixedSingle);
    SetStartCentered(true);
    // With key preview on, the form sees a key before the focused control does, so F1 reaches
    // Form_KeyDown from any list or box.
    SetKeyPreview(true);

    fraBrowse.SetForeColor(kBlue);
    fraBrowse.SetFont(kBold825);
    // The three lists have different types, so each is cast to Control* to give the braced list
    // one element type.
    for (Control* list :
         {static_cast<Control*>(&Drive1), static_cast<Control*>(&Dir1), static_cast<Control*>(&File1)}) {
        list->SetBackColor(kWhite);
        list->SetForeColor(kDarkBlue);
        list->SetFont(kListFont);
    }
    Drive1.SetAccessibleName(UI_TEXT("frmMain", "Drives"));
    Dir1.SetAccessibleName(UI_TEXT("frmMain", "Folders"));
    File1.SetAccessibleName(UI_TEXT("frmMain", "Files"));
    File1.SetPattern(kPicturePattern);
    imgPreview.SetStretch(true);
    imgPreview.SetBorder(true);
    imgPreview.SetAccessibleName(UI_TEXT("frmMain", "Preview"));

    fraSettings.SetFont(Font{"MS Sans Serif", 9.75, true});
    fraSettings.SetVisible(false);
    fraSize.SetForeColor(kBlue);
    fraSize.SetFont(kBold825);
    for (const char* scale :
         {UI_TEXT("frmMain", "10%"), UI_TEXT("frmMain", "20%"), UI_TEXT("frmMain", "30%"), UI_TEXT("frmMain", "40%"),
          UI_TEXT("frmMain", "50%"), UI_TEXT("frmMain", "60%"), UI_TEXT("frmMain", "70%"), UI_TEXT("frmMain", "80%")})
        lstScales.AddItem(scale);
    // Goes with optManually being selected below: the scale list is enabled only while optScale is
    // the chosen mode.
    lstScales.SetEnabled(false);
    lstScales.SetAccessibleName(UI_TEXT("frmMain", "Scale"));
    optManually.SetValue(true);
    picManually.SetBorder(false);
    picManually.SetAccessibleName(UI_TEXT("frmMain", "Manual size"));
    txtWidth.SetAccessibleName(UI_TEXT("frmMain", "Width"));
    txtHeight.SetAccessibleName(UI_TEXT("frmMain", "Height"));
    lblMeasurement.SetAutoSize(true);
    lblMeasurement.SetFont(Font{"MS Sans Serif", 8.25, false, true});
    cmbMeasurement.SetAccessibleName(UI_TEXT("frmMain", "Unit"));
    fraDestination.SetForeColor(kBlue);
    fraDestination.SetFont(kBold825);
    Drive2.SetAccessibleName(UI_TEXT("frmMain", "Drives"));
    Dir2.SetAccessibleName(UI_TEXT("frmMain", "Folders"));
    chkWebsite.SetForeColor(kBlue);
    chkWebsite.SetFont(kBold825);
    chkWebsite.SetEnabled(false);
    ApplyTabOrder();

    FormLoad = [this] { Form_Load(); };
    FormUnload = [this] { Form_Unload(); };
    KeyDown = [this](int16_t& KeyCode, int16_t Shift) { Form_KeyDown(KeyCode, Shift); };
    Drive1.Change = [this] { Drive1_Change(); };
    Dir1.Change = [this] { Dir1_Change(); };
    chkPreview.Click = [this] { chkPreview_Click(); };
    File1.Click = [this] { File1_Click(); };
    cmdOK.Click = [this] { cmdOK_Click(); };
    optManually.Click = [this] { optManually_Click(); };
    optScale.Click = [this] { optScale_Click(); };
    Drive2.Change = [this] { Drive2_Change(); };
    cmdPrevious.Click = [this] { cmdPrevious_Click(); };
    cmdProcced.Click = [this] { cmdProcced_Click(); };
    txtWidth.Change = [this] { txtWidth_Change(); };
    txtHeight.Change = [this] { txtHeight_Change(); };
    cmbMeasurement.Click = [this] { cmbMeasurement_Click(); };
    cmdGraphical.Click = [this] { cmdGraphical_Click(); };
}

// ---- start-up, help and shutdown ------------------------------------------------------------------------------

void frmMain::Form_Load() {
    Show();
    // The items are the display names, and UnitFromName later turns the chosen text back into a
    // unit. The two must therefore agree for every unit listed.
    for (MeasurementUnit unit : AllUnits())
        cmbMeasurement.AddItem(std::string(DisplayName(unit)));
    // Chosen from code, this raises no Click: the size boxes start empty rather than showing a size of 0.
    cmbMeasurement.SetText("Pixels");
    Drive1.SetDrive("c:");
    try {
        Dir1.SetPath("\\");
    } catch (const DriveError&) {
    }
    // Done outside the try, so the file list follows whatever folder Dir1 ended up at, even when
    // the root could not be opened.
    File1.SetPath(Dir1.Path());
    CommonDialog1.HelpCommand = 3;
    // The program's folder in a build; installed, the help file sits in the program's share folder instead.
    CommonDialog1.HelpFile = App::DataPath("Quavrel_Thumbnailer.hlp") + "\\Quavrel_Thumbnailer.hlp";
    MsgBox(UI_TEXT("frmMain", "Brelvanta Thumbnailer\r\n\r\nF1 for help"), vbInformation);
    OpenCommandFiles();
}

// Started on picture files (from a file manager): the selection page opens in the first file's folder with the
// named files of that folder selected, as if the user had opened it and clicked them.
void frmMain::OpenCommandFiles() {
    const std::vector<std::string> files = App::CommandArguments();
    if (files.empty())
        return;
    const std::string& first = files.front();
    // Cuts at the last backslash: C:\pics\a.jpg gives C:\pics, but C:\a.jpg gives just C:, which
    // on Windows means the drive's current folder. The length test below adds the backslash back
    // for that case.
    std::string folder = first.substr(0, first.rfind('\\'));
    if (folder.size() == 2)
        folder += '\\';
    // The drive comes before the folder because Drive1_Change points Dir1 at the drive; a drive
    // change made afterwards could replace the folder.
    Drive1.SetDrive(folder.substr(0, 2));
    try {
        Dir1.SetPath(folder);
    } catch (const DriveError&) {
        return;
    }
    File1.SetPath(Dir1.Path());
    const std::string shown = FolderWithSeparator(Dir1.Path());
    for (int i = 0; i < File1.ListCount(); ++i) {
        // Whole paths are compared as exact strings, so a named file from another folder is passed
        // over, and one named twice is simply selected once.
        if (std::find(files.begin(), files.end(), shown + File1.List(i)) != files.end())
            File1.SetSelected(i, true);
    }
}

// Closing this window ends the program, whichever other windows are loaded. Code that only wants
// it out of the way has to hide it, as cmdProcced_Click does.
void frmMain::Form_Unload() {
    End();
}

void frmMain::Form_KeyDown(int16_t& KeyCode, int16_t Shift) {
    HelpKey(KeyCode, Shift);
}

// ---- selection page -------------------------------------------------------------------------------------------

void frmMain::PointDirAtDrive(DriveListBox& drive, DirListBox& dir) {
    // Opening a drive can fail, for example when it holds no disk. The user is told first, then
    // the list falls back to drive C:.
    try {
        dir.SetPath(drive.Drive());
    } catch (const DriveError&) {
        MsgBox(UI_TEXT("frmMain", "ERROR!"), vbOKOnly);
        try {
            dir.SetPath("c:");
        } catch (const DriveError&) {
            // Even drive C: cannot be opened: the folder list stays where it was.
        }
    }
}

void frmMain::Drive1_Change() {
    PointDirAtDrive(Drive1, Dir1);
}

void frmMain::Dir1_Change() {
    File1.SetPath(Dir1.Path());
}

// Only makes or takes back the room for the preview. The picture itself is loaded by the next
// click on a file.
void frmMain::chkPreview_Click() {
    if (chkPreview.Value() == 0)
        Dir1.SetHeight(5190);
    else
        Dir1.SetHeight(2385);
}

void frmMain::File1_Click() {
    if (chkPreview.Value() != 1)
        return;
    const std::string path = FolderWithSeparator(Dir1.Path()) + File1.FileName();
    Picture picture;
    Failure why;
    // The second call runs only if the first succeeds, so why holds the reason of the step that
    // failed, be it loading the file or showing it.
    if (LoadPicture(path, picture, &why) && imgPreview.SetPicture(picture, &why)) {
        imgPreview.SetToolTipText(File1.FileName());
        return;
    }
    // A file that cannot be shown leaves the preview empty; the reason is there for whoever hovers over it.
    imgPreview.SetPicture(Picture());
    imgPreview.SetToolTipText(SentenceAlone(why));
}

void frmMain::cmdOK_Click() {
    bool anySelected = false;
    for (int i = 0; i < File1.ListCount(); ++i)
        if (File1.Selected(i))
            anySelected = true;
    // Tested before BeginRebuild, so a click with nothing selected leaves the list in modGlobals
    // as it was.
    if (!anySelected) {
        MsgBox(UI_TEXT("frmMain", "No images to create thumbnails for!"), vbOKOnly);
        return;
    }
    modGlobals.BeginRebuild();
    // The folder is stored with its closing separator in each entry, so folder and file name can
    // be joined directly.
    const std::string folder = FolderWithSeparator(Dir1.Path());
    for (int i = 0; i < File1.ListCount(); ++i)
        if (File1.Selected(i))
            modGlobals.AddImage(ImageEntry{folder, File1.List(i)});
    fraBrowse.SetVisible(false);
    fraSettings.SetVisible(true);
    // The unit chosen in Form_Load raised no Click, so cmbMeasurement_Click may never have run;
    // the label is brought into line here.
    lblMeasurement.SetCaption(cmbMeasurement.Text());
}

// ---- settings page --------------------------------------------------------------------------------------------

void frmMain::SetPicManuallyEnabled(bool on) {
    // Picks the controls placed directly in picManually by comparing container addresses. A
    // control added to that box later is switched along with the rest, without a change here.
    for (Control* c : Controls())
        if (&c->ContainerOf() == static_cast<Container*>(&picManually))
            c->SetEnabled(on);
}

void frmMain::optManually_Click() {
    SetPicManuallyEnabled(true);
    lstScales.SetEnabled(false);
}

void frmMain::optScale_Click() {
    SetPicManuallyEnabled(false);
    lstScales.SetEnabled(true);
}

void frmMain::Drive2_Change() {
    PointDirAtDrive(Drive2, Dir2);
}

void frmMain::cmdPrevious_Click() {
    fraSettings.SetVisible(false);
    fraBrowse.SetVisible(true);
}

void frmMain::cmdProcced_Click() {
    // Each mode checks only its own input: in scale mode whatever the size boxes hold is ignored,
    // and in manual mode the scale list is.
    if (optScale.Value()) {
        if (lstScales.Text().empty()) {
            MsgBox(UI_TEXT("frmMain", "You have to select a scale for the thumbnails!"), vbOKOnly);
            return;
        }
    } else {
        const std::string width = txtWidth.Text();
        const std::string height = txtHeight.Text();
        // One bad box refuses both. A size of 120 by 0 fails on the zero test, since a thumbnail
        // needs some extent on each axis.
        const bool refused = !IsSizeText(height) || !IsSizeText(width) || width.empty() || height.empty() ||
                             LeadingNumber(width) == 0 || LeadingNumber(height) == 0;
        if (refused) {
            MsgBox(UI_TEXT("frmMain", "Missing or invalid dimensions for thumbnail!"), vbOKOnly);
            return;
        }
    }
    // Hidden rather than unloaded: unloading would run Form_Unload and end the program, and the
    // controls still have to answer for the export choices.
    Hide();
    // Loading the export window runs the whole export; it returns when the run has finished.
    Instance<frmExport>().Load();
}

// ---- size boxes and unit choice -------------------------------------------------------------------------------

void frmMain::SizeBoxChange(TextBox& box, SizeAxis axis, int32_t& storedTwips) {
    // Each write below raises this handler again, nested, when it changes the text.
    box.SetText(std::string(TrimBlanks(box.Text())));
    // Read again instead of reusing the trimmed string, because the nested call may have emptied
    // the box. For " 120 " the nested call stores 120 first, then this one stores the same size
    // again.
    const std::string text = box.Text();
    if (!IsSizeText(text)) {
        // This call leaves the stored twips alone, so they can differ from the emptied box. In
        // manual mode cmdProcced_Click refuses to go on while a box is empty.
        box.SetText("");
        return;
    }
    const auto unit = UnitFromName(cmbMeasurement.Text());
    if (!unit)
        return;
    const auto twips = UnitToTwips(LeadingNumber(text), *unit, axis, ScreenTwipsPerPixel());
    if (!twips) {
        // Too large to keep as a size: treated like any other text that is not a size.
        box.SetText("");
        return;
    }
    // With 15 twips to a pixel, a box reading 100 in pixels is stored as 1500.
    storedTwips = *twips;
}

void frmMain::txtWidth_Change() {
    SizeBoxChange(txtWidth, SizeAxis::Width, modGlobals.TargetWidthTwips);
}

void frmMain::txtHeight_Change() {
    SizeBoxChange(txtHeight, SizeAxis::Height, modGlobals.TargetHeightTwips);
}

void frmMain::cmbMeasurement_Click() {
    const auto unit = UnitFromName(cmbMeasurement.Text());
    if (!unit)
        return;
    const TwipsPerPixel tpp = ScreenTwipsPerPixel();
    // Both numbers are worked out from the stored twips before either box is written, because each
    // write raises a change handler that stores the size anew from the displayed text.
    const UnitNumber width = TwipsToUnit(modGlobals.TargetWidthTwips, *unit, SizeAxis::Width, tpp);
    const UnitNumber height = TwipsToUnit(modGlobals.TargetHeightTwips, *unit, SizeAxis::Height, tpp);
    txtWidth.SetText(NumberText(width));
    txtHeight.SetText(NumberText(height));
    lblMeasurement.SetCaption(cmbMeasurement.Text());
}

void frmMain::cmdGraphical_Click() {
    txtHeight.SetEnabled(true);
    txtWidth.SetEnabled(true);
    // Modal, so the call returns once that window is closed. A click there writes both size boxes,
    // and their change handlers store the drawn size.
    Instance<frmGraphical>().Show(vbModal);
}

// ---- export choices -------------------------------------------------------------------------------------------

bool frmMain::ScaleMode() const {
    return optScale.Value();
}
std::string frmMain::ScaleEntry() const {
    return lstScales.Text();
}
bool frmMain::KeepProportions() const {
    return chkRatio.Value() != 0;
}
// The path is passed on as the list gives it, without FolderWithSeparator, so a caller that
// appends a file name has to see to the separator.
std::string frmMain::DestinationFolder() const {
    return Dir2.Path();
}
std::string frmMain::MeasurementName() const {
    return cmbMeasurement.Text();
}
