// The window in which the thumbnail size is drawn with the mouse.
#pragma once

#include "forms.h"
#include "wizard_state.h"

class frmGraphical : public forms::Form {
public:
    frmGraphical();

    forms::StatusBar StatusBar1{*this, "StatusBar1", {0, 5295, 6210, 285}};

    // The last measured size, in the unit chosen on the settings page.
    float DrawnWidth = 0;
    float DrawnHeight = 0;

    void Form_Load();
    void Form_KeyDown(int16_t& KeyCode, int16_t Shift);
    void Form_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void Form_Click();

    // The choices whose unit the size is measured in: the settings page's unless others are given.
    void SetChoices(const ExportChoices& choices) { choices_ = &choices; }

private:
    const ExportChoices& Choices() const;
    const ExportChoices* choices_ = nullptr;
};
