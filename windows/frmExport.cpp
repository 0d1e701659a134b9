#include "frmExport.h"

#include "common.h"
#include "export_reasons.h"
#include "frmAbout.h"
#include "frmMain.h"
#include "texts.h"
#include "thumbnail_rules.h"

#include <algorithm>
#include <exception>

using namespace forms;

namespace {
const Color kBarBlack = RGB(0, 0, 0);
const Color kRed = RGB(255, 0, 0);
const Color kGreen = RGB(0, 128, 0);

// More lines than this would make the message box taller than the screen; by then the cause is plain.
constexpr std::size_t kMostFailuresListed = 20;
} // namespace

frmExport::frmExport() : Form("frmExport") {
    SetCaption(UI_TEXT("frmExport", "Creating Thumbnails..."));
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
    picThumbnail.SetAccessibleName(UI_TEXT("frmExport", "Thumbnail"));
    picBuffer.SetVisible(false);
    picBuffer.SetAutoSize(true);
    picBuffer.SetAutoRedraw(true);
    fraProgress.SetForeColor(RGB(0, 0, 255));
    fraProgress.SetFont(Font{"MS Sans Serif", 8.25, true});
    picBar.SetBackColor(RGB(255, 255, 255));
    picBar.SetForeColor(RGB(0, 0, 0));
    picBar.SetAutoRedraw(true);
    picBar.SetAccessibleName(UI_TEXT("frmExport", "Progress"));
    lblBar.SetForeColor(kRed);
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

// The whole export runs here, before the settings page's Next returns. A picture that cannot be made into a
// thumbnail never stops the run: it is noted, gets no file, and the run goes on with the next one.
void frmExport::Form_Load() {
    failures_.clear();
    Show();
    fraProgress.SetCaption(
        texts::Fill(texts::Translate("frmExport", "Exporting To %1 as..."), {Choices().DestinationFolder()}));
    const int n = modGlobals.SelectedCount;
    PrepareThePictures(n);
    for (int i = 1; i <= n; ++i) {
        const ImageEntry entry = modGlobals.Entry(i);
        try {
            ExportEntry(entry, i, n);
        } catch (const std::exception& e) {
            // The end of the program is no std::exception and goes on up; anything else costs this picture only.
            Fail(entry, i, ExportStep::Unexpected, Failure{FailureKind::Internal, e.what()});
        }
    }
    // The last thumbnails are still being written; their failures are noted before the run's end is shown.
    FinishSavingPictures();
    ForgetPreparedPictures();
    ShowFinishedState(n);
}

// The pictures of the run are read and stretched ahead on the other cores, at the canvas size each will get: the
// choices that give it cannot change while the run goes on. Each entry's steps still run in order below.
void frmExport::PrepareThePictures(int n) {
    std::vector<std::string> paths;
    for (int i = 1; i <= n; ++i) {
        const ImageEntry entry = modGlobals.Entry(i);
        paths.push_back(entry.Folder + entry.FileName);
    }
    const SizeInputs choices = SizeInputsFor(0, 0);
    PreparePictures(
        paths,
        [choices](int32_t width, int32_t height) -> std::optional<std::pair<int32_t, int32_t>> {
            SizeInputs inputs = choices;
            inputs.pictureWidth = width;
            inputs.pictureHeight = height;
            const CanvasPixels canvas = CanvasSize(inputs);
            // A canvas that will be refused is not prepared: the picture is only read for its size, and the
            // entry's sizing step gives the reason.
            if (!canvas.ok() || CanvasTooLarge(canvas.width, canvas.height))
                return std::nullopt;
            return std::make_pair(canvas.width, canvas.height);
        },
        picThumbnail.BackColor());
}

SizeInputs frmExport::SizeInputsFor(int32_t pictureWidth, int32_t pictureHeight) const {
    const ExportChoices& settings = Choices();
    const bool scaleMode = settings.ScaleMode();
    return SizeInputs{pictureWidth,
                      pictureHeight,
                      scaleMode,
                      scaleMode ? settings.ScaleEntry() : "",
                      modGlobals.TargetWidthTwips,
                      modGlobals.TargetHeightTwips,
                      ScreenTwipsPerPixel(),
                      !scaleMode && settings.KeepProportions()};
}

const ExportChoices& frmExport::Choices() const {
    if (choices_)
        return *choices_;
    return Instance<frmMain>();
}

void frmExport::ExportEntry(const ImageEntry& entry, int i, int n) {
    Picture picture;
    Failure why;
    bool loaded = LoadPicture(entry.Folder + entry.FileName, picture, &why);
    if (loaded && (picture.Width() < 1 || picture.Height() < 1)) {
        loaded = false;
        why = Failure{FailureKind::Damaged, UI_TEXT("failures", "the file gives the picture no size")};
    }
    // A picture that cannot be read leaves nothing in the buffer, so no earlier picture can stand in for it.
    picBuffer.SetPicture(loaded ? picture : Picture());

    fraThumbnail.SetCaption(entry.FileName);
    const std::optional<std::string> thumbnailName = ThumbnailFileName(entry.FileName);
    Label1.SetCaption(thumbnailName.value_or(""));
    lblBar.SetCaption(ProgressText(i, n));
    lblBar.SetLeft(picBar.ScaleWidth() / 2 - lblBar.Width() / 2);
    picBar.Line(0, 0, ProgressBarExtent(float(picBar.ScaleWidth()), i, n), picBar.ScaleHeight(), kBarBlack,
                LineKind::BoxFilled);

    // The run's only yield: Abort, the close box and F1 are handled here, before this picture's file exists.
    DoEvents();

    picThumbnail.SetVisible(false);
    if (!loaded) {
        Fail(entry, i, ExportStep::Read, why);
        return;
    }
    if (!thumbnailName) {
        Fail(entry, i, ExportStep::Name,
             Failure{FailureKind::NameRefused, UI_TEXT("failures", "no thumbnail name can be made from its name.")});
        return;
    }
    if (Failure refused = SizeCanvas()) {
        Fail(entry, i, ExportStep::Size, refused);
        return;
    }
    picThumbnail.SetVisible(true);
    picThumbnail.SetPicture(Picture());
    const int width = int(picThumbnail.ScaleWidth());
    const int height = int(picThumbnail.ScaleHeight());
    if (!StretchBlt(picThumbnail, 0, 0, width, height, picBuffer, 0, 0, int(picBuffer.ScaleWidth()),
                    int(picBuffer.ScaleHeight()), SRCCOPY, &why)) {
        picThumbnail.SetVisible(false);
        Fail(entry, i, ExportStep::Read, why);
        return;
    }
    // The file is written while the run goes on with the next picture; it is on the disk before anything the user
    // does at the next yield is handled.
    const std::string folder = Choices().DestinationFolder();
    SavePictureInTurn(picThumbnail, ThumbnailPath(folder, entry.FileName),
                      [this, entry, i, name = *thumbnailName, folder](const Failure& failed) {
                          Fail(entry, i, ExportStep::Save, failed, name, folder);
                      });
}

Failure frmExport::SizeCanvas() {
    const SizeInputs inputs = SizeInputsFor(int32_t(picBuffer.ScaleWidth()), int32_t(picBuffer.ScaleHeight()));
    const CanvasPixels canvas = CanvasSize(inputs);
    if (!canvas.ok())
        return CanvasRefused(canvas.refusal);
    if (Failure tooLarge = CanvasTooLarge(canvas.width, canvas.height))
        return tooLarge;
    // The sides go to the canvas in the order the size was worked out in: the given side first.
    if (canvas.order == SizeOrder::HeightThenDerivedWidth) {
        picThumbnail.SetImageHeight(canvas.height);
        picThumbnail.SetImageWidth(canvas.width);
    } else {
        picThumbnail.SetImageWidth(canvas.width);
        picThumbnail.SetImageHeight(canvas.height);
    }
    return {};
}

void frmExport::Fail(const ImageEntry& entry, int i, ExportStep step, Failure failure, std::string thumbnailName,
                     std::string folder) {
    failures_.push_back(
        Failed{i, entry.FileName, step, std::move(failure), std::move(thumbnailName), std::move(folder)});
}

std::string frmExport::ReportLine(const Failed& f) const {
    return f.picture + " - " + FailureReason(f.step, f.failure, f.thumbnailName, f.folder);
}

void frmExport::ShowFinishedState(int n) {
    // A failed save is told after its entry is done: the report goes by entry, whenever each failure was told.
    std::stable_sort(failures_.begin(), failures_.end(), [](const Failed& a, const Failed& b) { return a.i < b.i; });
    const bool allMade = failures_.empty();
    const bool noneMade = !allMade && int(failures_.size()) >= n;
    lblBar.SetForeColor(allMade ? kGreen : kRed);
    SetCaption(allMade    ? UI_TEXT("frmExport", "Thumbnails exported...")
               : noneMade ? UI_TEXT("frmExport", "No thumbnails exported...")
                          : UI_TEXT("frmExport", "Thumbnails exported with errors..."));
    fraProgress.SetCaption("");
    // Not centred again: the line starts where the last progress line started.
    lblBar.SetCaption(allMade ? UI_TEXT("frmExport", "Procedure Completed")
                              : UI_TEXT("frmExport", "Completed with errors"));
    picBar.Cls();
    cmdAbort.SetCaption(UI_TEXT("frmExport", "Thanx !"));
    if (allMade)
        return;
    // Still there, on the finished line, once the box has been closed.
    lblBar.SetToolTipText(FailureReport(n, "\n"));
    MsgBox(FailureReport(n, "\r\n"), vbOKOnly + vbExclamation, FailuresNotListed("\r\n"));
}

std::string frmExport::FailureReport(int n, const std::string& lineBreak) const {
    std::string text;
    if (int(failures_.size()) >= n)
        text = n == 1 ? texts::Translate("frmExport", "The thumbnail could not be made:")
                      : texts::Fill(texts::Translate("frmExport", "None of the %1 thumbnails could be made:"),
                                    {std::to_string(n)});
    else
        text = texts::Fill(
            texts::Translate("frmExport", "%n of %1 thumbnails could not be made:", nullptr, int(failures_.size())),
            {std::to_string(n)});
    text += lineBreak;
    for (std::size_t k = 0; k < failures_.size() && k < kMostFailuresListed; ++k)
        text += lineBreak + ReportLine(failures_[k]);
    if (failures_.size() > kMostFailuresListed) {
        const std::size_t more = failures_.size() - kMostFailuresListed;
        text += lineBreak + texts::Fill(more == 1 ? texts::Translate("frmExport", "... and %1 more picture.")
                                                  : texts::Translate("frmExport", "... and %1 more pictures."),
                                        {std::to_string(more)});
    }
    return text;
}

// The pictures that failed beyond those the report lists, each with its reason, however many: the message box's
// details, empty when the report lists them all.
std::string frmExport::FailuresNotListed(const std::string& lineBreak) const {
    std::string text;
    for (std::size_t k = kMostFailuresListed; k < failures_.size(); ++k)
        text += ReportLine(failures_[k]) + lineBreak;
    return text;
}

void frmExport::Form_Unload() {
    End();
}

void frmExport::Form_KeyDown(int16_t& KeyCode, int16_t Shift) {
    HelpKey(KeyCode, Shift);
}

void frmExport::cmdAbort_Click() {
    const std::string caption = cmdAbort.Caption();
    if (caption == "Thanx !") {
        frmAbout& credits = Instance<frmAbout>();
        credits.Show();
        for (Form* f : LoadedForms())
            if (f != &credits)
                f->Hide();
    } else if (caption == "Abort") {
        if (MsgBox(UI_TEXT("frmExport", "Do you really want to abort the creation of the thumbnails?"), vbYesNo) ==
            vbYes) {
            CloseEveryWindow();
        }
    }
}
