// The export window: makes the thumbnails and shows the work while it goes on.
#pragma once

#include "export_reasons.h"
#include "failure.h"
#include "forms.h"
#include "texts.h"
#include "thumbnail_rules.h"
#include "wizard_state.h"

#include <optional>
#include <string>
#include <vector>

class frmExport : public forms::Form {
public:
    frmExport();

    // clang-format off
    //    control                    container      name            caption / content   left  top   width height  tab
    forms::Frame        fraThumbnail {*this,        "fraThumbnail", "Frame1",           {90,  135,  5865, 4830},  4};
    forms::PictureBox   Picture1     {fraThumbnail, "Picture1",                         {90,  270,  5685, 4470},  6,
                                      forms::ScaleMode::Pixels};
    forms::PictureBox   picThumbnail {Picture1,     "picThumbnail",                     {0,   0,    4335, 3300},  7,
                                      forms::ScaleMode::Pixels};
    forms::PictureBox   picBuffer    {picThumbnail, "picBuffer",                        {1620, 1125, 1140, 735},  8,
                                      forms::ScaleMode::Pixels};
    forms::Frame        fraProgress  {*this,        "fraProgress",  UI_TEXT("frmExport", "Exporting To "), {90,  5130, 5910, 825},   1};
    forms::PictureBox   picBar       {fraProgress,  "picBar",                           {90,  495,  5730, 240},   2};
    forms::Label        lblBar       {picBar,       "lblBar",       "Label1",           {2880, 0,   600,  195},   3};
    forms::Label        Label1       {fraProgress,  "Label1",       "Label1",           {90,  225,  480,  195},   5};
    forms::CommandButton cmdAbort    {*this,        "cmdAbort",     UI_TEXT("frmExport", "Abort"), {1935, 6075, 2625, 510},  0};
    // clang-format on

    void Form_Load();
    void Form_Unload();
    void Form_KeyDown(int16_t& KeyCode, int16_t Shift);
    void cmdAbort_Click();

    // The choices the run follows: the settings page's unless others are given before the window is loaded.
    void SetChoices(const ExportChoices& choices) { choices_ = &choices; }

private:
    // A picture for which no thumbnail was written: the step it failed at and why. Its line in the report is
    // composed from these when the report is shown.
    struct Failed {
        int i; // the entry's number in the run
        std::string picture;
        ExportStep step;
        Failure failure;
        std::string thumbnailName; // for a failed save: the thumbnail and the folder it was to go into
        std::string folder;
    };

    void PrepareThePictures(int n);
    // What the canvas size follows from: the picture's own size and the choices of the settings page.
    SizeInputs SizeInputsFor(int32_t pictureWidth, int32_t pictureHeight) const;
    void ExportEntry(const ImageEntry& entry, int i, int n);
    // Gives the canvas its size for the picture in the buffer; the failure (NoSize or TooLarge) when no thumbnail
    // can be made at it.
    Failure SizeCanvas();
    void Fail(const ImageEntry& entry, int i, ExportStep step, Failure failure, std::string thumbnailName = {},
              std::string folder = {});
    std::string ReportLine(const Failed& f) const;
    void ShowFinishedState(int n);
    std::string FailureReport(int n, const std::string& lineBreak) const;
    std::string FailuresNotListed(const std::string& lineBreak) const;

    const ExportChoices& Choices() const;

    std::vector<Failed> failures_;
    const ExportChoices* choices_ = nullptr;
};
