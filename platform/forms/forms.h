// The forms run time: windows, controls, message boxes, the event pump and the screen, as the program's windows
// use them. Places and sizes are in twips unless a container measures in pixels. No Qt type appears here, so the
// windows are written against this layer alone; what only tests reach for is in forms_testing.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "failure.h"

namespace forms {

// ---- values ---------------------------------------------------------------------------------------------------

struct Color {
    int r = 0, g = 0, b = 0;
    bool system = false; // a system colour: window background or window text, resolved by the style
    int role = 0;
    friend bool operator==(const Color&, const Color&) = default;
};
constexpr Color RGB(int r, int g, int b) {
    return Color{r, g, b};
}
// The system's window background and window text colours.
Color SystemWindowColor();
Color SystemWindowTextColor();
Color SystemButtonFaceColor();

struct Font {
    std::string face = "MS Sans Serif";
    double size = 8.25;
    bool bold = false;
    bool italic = false;
};

struct Place {
    double left = 0, top = 0, width = 0, height = 0;
};

enum class ScaleMode { Twips, Pixels };
enum class BorderStyle { None, FixedSingle, Sizable };
enum class Alignment { Left, Right, Center };
enum class LineKind { Line, Box, BoxFilled };

// Message-box styles and answers, as the windows pass and read them.
constexpr int vbOKOnly = 0;
constexpr int vbYesNo = 4;
constexpr int vbCritical = 16;
constexpr int vbQuestion = 32;
constexpr int vbExclamation = 48;
constexpr int vbInformation = 64;
constexpr int vbOK = 1;
constexpr int vbYes = 6;
constexpr int vbNo = 7;
constexpr int vbModeless = 0;
constexpr int vbModal = 1;
constexpr int16_t vbKeyF1 = 112;

// ---- program lifetime -----------------------------------------------------------------------------------------

// Thrown by End() and rethrown by every call that ran other handlers after the program ended, so that no line of a
// handler runs after the end. The run time catches it where it called the handler.
struct ProgramEnded {};

// Ends the program at once: no further handler runs, every window disappears, and the event loop quits so that
// main() returns normally. Does not return.
[[noreturn]] void End();
bool Ended();

// Runs pending window events and their handlers, then returns.
void DoEvents();

// The application title every message box carries.
const std::string& AppTitle();

class Form;
namespace detail {
Form* liveInstance(std::type_index type);
void adoptInstance(std::type_index type, std::unique_ptr<Form> form);
// Inside the run time (forms_p.h): a control's widget, a new control's widget, and the run time's way in to both.
struct Peer;
struct NewWidget;
struct Access;
} // namespace detail

// The window of class T, created on first use (and again after it was unloaded).
template <class T> T& Instance() {
    if (Form* f = detail::liveInstance(typeid(T)))
        return static_cast<T&>(*f);
    auto created = std::make_unique<T>();
    T& ref = *created;
    detail::adoptInstance(typeid(T), std::move(created));
    return ref;
}

// The loaded windows in the order in which they were loaded.
std::vector<Form*> LoadedForms();

// ---- screen and application -----------------------------------------------------------------------------------

namespace Screen {
float TwipsPerPixelX();
float TwipsPerPixelY();
} // namespace Screen

namespace App {
// The program's folder, written as C:\... .
std::string Path();
// The folder that holds the program's data file `fileName` (such as its help file), written as C:\...: the
// program's folder when the file is there (as in a build), else the program's share folder beside it
// (../share/quavrel-thumbnailer, as installed) when the file is there, else the program's folder.
std::string DataPath(const std::string& fileName);
// The files the program was started with (the pictures a file manager opens in it), as C:\... paths in order;
// arguments that are no existing file or cannot be written in that form are left out.
std::vector<std::string> CommandArguments();
} // namespace App

// Shows a modal message box captioned with the application title; returns vbOK, vbYes or vbNo.
int MsgBox(const std::string& prompt, int style = vbOKOnly);
// The same with a longer text the user can open under the prompt, read whole and copy (the box's details).
int MsgBox(const std::string& prompt, int style, const std::string& details);

// ---- controls -------------------------------------------------------------------------------------------------

class Container;
class Timer;

class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const { return name_; }
    Container& ContainerOf() const { return *container_; }
    Form& Parent() const;

