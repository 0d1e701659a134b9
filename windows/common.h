// What the four windows share: the help key and the closing of every window.
#pragma once

#include <cstdint>

// F1, with or without Shift, Ctrl or Alt, opens the help file at its contents. The key is not consumed.
void HelpKey(int16_t KeyCode, int16_t Shift);

// Unloads the loaded windows in load order. The first is the main window, whose unloading ends the program.
[[noreturn]] void CloseEveryWindow();
