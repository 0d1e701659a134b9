/*
 * Puts a text browser above a find bar that starts hidden, and leads the buttons, the shortcuts
 * and the find field's keys to the same few private methods. Loading content fills the document
 * first and then gives its headings the names that links look for. A search keeps no position of
 * its own: the browser's text cursor, which selects the current match, is where the next step
 * starts. Highlights are extra selections laid over the text, so searching leaves the document
 * unchanged.
 */
#include "helpwindow.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The find field passes Enter, Shift+Enter and Escape to the bar.
class FindLine : public QLineEdit {
public:
    // Both callbacks must be set before a key arrives, since calling an empty std::function
    // throws; the constructor sets them right after creating the field.
    std::function<void(bool backwards)> step;
    std::function<void()> close;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            step(e->modifiers() & Qt::ShiftModifier);
            return;
        }
        if (e->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
};

// Sets just the background, so the matched text keeps its own font and colour.
QTextEdit::ExtraSelection Highlight(const QTextCursor& match, const QColor& colour) {
    QTextEdit::ExtraSelection s;
    s.cursor = match;
    s.format.setBackground(colour);
    return s;
}
} // namespace

HelpWindow::HelpWindow() {
    setWindowTitle(tr("Quavrel Thumbnailer Help"));
    resize(640, 560);

    browser_ = new QTextBrowser;
    browser_->setOpenExternalLinks(false);
    // Links within the help move to their section; no other place is opened from here.
    browser_->setOpenLinks(false);
    browser_->setAccessibleName(tr("Help"));
    // With link opening off, a click does no more than this handler does: "#thumbnail-settings"
    // has a fragment and no path, so it scrolls, while "other.md#top" or a web address is ignored.
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        if (link.isRelative() && link.path().isEmpty() && link.hasFragment())
            browser_->scrollToAnchor(link.fragment());
    });

    findBar_ = new QWidget;
    auto* field = new FindLine;
    findField_ = field;
    field->step = [this](bool backwards) { Find(backwards); };
    field->close = [this] { CloseFindBar(); };
    findField_->setAccessibleName(tr("Find"));
    findField_->setClearButtonEnabled(true);
    auto* label = new QLabel(tr("Find:"));
    label->setBuddy(findField_);
    previous_ = new QPushButton(tr("Previous"));
    next_ = new QPushButton(tr("Next"));
    findState_ = new QLabel;
    findState_->setObjectName(QStringLiteral("findState"));
    auto* closeBar = new QToolButton;
    closeBar->setText(QStringLiteral("\u00d7"));
    closeBar->setAccessibleName(tr("Close the find bar"));
    closeBar->setToolTip(tr("Close the find bar"));
    closeBar->setAutoRaise(true);
    // The layout belongs to findBar_, so the widgets added to it become the bar's children and are
    // deleted with it.
    auto* bar = new QHBoxLayout(findBar_);
    bar->setContentsMargins(6, 2, 6, 4);
    bar->addWidget(label);
    bar->addWidget(findField_, 1);
    bar->addWidget(previous_);
    bar->addWidget(next_);
    bar->addWidget(findState_);
    bar->addWidget(closeBar);
    findBar_->hide();
    connect(findField_, &QLineEdit::textEdited, this, [this] {
        // As the text is typed, the match nearest ahead of where the reader is: from the start of the selection.
        QTextCursor at = browser_->textCursor();
        // Drops the selection. If "se" matched at 40 to 42, typing "set" must search from 40,
        // because a search from 42 would pass over that same place.
        at.setPosition(at.selectionStart());
        browser_->setTextCursor(at);
        Find(false);
    });
    connect(previous_, &QPushButton::clicked, this, [this] { Find(true); });
    connect(next_, &QPushButton::clicked, this, [this] { Find(false); });
    connect(closeBar, &QToolButton::clicked, this, [this] { CloseFindBar(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(browser_, 1);
    layout->addWidget(findBar_);

    new QShortcut(QKeySequence::Find, this, [this] { OpenFindBar(); });
    new QShortcut(QKeySequence::FindNext, this, [this] { Find(false); });
    new QShortcut(QKeySequence::FindPrevious, this, [this] { Find(true); });
    new QShortcut(QKeySequence::Close, this, [this] { close(); });
    // Escape goes one step at a time: an open find bar closes first, and the next press closes the
    // window.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] {
        if (findBar_->isVisible())
            CloseFindBar();
        else
            close();
    });
}