    double Left() const { return place_.left; }
    double Top() const { return place_.top; }
    double Width() const { return place_.width; }
    double Height() const { return place_.height; }
    void Move(double left, double top, double width, double height);
    void SetLeft(double v);
    void SetTop(double v);
    // Returns false and keeps the old value for a negative size.
    bool SetWidth(double v);
    bool SetHeight(double v);

    bool Enabled() const;
    void SetEnabled(bool on);
    bool Visible() const;
    void SetVisible(bool on);
    void SetFocus();
    int TabIndex() const { return tabIndex_; }

    void SetFont(const Font& font);
    const Font& GetFont() const { return font_; }
    void SetForeColor(Color c);
    void SetBackColor(Color c);
    Color ForeColor() const { return foreColor_; }
    Color BackColor() const { return backColor_; }
    void SetAccessibleName(const std::string& text);
    void SetToolTipText(const std::string& text);

protected:
    // `place` is in twips, as window layouts are written; in a container that measures in pixels it is converted.
    Control(Container& in, std::string name, Place place, int tabIndex, detail::NewWidget widget);
    virtual void applyGeometry();
    virtual void applyColors();
    void setPlace(Place p);

    std::string name_;
    Container* container_;
    Place place_;
    int tabIndex_;
    std::unique_ptr<detail::Peer> peer_;
    Font font_;
    bool ownFont_ = false;
    Color foreColor_{0, 0, 0, true, 1};
    Color backColor_{0, 0, 0, true, 0};
    bool ownColors_ = false;
    friend class Container;
    friend class Form;
    friend struct detail::Access;
};

// A control that holds others: the window itself, a frame or a picture box.
class Container {
public:
    virtual ~Container() = default;
    virtual ScaleMode ContainerScale() const = 0;
    virtual Form& OwnerForm() = 0;
    // Origin of the child area inside the container widget, in pixels (a border shifts it).
    virtual int childOffsetX() const { return 0; }
    virtual int childOffsetY() const { return 0; }
    int toPixelsX(double v) const;
    int toPixelsY(double v) const;
    double fromPixelsX(int px) const;
    double fromPixelsY(int px) const;
};

// The drawing surface of a window or picture box: drawing position, pen, figures, clearing, and (for a persistent
// image) an image that keeps what was drawn.
class Drawing;

class Form : public Container {
public:
    explicit Form(std::string name);
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& Name() const { return name_; }

    // Events. Each is called by the run time; a handler that ends the program stops there.
    std::function<void()> FormLoad;
    std::function<void()> FormUnload;
    std::function<void(int16_t& keyCode, int16_t shift)> KeyDown;
    std::function<void(int16_t button, int16_t shift, float x, float y)> MouseMove;
    std::function<void()> Click;

    void Load();
    void Show(int modal = vbModeless);
    void Hide();
    void Unload();
    bool IsLoaded() const { return loaded_; }
    bool IsVisible() const;

    std::string Caption() const;
    void SetCaption(const std::string& text);
    void SetClientSize(double widthTwips, double heightTwips);
    double ScaleWidth() const;
    double ScaleHeight() const;
    void SetBorderStyle(BorderStyle style, bool minButton = false, bool maxButton = false);
    void SetStartCentered(bool on) { centered_ = on; }
    void SetStartMaximized(bool on) { maximized_ = on; }
    void SetBackColor(Color c);
    void SetForeColor(Color c);
    Color BackColor() const { return backColor_; }
    void SetFont(const Font& f);
    const Font& GetFont() const { return font_; }
    void SetKeyPreview(bool on) { keyPreview_ = on; }
    bool KeyPreview() const { return keyPreview_; }
    void SetScaleMode(ScaleMode m) { scaleMode_ = m; }
    void SetCrossPointer(bool on);

    // Drawing on the window itself. Drawings on a window are not kept: a repaint that the program did not ask for
    // (the window was covered) shows none of them.
    float CurrentX() const;
    float CurrentY() const;
    void SetCurrentXY(float x, float y);
    void SetDrawWidth(int pixels);
    void Cls();
    void Line(float x1, float y1, float x2, float y2, Color color, LineKind kind = LineKind::Line);

