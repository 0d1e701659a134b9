/*
 * Turns calls from the tests into mouse and key events on the Qt widgets behind the form controls,
 * then reports what the program made of them. The helpers find a control's widget through
 * forms::Testing::Widget and work out where to click from its current layout. The list helpers
 * share listWidget, and toSettingsPage chains clickFile and click to leave the selection page.
 * storedImages reads modGlobals instead of the widgets, so a test can compare the program's state
 * with what was clicked.
 */
#include "userdriver.h"

#include "wizard_state.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>

namespace user {

frmMain& start() {
    auto& main = forms::Instance<frmMain>();
    main.Load();
    return main;
}

void click(QWidget* widget) {
    QPoint at = widget->rect().center();
    // A check box or option button takes clicks on its box and caption only, not on the blank space after them.
    const bool check = qobject_cast<QCheckBox*>(widget), option = qobject_cast<QRadioButton*>(widget);
    if (check || option) {
        QStyleOptionButton opt;
        // The style derives the indicator's place from the option's rectangle, which is empty
        // until initFrom copies it from the widget.
        opt.initFrom(widget);
        at = widget->style()
                 ->subElementRect(check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &opt, widget)
                 .center();
    }
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}
void click(forms::Control& control) {
    click(forms::Testing::Widget(control));
}

void typeInto(forms::TextBox& box, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(forms::Testing::Widget(box));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // With the old text selected, the first typed key replaces it: "12" over "5" passes through
    // "1", then "12". An empty text has no such key, so Backspace removes the selection.
    if (text.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Backspace);
        return;
    }
    QTest::keyClicks(edit, text);
}

void paste(forms::TextBox& box, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(forms::Testing::Widget(box));
    // This overwrites the clipboard and leaves the text there afterwards.
    QGuiApplication::clipboard()->setText(text);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

bool pick(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    // The popup is a window of its own, so its entries are measured only once it is on screen.
    if (!QTest::qWaitForWindowExposed(view->window()))
        return false;
    const QModelIndex item = view->model()->index(index, combo->modelColumn(), view->rootIndex());
    view->scrollTo(item);
    const QPoint at = view->visualRect(item).center();
    QTest::mouseMove(view->viewport(), at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The popup may close some time after the click, hence the wait of up to two seconds. Success
    // needs both a closed popup and the wanted row as the current one.
    const bool closed = QTest::qWaitFor([view] { return !view->window()->isVisible(); }, 2000);
    return closed && combo->currentIndex() == index;
}

bool pick(forms::Control& combo, const QString& text) {
    return pick(qobject_cast<QComboBox*>(forms::Testing::Widget(combo)), text);
}

QListWidget* listWidget(forms::Control& list) {
    return qobject_cast<QListWidget*>(forms::Testing::Widget(list));
}

QStringList items(forms::Control& list) {
    QStringList out;
    if (auto* l = listWidget(list)) {
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
    } else if (auto* c = qobject_cast<QComboBox*>(forms::Testing::Widget(list))) {
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
    }
    return out;
}

bool clickItem(forms::Control& list, const QString& text, Qt::KeyboardModifiers modifiers) {
    QListWidget* l = listWidget(list);
    const auto found = l->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A text listed twice is refused as well as a missing one, since the click could not tell the
    // two apart.
    if (found.size() != 1)
        return false;
    // Scrolling comes first because visualItemRect is measured in the viewport and changes with
    // the scroll position.
    l->scrollToItem(found.first());
    QTest::mouseClick(l->viewport(), Qt::LeftButton, modifiers, l->visualItemRect(found.first()).center());
    return true;
}

bool clickFile(frmMain& main, const QString& name, Qt::KeyboardModifiers modifiers) {
    return clickItem(main.File1, name, modifiers);
}

bool openFolder(forms::DirListBox& dir, const QString& entry) {
    QListWidget* list = listWidget(dir);
    const auto found = list->findItems(entry, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found.isEmpty())
        return false;
    // Unlike clickItem, this accepts repeated names and takes the last match found.
    QListWidgetItem* item = found.last();
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    return true;
}

bool openFolders(forms::DirListBox& dir, const QString& path) {
    // Empty parts are dropped, so "/Photos//2024" opens Photos, then 2024, and an empty path opens
    // nothing and succeeds.
    for (const QString& name : path.split(u'/', Qt::SkipEmptyParts))
        if (!openFolder(dir, name))
            return false;
    return true;
}

bool toSettingsPage(frmMain& main, const QStringList& files) {
    for (qsizetype i = 0; i < files.size(); ++i)
        if (!clickFile(main, files[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier))
            return false;
    click(main.cmdOK);
    return main.fraSettings.Visible();
}

QStringList storedImages() {
    QStringList out;
    // Entries count from 1 up to and including SelectedCount; a count of 0 gives an empty list.
    for (int i = 1; i <= modGlobals.SelectedCount; ++i) {
        const ImageEntry& e = modGlobals.Entry(i);
        out << QString::fromStdString(e.Folder) + u'|' + QString::fromStdString(e.FileName);
    }
    return out;
}

} // namespace user
