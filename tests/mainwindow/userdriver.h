// Drives the main window the way a user does: mouse clicks, typed keys and picks from drop-down lists, so that
// every handler runs through the same path as in the program.
#pragma once

#include "frmMain.h"
#include "programfixture.h"

#include <QString>
#include <QStringList>
#include <Qt>

class QComboBox;
class QListWidget;
class QWidget;

namespace user {

// Starts the program as the run time does; the fixture answers the welcome box.
frmMain& start();

// A left click in the middle of a control.
void click(forms::Control& control);
void click(QWidget* widget);

// Replaces the box's text by typing: selects what is there, then types `text` key by key (nothing for "").
void typeInto(forms::TextBox& box, const QString& text);

// Replaces the box's text by pasting `text` from the clipboard in one go (Ctrl+A, Ctrl+V).
void paste(forms::TextBox& box, const QString& text);

// Opens the drop-down list and clicks the entry with that text. False when there is no such entry.
bool pick(QComboBox* combo, const QString& text);
bool pick(forms::Control& combo, const QString& text);

// Clicks the entry of a list with that text, with Shift or Ctrl held when asked. False when it is not listed.
bool clickItem(forms::Control& list, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The same in the selection page's file list.
bool clickFile(frmMain& main, const QString& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The texts a list or drop-down list shows, top to bottom.
QStringList items(forms::Control& list);

QListWidget* listWidget(forms::Control& list);

// Opens a folder of the folder list by double-clicking its entry (a sub-folder, or a folder of the open path).
bool openFolder(forms::DirListBox& dir, const QString& entry);
// Opens each folder of `path` in turn, starting at the drive root shown: "Photos/2024".
bool openFolders(forms::DirListBox& dir, const QString& path);

// Selects the named files of the folder shown (the first with a click, the others with Ctrl) and presses Next.
bool toSettingsPage(frmMain& main, const QStringList& files);

// What the stored image list holds, as "Folder|FileName" texts in their order.
QStringList storedImages();

} // namespace user