    // The window's controls in the order in which they were declared.
    const std::vector<Control*>& Controls() const { return controls_; }
    template <class T = Control> T* FindControl(const std::string& name) const {
        for (Control* c : controls_)
            if (c->Name() == name)
                return dynamic_cast<T*>(c);
        return nullptr;
    }

    ScaleMode ContainerScale() const override { return scaleMode_; }
    Form& OwnerForm() override { return *this; }

protected:
    // Sets the keyboard order from the controls' tab indexes; call once after the controls exist.
    void ApplyTabOrder();

private:
    struct Impl;
    friend class Control;
    friend class Timer;
    friend struct detail::Access;
    void registerControl(Control* c);
    void unregisterControl(Control* c);

    std::string name_;
    std::unique_ptr<Impl> impl_;
    std::vector<Control*> controls_;
    std::vector<Timer*> timers_;
    bool loaded_ = false;
    bool centered_ = false;
    bool maximized_ = false;
    bool keyPreview_ = false;
    bool shownOnce_ = false;
    ScaleMode scaleMode_ = ScaleMode::Twips;
    Color backColor_{0, 0, 0, true, 2};
    Font font_;
};

class Frame : public Control, public Container {
public:
    Frame(Container& in, std::string name, std::string caption, Place place, int tabIndex = -1);
    std::string Caption() const;
    void SetCaption(const std::string& text);

    ScaleMode ContainerScale() const override { return ScaleMode::Twips; }
    Form& OwnerForm() override { return Parent(); }
};

class CommandButton : public Control {
public:
    CommandButton(Container& in, std::string name, std::string caption, Place place, int tabIndex);
    std::function<void()> Click;
    std::string Caption() const;
    void SetCaption(const std::string& text);
};

class TextBox : public Control {
public:
    TextBox(Container& in, std::string name, std::string text, Place place, int tabIndex);
    // Raised, nested, on every change of the text, also one made by SetText; not when the same text is written.
    std::function<void()> Change;
    std::string Text() const;
    void SetText(const std::string& text);
    void SetLocked(bool readOnly);
    void SetAlignment(Alignment a);
    void SetBorder(bool on);
};

class Label : public Control {
public:
    Label(Container& in, std::string name, std::string caption, Place place, int tabIndex = -1);
    std::function<void()> Click;
    std::string Caption() const;
    void SetCaption(const std::string& text);
    // Sizes itself to its text: with word wrap the width stays and the height follows, otherwise the width and
    // height follow with the left edge fixed.
    void SetAutoSize(bool on);
    void SetWordWrap(bool on);
    void SetAlignment(Alignment a);
    void SetTransparent(bool on);

private:
    void fit();
    // The caption as it was given, line breaks (CR LF) and all.
    std::string caption_;
    bool autoSize_ = false;
    bool wordWrap_ = false;
};

class ListBox : public Control {
public:
    ListBox(Container& in, std::string name, Place place, int tabIndex);
    std::function<void()> Click;
    void AddItem(const std::string& item);
    int ListCount() const;
    std::string List(int index) const;
    int ListIndex() const;
    void SetListIndex(int index);
    // The text of the selected item; empty while none is selected.
    std::string Text() const;
};

// A pick-only drop-down list that keeps its items sorted.
class ComboBox : public Control {
public:
    ComboBox(Container& in, std::string name, Place place, int tabIndex);
    // Raised when the user picks an item; choosing an item from code raises nothing.
    std::function<void()> Click;
    void AddItem(const std::string& item);
    int ListCount() const;
    std::string List(int index) const;
    std::string Text() const;
    // Selects the item with that text (nothing when none has it).
    void SetText(const std::string& text);
};

class CheckBox : public Control {
public:
    CheckBox(Container& in, std::string name, std::string caption, Place place, int tabIndex);
    // Raised whenever the value changes, by the user or by SetValue.
    std::function<void()> Click;
    int Value() const;
    void SetValue(int v);
};

// Option buttons with the same container form one group.
class OptionButton : public Control {
public:
    OptionButton(Container& in, std::string name, std::string caption, Place place, int tabIndex);
    // Raised when the button becomes selected, by the user or by SetValue(true).
    std::function<void()> Click;
    bool Value() const;
    void SetValue(bool on);
};

