// The credits window: thanks, the maker's address, and a countdown that ends the program.
#pragma once

#include "forms.h"

class frmAbout : public forms::Form {
public:
    frmAbout();

    // clang-format off
    //    control            container  name      content    left  top   width height  tab
    forms::Image  Image1     {*this,    "Image1",            {45,  45,   4605, 3480}};
    forms::Label  Label2     {*this,    "Label2", "10",      {675, 630,  510,  555},  1};
    forms::Label  Label1     {*this,    "Label1", "Label1",  {270, 3060, 4155, 645},  0};
    forms::TextBox Text1     {*this,    "Text1",  "Text1",   {180, 4455, 4380, 285},  2};
    forms::Timer  Timer1     {*this,    "Timer1", 1000};
    // clang-format on

    void Form_Load();
    void Form_Unload();
    void Form_KeyDown(int16_t& KeyCode, int16_t Shift);
    void Timer1_Timer();
    void Image1_Click();

private:
    bool closing_ = false;
};
