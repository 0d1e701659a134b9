/*
 * Wraps Qt widgets as controls that a window places in its container's units, reads and sets
 * through plain methods, and listens to through handler members. The base constructor hangs the
 * new widget in its container, registers the control with its form and applies font, colours and
 * place; the derived constructors then set up their widget and, where the control reports
 * something, connect a Qt signal to fire(). Captions and list items pass through shown() on their
 * way to the widget, while the getters answer with the text the window gave. The timer and the
 * help launcher at the end have no widget of their own.
 */
#include "forms_p.h"
#include "sentences.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cmath>

namespace forms {
using namespace detail;

// ---- Control --------------------------------------------------------------------------------------------------

Control::Control(Container& in, std::string name, Place place, int tabIndex, NewWidget widget)
    : name_(std::move(name)), container_(&in), place_(place), tabIndex_(tabIndex),
      peer_(std::make_unique<Peer>(widget.widget)) {
    // The place arrives in twips. A container that counts in pixels needs it converted once, here,
    // because place_ is kept in the container's own units: at 15 twips to the pixel, a left of
    // 1200 becomes 80.
    if (in.ContainerScale() == ScaleMode::Pixels) {
        const double tx = Screen::TwipsPerPixelX(), ty = Screen::TwipsPerPixelY();
        place_ = Place{place.left / tx, place.top / ty, place.width / tx, place.height / ty};
    }
    peer_->widget->setParent(containerWidget(in));
    peer_->widget->setObjectName(qs(name_));
    Form& form = in.OwnerForm();
    form.registerControl(this);
    // Controls take the window's font and the system colours unless given their own, never their container's.
    font_ = form.GetFont();
    peer_->widget->setFont(qfont(font_));
    applyColors();
    applyGeometry();
    // Giving a widget a new parent hides it in Qt, so it must be shown again explicitly. Inside a
    // window not yet on screen this only marks it to appear together with the window.
    peer_->widget->show();
}

Control::~Control() {
    container_->OwnerForm().unregisterControl(this);
    // The widget's events lead into this control, which is going: cut them first, so that nothing the widget's own
    // end sets off reaches a control that is gone, then let the widget go with its control (unless its container's
    // widget took it along already).
    if (QWidget* w = peer_->alive) {
        QObject::disconnect(w, nullptr, w, nullptr);
        delete w;
    }
}

Form& Control::Parent() const {
    return container_->OwnerForm();
}

void Control::applyGeometry() {
    // Each edge on its nearest pixel, so that no edge strays by more than half a pixel from its place.
    const int left = container_->toPixelsX(place_.left), top = container_->toPixelsY(place_.top);
    // The far edge is rounded as a position and the width taken from the two rounded edges, so
    // controls that touch in the container's units also touch on screen. With pixel units, left
    // 10.4 and width 20.3 give edges 10 and 31, hence 21 pixels, where rounding the width alone
    // would give 20.
    const int right = container_->toPixelsX(place_.left + place_.width);
    const int bottom = container_->toPixelsY(place_.top + place_.height);
    // The offsets shift the origin to where the container's children begin. A far edge that falls
    // before the near one gives size 0, not a negative one.
    peer_->widget->setGeometry(left + container_->childOffsetX(), top + container_->childOffsetY(),
                               std::max(0, right - left), std::max(0, bottom - top));
}

// Starts from the full palette on each call and lays only the colours that are not system ones
// over it, so both colours must be stored before it runs.
void Control::applyColors() {
    QPalette p = fullPalette(peer_->widget);
    if (!foreColor_.system)
        setForeground(p, qcolor(foreColor_, peer_->widget));
    if (!backColor_.system)
        setBackground(p, qcolor(backColor_, peer_->widget));
    peer_->widget->setPalette(p);
}

void Control::setPlace(Place p) {
    place_ = p;
    applyGeometry();
}

// A negative width or height counts as zero here, whereas SetWidth() and SetHeight() refuse it,
// return false and leave the place as it was.
void Control::Move(double left, double top, double width, double height) {
    setPlace(Place{left, top, std::max(0.0, width), std::max(0.0, height)});
}
void Control::SetLeft(double v) {
    setPlace(Place{v, place_.top, place_.width, place_.height});
}
void Control::SetTop(double v) {
    setPlace(Place{place_.left, v, place_.width, place_.height});
}
bool Control::SetWidth(double v) {
    if (v < 0)
        return false;
    setPlace(Place{place_.left, place_.top, v, place_.height});
    return true;
}
bool Control::SetHeight(double v) {
    if (v < 0)
        return false;
    setPlace(Place{place_.left, place_.top, place_.width, v});
    return true;
}

bool Control::Enabled() const {
    return peer_->widget->isEnabled();
}
void Control::SetEnabled(bool on) {
    peer_->widget->setEnabled(on);
}
bool Control::Visible() const {
    // Asks for the control's own setting, not for what is on screen: isVisible() would answer
    // false for every control as long as the window itself is not shown.
    return !peer_->widget->isHidden();
}
void Control::SetVisible(bool on) {
    peer_->widget->setVisible(on);
}
void Control::SetFocus() {
    peer_->widget->setFocus(Qt::OtherFocusReason);
}

void Control::SetFont(const Font& font) {
    font_ = font;
    // Marks the font as set by the window. The constructor copies the form's font into font_
    // without setting this mark.
    ownFont_ = true;
    peer_->widget->setFont(qfont(font));
}
void Control::SetForeColor(Color c) {
    foreColor_ = c;
    applyColors();
}
void Control::SetBackColor(Color c) {
    backColor_ = c;
    applyColors();
}
void Control::SetAccessibleName(const std::string& text) {
    peer_->widget->setAccessibleName(shown(Parent(), text));
}
void Control::SetToolTipText(const std::string& text) {
    peer_->widget->setToolTip(shown(Parent(), text));
}

// ---- Frame ----------------------------------------------------------------------------------------------------

namespace {
// A frame as the window layouts expect it: the caption in the top edge, the etched line through the middle of the
// caption's height and broken by it, so that the line runs above a control placed a caption's height down. Qt's
// styles put the line below the caption, through such a control.
class FrameWidget : public QGroupBox {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QFontMetrics metrics(font());
        const QString caption = title();
        const int captionHeight = caption.isEmpty() ? 0 : metrics.height();
        // Half the caption's height puts the line through the middle of the text: a font 16 pixels
        // high gives 8. Without a caption the line runs along the very top.
        const int top = captionHeight / 2;
        const QRect r = rect();
        const QColor dark = palette().color(QPalette::Dark), light = palette().color(QPalette::Light);
        // The caption's place in the top edge, with a blank on either side.
        const int captionLeft = kCaptionLeft, gap = metrics.horizontalAdvance(QLatin1Char(' ')) / 2 + 1;
        const int captionRight =
            caption.isEmpty() ? captionLeft : captionLeft + metrics.horizontalAdvance(caption) + 2 * gap;
        // Draws one outline, shifted by d to the right and down. The dark one at 0 and the light
        // one at 1, drawn over it, make the etched look. The far edges are pulled in by one pixel
        // to leave room for the shift: in a frame 100 pixels wide the dark right edge is at 98 and
        // the light one at 99.
        const auto edge = [&](const QColor& colour, int d) {
            p.setPen(colour);
            const int x0 = r.left() + d, y0 = top + d, x1 = r.right() - 1 + d, y1 = r.bottom() - 1 + d;
            if (caption.isEmpty()) {
                p.drawLine(x0, y0, x1, y0);
            } else {
                p.drawLine(x0, y0, captionLeft, y0);
                // A caption wider than the frame would start this piece beyond its end and draw it
                // backwards; the limit shrinks it to a point at the corner.
                p.drawLine(std::min(captionRight, x1), y0, x1, y0);
            }
            p.drawLine(x0, y0, x0, y1);
            p.drawLine(x0, y1, x1, y1);
            p.drawLine(x1, y0, x1, y1);
        };
        edge(dark, 0);
        edge(light, 1);
        if (!caption.isEmpty()) {
            p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
            // The flags leave out TextShowMnemonic, so an ampersand in the caption is drawn as it
            // stands and needs no doubling as on a button.
            p.drawText(QRect(captionLeft + gap, 0, captionRight - captionLeft - 2 * gap, captionHeight),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
        }
    }

private:
    static constexpr int kCaptionLeft = 6;
};
} // namespace

Frame::Frame(Container& in, std::string name, std::string caption, Place place, int tabIndex)
    : Control(in, std::move(name), place, tabIndex, new FrameWidget) {
    SetCaption(caption);
    peer_->widget->setFocusPolicy(Qt::NoFocus);
}
std::string Frame::Caption() const {
    return keptSource(peer_->widget, static_cast<QGroupBox*>(peer_->widget)->title());
}
void Frame::SetCaption(const std::string& text) {
    auto* g = static_cast<QGroupBox*>(peer_->widget);
    // The text as given goes to keepSource() and the text from shown() onto the widget. The two
    // may differ, which is why Caption() reads through keptSource() and does not simply return the
    // title.
    keepSource(g, text);
    const QString t = shown(Parent(), text);
    g->setTitle(t);
    g->setAccessibleName(t);
}

// ---- CommandButton --------------------------------------------------------------------------------------------

CommandButton::CommandButton(Container& in, std::string name, std::string caption, Place place, int tabIndex)
    : Control(in, std::move(name), place, tabIndex, new QPushButton) {
    auto* b = static_cast<QPushButton*>(peer_->widget);
    // In a QDialog, an auto-default button can be pressed by Enter while another control has the
    // focus; with this off, Enter is not passed to the button that way.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::StrongFocus);
    SetCaption(caption);
    // The lambda holds the control, not the handler, so Click can be assigned or replaced at any
    // time after construction. The widget is the connection's context, and the base destructor's
    // disconnect cuts it.
    QObject::connect(b, &QPushButton::clicked, b, [this] { fire(Click); });
}
std::string CommandButton::Caption() const {
    // Undoes the doubling made by SetCaption(): "Save & Close" lies in the widget as "Save &&
    // Close".
    return keptSource(peer_->widget, static_cast<QPushButton*>(peer_->widget)->text().replace("&&", "&"));
}
void CommandButton::SetCaption(const std::string& text) {
    auto* b = static_cast<QPushButton*>(peer_->widget);
    keepSource(b, text);
    // An ampersand in a caption is shown, not taken as a mnemonic marker.
    const QString shownText = shown(Parent(), text);
    QString t = shownText;
    t.replace("&", "&&");
    b->setText(t);
    b->setAccessibleName(shownText);
}

// ---- TextBox --------------------------------------------------------------------------------------------------

TextBox::TextBox(Container& in, std::string name, std::string text, Place place, int tabIndex)
    : Control(in, std::move(name), place, tabIndex, new QLineEdit) {
    auto* e = static_cast<QLineEdit*>(peer_->widget);
    e->setText(qs(text));
    e->setFocusPolicy(Qt::StrongFocus);
    // Connected after the first setText(), so the starting text raises no Change. From here on
    // textChanged comes for typing and for SetText() alike.
    QObject::connect(e, &QLineEdit::textChanged, e, [this] { fire(Change); });
}
std::string TextBox::Text() const {
    return ss(static_cast<QLineEdit*>(peer_->widget)->text());
}
void TextBox::SetText(const std::string& text) {
    checkEnded();
    // Runs the Change handler before it returns if the text differs from the present one; setting
    // the same text again raises nothing. The checks on both sides therefore cover the state
    // before the change and the state the handler leaves.
    static_cast<QLineEdit*>(peer_->widget)->setText(qs(text));
    checkEnded();
}
void TextBox::SetLocked(bool readOnly) {
    static_cast<QLineEdit*>(peer_->widget)->setReadOnly(readOnly);
}
void TextBox::SetAlignment(Alignment a) {
    static_cast<QLineEdit*>(peer_->widget)
        ->setAlignment(a == Alignment::Center  ? Qt::AlignCenter
                       : a == Alignment::Right ? (Qt::AlignRight | Qt::AlignVCenter)
                                               : (Qt::AlignLeft | Qt::AlignVCenter));
}
void TextBox::SetBorder(bool on) {
    static_cast<QLineEdit*>(peer_->widget)->setFrame(on);
}

// ---- Label ----------------------------------------------------------------------------------------------------

namespace {
class ClickLabel : public QLabel {
public:
    // Points at the Click member of the owning Label, so a handler assigned later is found too. It
    // is null until the Label's constructor has set it.
    std::function<void()>* click = nullptr;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Qt sends the release to the widget that was pressed, wherever the pointer is by then.
        // The test of the rectangle means that dragging off the label before letting go makes no
        // click.
        if (click && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            fire(*click);
        QLabel::mouseReleaseEvent(e);
    }
};
} // namespace

Label::Label(Container& in, std::string name, std::string caption, Place place, int tabIndex)
    : Control(in, std::move(name), place, tabIndex, new ClickLabel) {
    auto* l = static_cast<ClickLabel*>(peer_->widget);
    l->click = &Click;
    // Left to itself, QLabel guesses the format, and a caption that looks like markup would be
    // rendered as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setFocusPolicy(Qt::NoFocus);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetCaption(caption);
}
std::string Label::Caption() const {
    return caption_;
}
void Label::SetCaption(const std::string& text) {
    // Kept apart from the widget, whose text is the one from shown() with its line ends changed.
    // The caption must be on the widget before fit(), which measures it there.
    caption_ = text;
    QString t = shown(Parent(), text);
    t.replace("\r\n", "\n");
    auto* l = static_cast<QLabel*>(peer_->widget);
    l->setText(t);
    l->setAccessibleName(t);
    fit();
}
void Label::SetAutoSize(bool on) {
    autoSize_ = on;
    fit();
}
void Label::SetWordWrap(bool on) {
    wordWrap_ = on;
    static_cast<QLabel*>(peer_->widget)->setWordWrap(on);
    fit();
}
void Label::SetAlignment(Alignment a) {
    static_cast<QLabel*>(peer_->widget)
        ->setAlignment((a == Alignment::Center  ? Qt::AlignHCenter
                        : a == Alignment::Right ? Qt::AlignRight
                                                : Qt::AlignLeft) |
                       Qt::AlignTop);
}
void Label::SetTransparent(bool on) {
    peer_->widget->setAutoFillBackground(!on);
    applyColors();
}
// Sizes an auto-sized label to its text. With word wrap the width stays and only the height
// follows: a label 200 pixels wide whose text needs 48 becomes 200 by 48. Without wrap both come
// from the size hint. The result is written back to place_ in the container's units, or the next
// SetLeft() or SetTop() would bring the old size back.
void Label::fit() {
    if (!autoSize_)
        return;
    auto* l = static_cast<QLabel*>(peer_->widget);
    QSize px;
    if (wordWrap_) {
        const int w = l->width();
        px = QSize(w, l->heightForWidth(w));
    } else {
        px = l->sizeHint();
    }
    place_.width = container_->fromPixelsX(px.width());
    place_.height = container_->fromPixelsY(px.height());
    l->resize(px);
}

// ---- Image --------------------------------------------------------------------------------------------------

bool Image::SetPictureResource(const std::string& name, Failure* failure) {
    // The path starting with a colon is Qt's resource system, so the picture comes from the
    // resources built into the program and not from the disk. A name not found there returns false
    // before the present picture is touched, and fills *failure when one is given.
    QFile file(":/pictures/" + qs(name));
    if (!file.open(QIODevice::ReadOnly)) {
        if (failure)
            *failure = Failure{FailureKind::CannotOpen, texts::Fill(sentences::kNoPictureNamed, {name})};
        return false;
    }
    const QByteArray bytes = file.readAll();
    // The pointer leads into the local array and is good only until this function returns.
    SetPictureData(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    return true;
}

// ---- ListBox --------------------------------------------------------------------------------------------------

ListBox::ListBox(Container& in, std::string name, Place place, int tabIndex)
    : Control(in, std::move(name), place, tabIndex, new QListWidget) {
    auto* l = static_cast<QListWidget*>(peer_->widget);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setFocusPolicy(Qt::StrongFocus);
    // Comes for a choice by the user and by SetListIndex() alike, and also when the selection is
    // cleared, so a Click handler must be ready for a ListIndex() of -1.
    QObject::connect(l, &QListWidget::itemSelectionChanged, l, [this] { fire(Click); });
}
void ListBox::AddItem(const std::string& item) {
    // Shown in the user's language; the window reads the item as it gave it.
    auto* it = new QListWidgetItem(shown(Parent(), item));
    it->setData(Qt::UserRole, qs(item));
    static_cast<QListWidget*>(peer_->widget)->addItem(it);
}
int ListBox::ListCount() const {
    return static_cast<QListWidget*>(peer_->widget)->count();
}
// An index outside the list finds no item and gives an empty string.
std::string ListBox::List(int index) const {
    auto* it = static_cast<QListWidget*>(peer_->widget)->item(index);
    return it ? ss(it->data(Qt::UserRole).toString()) : std::string();
}
int ListBox::ListIndex() const {
    auto* l = static_cast<QListWidget*>(peer_->widget);
    // The selection is asked, not the current row: clearing the selection leaves Qt's current row
    // where it was, and ListIndex() must then be -1.
    const auto sel = l->selectedItems();
    return sel.isEmpty() ? -1 : l->row(sel.first());
}
void ListBox::SetListIndex(int index) {
    checkEnded();
    auto* l = static_cast<QListWidget*>(peer_->widget);
    if (index < 0)
        l->clearSelection();
    else
        l->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    checkEnded();
}
std::string ListBox::Text() const {
    const int i = ListIndex();
    return i < 0 ? std::string() : List(i);
}

// ---- ComboBox -------------------------------------------------------------------------------------------------

ComboBox::ComboBox(Container& in, std::string name, Place place, int tabIndex)
    : Control(in, std::move(name), place, tabIndex, new QComboBox) {
    auto* c = static_cast<QComboBox*>(peer_->widget);
    c->setEditable(false);
    c->setFocusPolicy(Qt::StrongFocus);
    c->setCurrentIndex(-1);
    // Qt sends activated when the user picks an item, even the one already chosen, but not when
    // the index is set by code. SetText() thus raises no Click, unlike the setters of the list
    // box, check box and option button.
    QObject::connect(c, &QComboBox::activated, c, [this](int) { fire(Click); });
}
void ComboBox::AddItem(const std::string& item) {
    auto* c = static_cast<QComboBox*>(peer_->widget);
    // Sorted as the user reads the items, in the user's language; the window reads each item as it gave it.
    const QString t = shown(Parent(), item);
    int at = 0;
    // Finds the first item that sorts after the new one; equal texts keep the order in which they
    // were added. With "apple" and "Pear" present, "Banana" goes in at 1.
    while (at < c->count() && QString::compare(c->itemText(at), t, Qt::CaseInsensitive) <= 0)
        ++at;
    const QSignalBlocker block(c);
    // Read before the insertion, which may move the index by itself. With item 2 chosen, a new
    // item at 1 makes the choice 3, and a new item at 3 leaves it at 2.
    const int current = c->currentIndex();
    c->insertItem(at, t, qs(item));
    // Inserting into an empty list would select the item; a new item never changes the choice.
    c->setCurrentIndex(current < 0 ? -1 : (current >= at ? current + 1 : current));
}
int ComboBox::ListCount() const {
    return static_cast<QComboBox*>(peer_->widget)->count();
}
std::string ComboBox::List(int index) const {
    return ss(static_cast<QComboBox*>(peer_->widget)->itemData(index).toString());
}
std::string ComboBox::Text() const {
    auto* c = static_cast<QComboBox*>(peer_->widget);
    return c->currentIndex() < 0 ? std::string() : ss(c->currentData().toString());
}
void ComboBox::SetText(const std::string& text) {
    checkEnded();
    auto* c = static_cast<QComboBox*>(peer_->widget);
    // Looks among the texts the window gave, not those shown, and minds case. A text that is not
    // in the list leaves the choice as it was; of several equal ones the first is taken.
    const int i = c->findData(qs(text), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0)
        c->setCurrentIndex(i);
    checkEnded();
}

// ---- CheckBox -------------------------------------------------------------------------------------------------

CheckBox::CheckBox(Container& in, std::string name, std::string caption, Place place, int tabIndex)
    : Control(in, std::move(name), place, tabIndex, new QCheckBox) {
    auto* c = static_cast<QCheckBox*>(peer_->widget);
    c->setText(shown(Parent(), caption));
    c->setAccessibleName(c->text());
    c->setFocusPolicy(Qt::StrongFocus);
    // Sent when the state changes, whether by the user or by SetValue(); setting a ticked box to 1
    // again raises no Click. The caption is set once, above, without being kept for reading back.
    QObject::connect(c, &QCheckBox::toggled, c, [this](bool) { fire(Click); });
}
int CheckBox::Value() const {
    return static_cast<QCheckBox*>(peer_->widget)->isChecked() ? 1 : 0;
}
void CheckBox::SetValue(int v) {
    checkEnded();
    // Any value other than 0 ticks the box, so after SetValue(2) Value() answers 1.
    static_cast<QCheckBox*>(peer_->widget)->setChecked(v != 0);
    checkEnded();
}

// ---- OptionButton ---------------------------------------------------------------------------------------------

OptionButton::OptionButton(Container& in, std::string name, std::string caption, Place place, int tabIndex)
    : Control(in, std::move(name), place, tabIndex, new QRadioButton) {
    auto* r = static_cast<QRadioButton*>(peer_->widget);
    r->setText(shown(Parent(), caption));
    r->setAccessibleName(r->text());
    r->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(r, &QRadioButton::toggled, r, [this, r](bool on) {
        // Choosing a button makes the one chosen before send toggled as well, with false. Skipping
        // that leaves one Click for each choice, from the button that goes on.
        if (!on)
            return;
        // A group is one stop of the Tab key, and the key lands on its chosen button; Qt alone would keep the stop
        // on whichever button had the focus last, so Tab could land on a button that is not chosen.
        for (QRadioButton* b : r->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (b->autoExclusive())
                b->setFocusPolicy(b == r ? Qt::StrongFocus : Qt::ClickFocus);
        // Fired last, so that the handler finds the group's Tab stop already moved to this button.
        fire(Click);
    });
}
bool OptionButton::Value() const {
    return static_cast<QRadioButton*>(peer_->widget)->isChecked();
}
void OptionButton::SetValue(bool on) {
    checkEnded();
    static_cast<QRadioButton*>(peer_->widget)->setChecked(on);
    checkEnded();
}

// ---- StatusBar ------------------------------------------------------------------------------------------------

namespace {
class StatusWidget : public QLabel {
public:
    StatusWidget() {
        setFrameShape(QFrame::StyledPanel);
        setFrameShadow(QFrame::Sunken);
        setTextFormat(Qt::PlainText);
        setContentsMargins(4, 0, 4, 0);
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setAutoFillBackground(true);
        // The bar is a control of its own: the pointer moving over it or clicking it is no move or click on the
        // window behind.
        setAttribute(Qt::WA_NoMousePropagation);
    }
};

// Keeps a bar on the bottom edge of its window, across its width. It goes with the bar, and so stops watching the
// window when the bar's control goes.
class BottomAligner : public QObject {
public:
    explicit BottomAligner(QWidget* bar) : QObject(bar), bar_(bar) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show) {
            auto* w = static_cast<QWidget*>(o);
            const int h = bar_->height();
            // The bar keeps its height and takes the rest from the window: 20 pixels high in a
            // window of 600 by 400, it lies at 0, 380 and is 600 wide.
            bar_->setGeometry(0, w->height() - h, w->width(), h);
        }
        // The filter only watches; returning true would keep the event from the window.
        return false;
    }

private:
    QWidget* bar_;
};
} // namespace

StatusBar::StatusBar(Form& in, std::string name, Place place)
    : Control(in, std::move(name), place, -1, new StatusWidget) {
    peer_->widget->setFocusPolicy(Qt::NoFocus);
    peer_->widget->setAccessibleName(QCoreApplication::translate("forms", "Status"));
    Access::widget(in)->installEventFilter(new BottomAligner(peer_->widget));
    // The base constructor ran before this class existed and so used Control's placing; this call
    // puts the bar on the bottom edge.
    applyGeometry();
}
// The base version sets the height from the place; left, top and width are then replaced by those
// of the bottom edge. Of the place a window gives, only the height has an effect as long as the
// widget has a parent.
void StatusBar::applyGeometry() {
    Control::applyGeometry();
    if (QWidget* p = peer_->widget->parentWidget()) {
        const int h = peer_->widget->height();
        peer_->widget->setGeometry(0, p->height() - h, p->width(), h);
    }
}
std::string StatusBar::SimpleText() const {
    return keptSource(peer_->widget, static_cast<QLabel*>(peer_->widget)->text());
}
void StatusBar::SetSimpleText(const std::string& text) {
    keepSource(peer_->widget, text);
    const QString t = shown(Parent(), text);
    static_cast<QLabel*>(peer_->widget)->setText(t);
    // The accessible name stays the fixed "Status", so the changing text goes into the
    // description.
    peer_->widget->setAccessibleDescription(t);
}

// ---- Timer ----------------------------------------------------------------------------------------------------

struct Timer::Impl {
    QTimer timer;
    Form* owner = nullptr;
    // The interval as the window set it, since the QTimer holds a scaled one. Likewise enabled is
    // what the window asked for, not whether the timer is running.
    int interval = 0;
    bool enabled = false;
};

Timer::Timer(Form& owner, std::string name, int intervalMs, bool enabled) : impl_(std::make_unique<Impl>()) {
    impl_->timer.setObjectName(qs(name));
    impl_->owner = &owner;
    impl_->enabled = enabled;
    owner.timers_.push_back(this);
    QObject::connect(&impl_->timer, &QTimer::timeout, &impl_->timer, [this] { fire(Tick); });
    // Must come last: it ends in follow(), which reads the owner and the enabled flag set above.
    SetInterval(intervalMs);
}
Timer::~Timer() {
    // The form's list holds bare pointers, so a timer must take itself out. After ownerGone() the
    // owner is null and the list is not touched.
    if (impl_->owner) {
        auto& timers = impl_->owner->timers_;
        timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
    }
}
void Timer::SetInterval(int ms) {
    impl_->interval = ms;
    // A scale of 0.01 turns 1000 ms into 10. The floor of 1 matters because a QTimer set to 0
    // fires on every pass of the event loop. An interval of 0 also becomes 1 here, but follow()
    // does not let it run.
    impl_->timer.setInterval(std::max(1, int(std::lround(ms * hooks().timeScale))));
    follow();
}
int Timer::Interval() const {
    return impl_->interval;
}
void Timer::SetEnabled(bool on) {
    impl_->enabled = on;
    follow();
}
bool Timer::Enabled() const {
    return impl_->enabled;
}
void Timer::ownerGone() {
    impl_->owner = nullptr;
    follow();
}
// The one place that starts or stops the QTimer: it runs only while enabled, with an interval
// above 0 and a loaded owner. Whatever changes one of these must call it afterwards. A running
// timer is left alone, because start() would begin its period again and frequent calls could put
// off the tick for good.
void Timer::follow() {
    const bool run = impl_->enabled && impl_->interval > 0 && impl_->owner && impl_->owner->IsLoaded();
    if (!run)
        impl_->timer.stop();
    else if (!impl_->timer.isActive())
        impl_->timer.start();
}

// ---- CommonDialog ---------------------------------------------------------------------------------------------

void CommonDialog::ShowHelp() {
    // A launcher set in the hooks takes the place of the viewer and gets the file name unchanged,
    // before any translation to a host path.
    if (hooks().helpLauncher) {
        hooks().helpLauncher(HelpFile, HelpCommand);
        return;
    }
    // The viewer is a program of its own next to this one; it reports a missing or unreadable file itself.
    const QString viewer = QDir(QCoreApplication::applicationDirPath()).filePath("quavrel-help");
    // A full drive-letter path becomes a host path; text that is none, or that names an unknown
    // drive, is handed on as it stands.
    const QString file = toHostPath(HelpFile).value_or(qs(HelpFile));
    QProcess::startDetached(viewer, {file, HelpCommand == 3 ? QStringLiteral("--contents") : QString()});
}

// The zeros are not black: the flag marks a system colour, which applyColors() leaves to the
// palette, and the last number tells the three system colours apart.
Color SystemWindowColor() {
    return Color{0, 0, 0, true, 0};
}
Color SystemWindowTextColor() {
    return Color{0, 0, 0, true, 1};
}
Color SystemButtonFaceColor() {
    return Color{0, 0, 0, true, 2};
}

} // namespace forms
