#pragma once

#include <QListWidget>
#include <QString>

namespace files {

// A classic folder list: the open path from the drive root down, each level indented under an
// open folder, then the sub-folders of the current folder. A click highlights a folder;
// a double-click or Enter opens it.
class DirListWidget : public QListWidget {
    Q_OBJECT
public:
    enum Role { PathRole = Qt::UserRole, LevelRole, OpenRole };

    // Starts in the process's current folder.
    explicit DirListWidget(QWidget* parent = nullptr);

    // The current folder: "C:\" for a root, "C:\home\me" (no backslash at the end) otherwise.
    QString path() const;
    // Opens a folder. Takes a drive ("d:" or the drive list's "d: [LABEL]", giving the drive's
    // root), "\" or "\name\..." (on the current folder's drive), or a full path ("D:\Photos").
    // Returns false and keeps the current folder when the drive or folder cannot be opened;
    // *error, when given, then says why in words.
    bool setPath(const QString& path, QString* error = nullptr);
    // Lists the current folder again.
    void refresh();

signals:
    // Sent on every change of the current folder, by the user or by setPath(); not when the
    // same folder is set again.
    void pathChanged(const QString& path);
    // The user tried to open a folder that has gone or cannot be opened since it was listed.
    void openFailed(const QString& error);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void fill();
    void open(QListWidgetItem* item);

    QString path_;
};

} // namespace files
