// The help viewer's window: the help file with its contents as links to its sections, and a find bar (Ctrl+F) that
// highlights every match and steps through them.
#pragma once

#include "helpcontent.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    HelpWindow();

    // Shows the help file's text (or the sentence that says why it cannot be shown), at its top.
    void ShowContent(const HelpContent& content);
    // Brings the window to the front, out of its minimized state, as a second start of the viewer asks.
    void BringToFront();

    QTextBrowser* Browser() const { return browser_; }
    QLineEdit* FindField() const { return findField_; }
    QWidget* FindBar() const { return findBar_; }

    // The name that a link to the section headed `heading` gives after its #: lower case, words joined by dashes,
    // punctuation left out ("Thumbnail settings" -> thumbnail-settings).
    static QString SectionName(const QString& heading);

signals:
    void broughtToFront();

private:
    void OpenFindBar();
    void CloseFindBar();
    // Highlights every match of the find field's text and moves to the next (or previous) one from the cursor.
    void Find(bool backwards);
    void HighlightMatches();
    void NameTheSections();

    QTextBrowser* browser_;
    QWidget* findBar_;
    QLineEdit* findField_;
    QPushButton* previous_;
    QPushButton* next_;
    QLabel* findState_;
};