// A picture loaded from a file, or nothing: its own size and the pixels it was loaded with, decoded in a helper
// process. Once loaded it is a value: drawing it never reads the file again.
class Picture {
public:
    Picture();
    ~Picture();
    Picture(const Picture&);
    Picture& operator=(const Picture&);
    bool IsNothing() const;
    int Width() const;  // pixels
    int Height() const; // pixels
    struct Data;
    std::shared_ptr<Data> data;
};

// Loads a BMP, JPEG, GIF, icon or metafile file (a path written as C:\...). On failure returns false and says why
// in `failure`. A picture prepared ahead (PreparePictures) is taken as it was made ready.
bool LoadPicture(const std::string& path, Picture& out, Failure* failure);

// The size in pixels that a picture of the given own size will be drawn at, or nothing. Called on other threads
// while the program goes on: it may only compute.
using DrawingSize = std::function<std::optional<std::pair<int32_t, int32_t>>(int32_t width, int32_t height)>;
// Pictures that are about to be loaded one after another in this order, each to be drawn once at its drawing size
// on `background`: they are read, decoded and stretched ahead, on every core, while the program works on the ones
// before. LoadPicture takes each when the program comes to it; a load out of this order forgets the rest.
void PreparePictures(const std::vector<std::string>& paths, DrawingSize drawingSize, Color background);
// Forgets the pictures prepared and not loaded yet.
void ForgetPreparedPictures();

class Image : public Control {
public:
    Image(Container& in, std::string name, Place place, int tabIndex = -1);
    std::function<void()> Click;
    // Stretches any picture to the control's size.
    void SetStretch(bool on);
    void SetBorder(bool on);
    // Shows the picture at the control's size; false with the failure (and nothing shown) when it cannot be read.
    bool SetPicture(const Picture& p, Failure* failure = nullptr);
    const Picture& GetPicture() const;
    // Shows a picture built into the program, by its name ("logo"); false with the failure when there is none.
    bool SetPictureResource(const std::string& name, Failure* failure = nullptr);

private:
    // The bytes of a picture file (BMP, PNG...).
    void SetPictureData(const unsigned char* data, unsigned long size);
};

class PictureBox : public Control, public Container {
public:
    // `scale` is the box's own scale, for the controls inside it and its drawing.
    PictureBox(Container& in, std::string name, Place place, int tabIndex = -1, ScaleMode scale = ScaleMode::Twips);
    ~PictureBox() override;
    std::function<void()> Click;

    void SetBorder(bool on);
    void SetAutoRedraw(bool on);
    void SetAutoSize(bool on);
    void SetBackColor(Color c);

    // The image area's size, in the box's own scale.
    double ScaleWidth() const;
    double ScaleHeight() const;
    // Sizes the image area in the container's units (whole pixels, nearest). Refuses a negative size.
    bool SetImageWidth(double v);
    bool SetImageHeight(double v);

    // Loads a picture; an auto-sizing box takes its size. Loading nothing clears the picture and the image.
    void SetPicture(const Picture& p);
    const Picture& GetPicture() const;

    void Cls();
    void Line(double x1, double y1, double x2, double y2, Color color, LineKind kind = LineKind::Line);

    ScaleMode ContainerScale() const override { return scale_; }
    Form& OwnerForm() override { return Parent(); }
    int childOffsetX() const override;
    int childOffsetY() const override;

protected:
    void applyGeometry() override;
    void applyColors() override;

private:
    struct Impl;
    Impl& impl() const { return *pimpl_; }
    friend bool StretchBlt(PictureBox& dst, int dx, int dy, int dw, int dh, PictureBox& src, int sx, int sy, int sw,
                           int sh, uint32_t rop, Failure* failure);
    friend bool SavePicture(const PictureBox& box, const std::string& path, Failure* failure);
    friend void SavePictureInTurn(const PictureBox& box, const std::string& path,
                                  std::function<void(const Failure&)> failed);
    std::unique_ptr<Impl> pimpl_;
    ScaleMode scale_ = ScaleMode::Twips;
};

