#pragma once

#include <QListWidget>
#include <QString>

namespace files {

// The files of one folder whose names match a pattern list, with extended multiple selection:
// click, Shift+click, Ctrl+click, arrows, Shift+arrows, Home/End, Ctrl+A.
class FileListWidget : public QListWidget {
    Q_OBJECT
public:
    // Item indexes and counts are 16-bit signed in the program; files beyond are not listed.
    static constexpr int MaxItems = 32767;
    // The file's name (files/hosttext.h), on an item whose shown text differs from it.
    static constexpr int NameRole = Qt::UserRole;

    // Starts in the process's current folder with the pattern "*.*".
    explicit FileListWidget(QWidget* parent = nullptr);

    // Patterns separated by semicolons, such as "*.jpg;*.bmp"; case does not matter.
    QString pattern() const;
    // Sets the patterns and lists the folder again.
    void setPattern(const QString& pattern);

    QString path() const;
    // Lists a folder (full path in the program's form) with nothing selected and no current item.
    // Returns false when the folder cannot be listed (gone, unknown drive, not a folder): the list
    // is then empty, path() still names the folder and *error, when given, says why.
    bool setPath(const QString& folder, QString* error = nullptr);
    // Lists the current folder again; the selection is cleared.
    void refresh();

    int listCount() const;
    // Out-of-range indexes answer false / empty text and are ignored by setSelected().
    bool selected(int index) const;
    void setSelected(int index, bool selected);
    // The file's name as the program keeps it: for a name that is not UTF-8, not the text shown.
    QString list(int index) const;
    // The current file, the one with the focus; empty when there is none.
    QString fileName() const;

signals:
    // The user clicked a file or moved the current file with the keyboard.
    void fileClicked();
    void pathChanged(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool fill(QString* error);

    QString pattern_ = QStringLiteral("*.*");
    QString path_;
};

} // namespace files
