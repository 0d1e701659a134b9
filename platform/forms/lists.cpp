/*
 * Puts three file-browsing widgets behind the program's controls. Each constructor hands a new
 * widget to Control, and the other methods reach it again through peer_->widget, with a
 * static_cast that relies on the type made there. Paths and names cross between std::string and
 * QString through qs and ss. User actions come back as widget signals, which the constructors tie
 * to the Change or Click handler. The methods that change a drive or folder look for the program's
 * end both before and after the widget works.
 */
#include "forms_p.h"

#include "files/dirlistwidget.h"
#include "files/drivelistwidget.h"
#include "files/filelistwidget.h"
#include "files/paths.h"

namespace forms {
using namespace detail;

// A drive list, folder list or file list starts at the process's current folder, as the run time's lists do.

DriveListBox::DriveListBox(Container& in, std::string name, Place place, int tabIndex)
    : Control(in, std::move(name), place, tabIndex, new files::DriveListWidget) {
    auto* w = static_cast<files::DriveListWidget*>(peer_->widget);
    w->setFocusPolicy(Qt::StrongFocus);
    w->setDrive(files::currentFolder());
    // Connected only after the first drive is set, so that setting it raises no Change. The widget
    // is also the connection's context, so the connection goes when the widget does.
    QObject::connect(w, &files::DriveListWidget::driveChanged, w, [this](const QString&) { fire(Change); });
}
DriveListBox::~DriveListBox() = default;
std::string DriveListBox::Drive() const {
    return ss(static_cast<files::DriveListWidget*>(peer_->widget)->drive());
}
void DriveListBox::SetDrive(const std::string& drive) {
    checkEnded();
    // If the widget signals from inside this call, the program's Change handler has run before it
    // returns and may have ended the program; the check after it catches that.
    static_cast<files::DriveListWidget*>(peer_->widget)->setDrive(qs(drive));
    checkEnded();
}

DirListBox::DirListBox(Container& in, std::string name, Place place, int tabIndex)
    : Control(in, std::move(name), place, tabIndex, new files::DirListWidget) {
    auto* w = static_cast<files::DirListWidget*>(peer_->widget);
    w->setFocusPolicy(Qt::StrongFocus);
    w->setPath(files::currentFolder());
    // As with the drive list, the starting folder is set before this connection and raises no
    // Change.
    QObject::connect(w, &files::DirListWidget::pathChanged, w, [this](const QString&) { fire(Change); });
}
DirListBox::~DirListBox() = default;
std::string DirListBox::Path() const {
    return ss(static_cast<files::DirListWidget*>(peer_->widget)->path());
}
void DirListBox::SetPath(const std::string& path) {
    checkEnded();
    QString error;
    const bool ok = static_cast<files::DirListWidget*>(peer_->widget)->setPath(qs(path), &error);
    checkEnded();
    // Thrown only after the second check, so an end of the program takes precedence over a folder
    // that could not be opened.
    if (!ok)
        throw DriveError(ss(error));
}

FileListBox::FileListBox(Container& in, std::string name, Place place, int tabIndex)
    : Control(in, std::move(name), place, tabIndex, new files::FileListWidget) {
    auto* w = static_cast<files::FileListWidget*>(peer_->widget);
    w->setFocusPolicy(Qt::StrongFocus);
    w->setPath(files::currentFolder());
    QObject::connect(w, &files::FileListWidget::fileClicked, w, [this] { fire(Click); });
}
FileListBox::~FileListBox() = default;
void FileListBox::SetPattern(const std::string& pattern) {
    static_cast<files::FileListWidget*>(peer_->widget)->setPattern(qs(pattern));
}
std::string FileListBox::Path() const {
    return ss(static_cast<files::FileListWidget*>(peer_->widget)->path());
}
void FileListBox::SetPath(const std::string& path) {
    checkEnded();
    // A folder that cannot be read is shown as an empty list.
    static_cast<files::FileListWidget*>(peer_->widget)->setPath(qs(path));
    checkEnded();
}
int FileListBox::ListCount() const {
    return static_cast<files::FileListWidget*>(peer_->widget)->listCount();
}
bool FileListBox::Selected(int index) const {
    return static_cast<files::FileListWidget*>(peer_->widget)->selected(index);
}
void FileListBox::SetSelected(int index, bool on) {
    static_cast<files::FileListWidget*>(peer_->widget)->setSelected(index, on);
}
std::string FileListBox::List(int index) const {
    return ss(static_cast<files::FileListWidget*>(peer_->widget)->list(index));
}
std::string FileListBox::FileName() const {
    return ss(static_cast<files::FileListWidget*>(peer_->widget)->fileName());
}

} // namespace forms