// Stretches the whole source rectangle of `src`'s picture onto the destination rectangle of `dst`'s persistent
// image (pixels). Returns false with the failure when the picture cannot be read or drawn.
constexpr uint32_t SRCCOPY = 0x00CC0020;
bool StretchBlt(PictureBox& dst, int dx, int dy, int dw, int dh, PictureBox& src, int sx, int sy, int sw, int sh,
                uint32_t rop, Failure* failure);

// Why a picture box's image of width x height pixels is too large to be made (TooLarge), or no failure when it
// can be; asked before the box takes the size, so that nothing is allocated for it.
Failure CanvasTooLarge(int32_t width, int32_t height);

// Saves the image area of a persistent image as a 24-bit BMP file (a path written as C:\...), replacing a file
// of that name only once the new one is complete. On failure returns false and says why in `failure`.
bool SavePicture(const PictureBox& box, const std::string& path, Failure* failure);
// Saves the same way, in turn, while the program goes on: the image as it is now is queued and the call returns,
// waiting first only while three saves are still to be written. Files are written strictly in the order queued, so
// of two saves under one name the later one stays. A save that fails, or cannot be made at all (no pixels, no such
// folder), calls `failed` on this thread in its turn: at FinishSavingPictures, or at the next DoEvents, which paints
// the windows while the saves go on and waits until every one is written before it runs the first handler (a click,
// a key, the close box, a timer). End waits for every queued save before the program ends, and then calls no
// `failed` any more.
void SavePictureInTurn(const PictureBox& box, const std::string& path, std::function<void(const Failure&)> failed);
// Waits until every save queued is written, then calls the `failed` of those that failed, in the order queued.
void FinishSavingPictures();

// Ticks while its window is loaded and the timer is enabled: from the window's load to its unload.
class Timer {
public:
    Timer(Form& owner, std::string name, int intervalMs, bool enabled = true);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    std::function<void()> Tick;
    void SetInterval(int ms);
    int Interval() const;
    void SetEnabled(bool on);
    bool Enabled() const;

private:
    friend class Form;
    // Starts or stops the ticking after the window was loaded or unloaded, or the timer changed.
    void follow();
    void ownerGone();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A bar along the bottom edge of its window that shows one text across its width.
class StatusBar : public Control {
public:
    StatusBar(Form& in, std::string name, Place place);
    std::string SimpleText() const;
    void SetSimpleText(const std::string& text);

protected:
    void applyGeometry() override;
};

// Opens the help file in the help viewer, a separate program that is not waited for.
class CommonDialog {
public:
    int HelpCommand = 0;
    std::string HelpFile;
    void ShowHelp();
};

// ---- drive, folder and file lists -----------------------------------------------------------------------------

class DriveListBox : public Control {
public:
    DriveListBox(Container& in, std::string name, Place place, int tabIndex);
    ~DriveListBox() override;
    std::function<void()> Change;
    std::string Drive() const;
    void SetDrive(const std::string& drive);
};

// Raised by a folder list that was set to a drive or folder that cannot be opened.
struct DriveError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class DirListBox : public Control {
public:
    DirListBox(Container& in, std::string name, Place place, int tabIndex);
    ~DirListBox() override;
    std::function<void()> Change;
    std::string Path() const;
    // A drive ("c:"), "\" (the current drive's root) or a full path. Throws DriveError when it cannot be opened.
    void SetPath(const std::string& path);
};

class FileListBox : public Control {
public:
    FileListBox(Container& in, std::string name, Place place, int tabIndex);
    ~FileListBox() override;
    std::function<void()> Click;
    void SetPattern(const std::string& pattern);
    std::string Path() const;
    void SetPath(const std::string& path);
    int ListCount() const;
    bool Selected(int index) const;
    void SetSelected(int index, bool on);
    std::string List(int index) const;
    // The file that holds the focus; empty when none does.
    std::string FileName() const;
};

// Sets up the run time once (fonts, locale-independent texts); safe to call again.
void InitRuntime();

// The program: loads the start window, then handles events until the program ends. Returns main's exit code.
int RunProgram(int& argc, char** argv, const std::function<void()>& loadStartWindow);
template <class T> int Run(int& argc, char** argv) {
    return RunProgram(argc, argv, [] { Instance<T>().Load(); });
}

} // namespace forms
