// What only tests (and the benchmark harness) reach for: the widgets behind windows and controls, so that a test
// can click, type and look as a user does, and hooks that replace the parts of the run time a test cannot wait
// for or must observe. The program's windows never include this.
#pragma once

#include "forms.h"

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace forms::Testing {

// The widget a user sees for a control or a window.
QWidget* Widget(const Control& control);
QWidget* Widget(const Form& form);

struct MessageRecord {
    std::string prompt;
    int style;
    std::string title;
    std::string details; // empty when the box has none
    std::string shown;   // the prompt as the box shows it, in the user's language (line breaks as given)
};
// The message boxes shown since the last Reset.
const std::vector<MessageRecord>& Messages();
// Answers every message box instead of showing it (the function returns vbOK, vbYes or vbNo).
void SetMessageResponder(std::function<int(const MessageRecord&)> responder);
// Replaces what End() does after it stopped the handlers (the program quits its event loop).
void SetEndHook(std::function<void()> hook);
void SetTwipsPerPixel(float x, float y);
// Shortens every timer by this factor (1 in the program); Reset sets it back to 1.
void SetTimeScale(double factor);
// Receives each help request instead of a viewer starting.
void SetHelpLauncher(std::function<void(const std::string& file, int command)> launcher);
// Runs `hook` each time the pictures made ready ahead of the export run change (PreparePictures, LoadPicture), with
// the paths of those asked for and not yet loaded, in their order: their pixels are on their way or ready. Reset
// takes it away.
void SetLookAheadHook(std::function<void(const std::vector<std::string>& pathsHeld)> hook);
// The most bytes of pixels those pictures hold together, unless they are no more than one for each worker (each
// picture made ready at its canvas size in the rows of a 24-bit BMP file: width * 3 rounded up to four bytes, times
// height).
long long BytesHeldAheadAtMost();
// Sets that bound (0: the program's own) until Reset, so that a test shows it with pictures of a few megabytes.
void SetBytesHeldAheadAtMost(long long bytes);
// Leaves a modal show that is still running after `ms` milliseconds, once `expired` was told the window's name,
// so that a test whose modal window never closes fails at once rather than at the test runner's time limit.
// 0 turns it off.
void SetModalWatchdog(int ms, std::function<void(const std::string& window)> expired);
// Runs `hook` each time the program's thread begins a wait in which it only paints (a picture still being read,
// thumbnails still being written), inside that wait: what it does as a user is held as a user's input then is.
// Reset takes it away.
void SetWaitHook(std::function<void()> hook);
// Whether the program's thread is in such a wait now.
bool Waiting();
// Runs `hook` at the start of each DoEvents, before it takes anything the user did. Reset takes it away.
void SetYieldHook(std::function<void()> hook);
// The command line's files as the host names them, for App::CommandArguments (the program takes its own).
void SetCommandArguments(std::vector<std::string> hostPaths);
// Shows the texts in the language of `locale` ("de_DE", "C"), as the user's locale chooses it at start-up; windows
// made afterwards show it. Returns the language loaded, empty for English.
std::string SetLanguage(const std::string& locale);
// Destroys every window and forgets the end: a fresh program. The messages, the time scale, the command line's files
// and the wait and look-ahead hooks are set back; the message responder, the end hook, the twips per pixel, the
// help launcher and the modal watchdog, which a test harness sets for its whole life, stay until they are set again.
void Reset();

} // namespace forms::Testing