// Each space gives its own dash, so "What's new?  (2)" with two spaces becomes whats-new--2. Links
// in the help file have to follow the same rule.
QString HelpWindow::SectionName(const QString& heading) {
    QString name;
    for (const QChar c : heading.trimmed().toLower()) {
        if (c.isLetterOrNumber() || c == u'-' || c == u'_')
            name += c;
        else if (c.isSpace())
            name += u'-';
    }
    return name;
}

void HelpWindow::ShowContent(const HelpContent& content) {
    if (content.markdown)
        browser_->setMarkdown(content.text);
    else
        browser_->setPlainText(content.text);
    // Must come after the text is set, which replaces the document and the anchors in it. Plain
    // text has no heading levels, so nothing is named there.
    NameTheSections();
    browser_->moveCursor(QTextCursor::Start);
    browser_->verticalScrollBar()->setValue(0);
}

// Each heading becomes the target of the links to it.
void HelpWindow::NameTheSections() {
    QTextDocument* document = browser_->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 0 || block.text().trimmed().isEmpty())
            continue;
        QTextCursor heading(block);
        // Selects the heading's text, since an anchor is a character format and needs characters
        // to sit on.
        heading.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat target;
        target.setAnchor(true);
        target.setAnchorNames({SectionName(block.text())});
        // Merging adds the anchor and keeps the size and weight the heading already has.
        heading.mergeCharFormat(target);
    }
}

void HelpWindow::BringToFront() {
    // show() alone would leave a minimized window minimized.
    if (isMinimized())
        showNormal();
    show();
    // The offscreen platform (the tests') cannot raise a window and says so.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        raise();
    activateWindow();
    emit broughtToFront();
}

// The field keeps its text while the bar is closed, so it is selected for typing over and its
// matches are highlighted again.
void HelpWindow::OpenFindBar() {
    findBar_->show();
    findField_->setFocus(Qt::ShortcutFocusReason);
    findField_->selectAll();
    HighlightMatches();
}

// The browser's cursor stays on the last match, so a later Find Next goes on from there.
void HelpWindow::CloseFindBar() {
    findBar_->hide();
    findState_->clear();
    browser_->setExtraSelections({});
    browser_->setFocus(Qt::OtherFocusReason);
}

void HelpWindow::HighlightMatches() {
    const QString text = findField_->text();
    QList<QTextEdit::ExtraSelection> all;
    if (!text.isEmpty()) {
        QTextDocument* document = browser_->document();
        // Each search starts at the end of the previous match, so the loop moves forward and
        // matches don't overlap: "aa" in "aaaa" is found at 0 and 2.
        for (QTextCursor match = document->find(text); !match.isNull(); match = document->find(text, match))
            all << Highlight(match, QColor(255, 236, 120));
    }
    // For an empty field the list is empty, which removes the old highlights.
    browser_->setExtraSelections(all);
}

void HelpWindow::Find(bool backwards) {
    if (!findBar_->isVisible()) {
        // Find Next with the bar closed opens it and, if text is left from before, searches at
        // once.
        OpenFindBar();
        if (findField_->text().isEmpty())
            return;
    }
    const QString text = findField_->text();
    HighlightMatches();
    findState_->clear();
    findField_->setPalette(QPalette());
    if (text.isEmpty())
        return;
    const QTextDocument::FindFlags flags = backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    QTextDocument* document = browser_->document();
    // Forward starts at the end of the cursor's selection and backward at its start, so repeated
    // steps leave the current match.
    QTextCursor match = document->find(text, browser_->textCursor(), flags);
    if (match.isNull()) {
        // Round again from the other end.
        QTextCursor end(document);
        end.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
        // A lone match is found again here, with the message that the search went round.
        match = document->find(text, end, flags);
        if (!match.isNull())
            findState_->setText(backwards ? tr("Continued from the end") : tr("Continued from the top"));
    }
    if (match.isNull()) {
        findState_->setText(tr("Not found"));
        QPalette notFound = findField_->palette();
        notFound.setColor(QPalette::Base, QColor(255, 200, 200));
        findField_->setPalette(notFound);
        return;
    }
    // Selecting the match also makes it the starting point of the next step; when nothing is found
    // the cursor stays put.
    browser_->setTextCursor(match);
    browser_->ensureCursorVisible();
}
