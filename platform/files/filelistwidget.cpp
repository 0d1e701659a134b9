#include "files/filelistwidget.h"

#include "files/drivetable.h"
#include "files/hosttext.h"
#include "files/paths.h"
#include "listing_p.h"

#include <QFileIconProvider>
#include <QKeyEvent>
#include <QStyledItemDelegate>

#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

// One icon for every file, drawn by the delegate: an icon per item would make a folder of
// thousands of files slow to list.
class FileIconDelegate : public QStyledItemDelegate {
public:
    FileIconDelegate(const QIcon& icon, QObject* parent) : QStyledItemDelegate(parent), icon_(icon) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->icon = icon_;
        option->decorationSize = option->decorationSize.isValid() ? option->decorationSize : QSize(16, 16);
    }

private:
    QIcon icon_;
};

} // namespace

FileListWidget::FileListWidget(QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("fileList"));
    setFocusPolicy(Qt::StrongFocus);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    // Every row is as high as the first: the view lays out a folder of thousands of files without measuring each
    // (at start-up on a folder of 30,000 files, a third of the time the window took to show).
    setUniformItemSizes(true);
    setItemDelegate(new FileIconDelegate(QFileIconProvider().icon(QFileIconProvider::File), this));
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit fileClicked();
    });
    setPath(currentFolder());
}

QString FileListWidget::pattern() const {
    return pattern_;
}

void FileListWidget::setPattern(const QString& pattern) {
    pattern_ = pattern;
    fill(nullptr);
}

QString FileListWidget::path() const {
    return path_;
}

bool FileListWidget::setPath(const QString& folder, QString* error) {
    const QString normal = normalSystemPath(folder).value_or(folder);
    const bool changed = normal != path_;
    path_ = normal;
    const bool listed = fill(error);
    if (changed)
        emit pathChanged(path_);
    return listed;
}

void FileListWidget::refresh() {
    fill(nullptr);
}

bool FileListWidget::fill(QString* error) {
    clear();
    const std::optional<QString> host = toHostPath(path_);
    if (!host) {
        if (error)
            *error = QStringLiteral("Bad path: %1").arg(path_);
        return false;
    }
    if (!driveTable().isReady(path_[0], error))
        return false;
    if (!detail::isHostFolder(*host)) {
        if (error)
            *error = QStringLiteral("Path not found: %1").arg(path_);
        return false;
    }
    if (::access(HostBytes(*host).constData(), R_OK | X_OK) != 0) {
        if (error)
            *error = QStringLiteral("Folder cannot be read: %1").arg(path_);
        return false;
    }
    QStringList names = detail::matchingFiles(*host, detail::splitPatterns(pattern_));
    if (names.size() > MaxItems)
        names.resize(MaxItems);

    addItems(names);
    // A name that is not UTF-8 is shown with replacement characters; the item keeps the name itself.
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString shown = Shown(names[i]);
        if (shown != names[i]) {
            item(int(i))->setText(shown);
            item(int(i))->setData(NameRole, names[i]);
        }
    }
    return true;
}

int FileListWidget::listCount() const {
    return count();
}

bool FileListWidget::selected(int index) const {
    const QListWidgetItem* it = item(index);
    return it && it->isSelected();
}

void FileListWidget::setSelected(int index, bool selected) {
    if (QListWidgetItem* it = item(index))
        it->setSelected(selected);
}

namespace {
QString nameOf(const QListWidgetItem* it) {
    if (!it)
        return QString();
    const QVariant name = it->data(FileListWidget::NameRole);
    return name.isValid() ? name.toString() : it->text();
}
} // namespace

QString FileListWidget::list(int index) const {
    return nameOf(item(index));
}

QString FileListWidget::fileName() const {
    return nameOf(currentItem());
}

void FileListWidget::keyPressEvent(QKeyEvent* event) {
    const QModelIndex before = currentIndex();
    QListWidget::keyPressEvent(event);
    if (currentIndex() != before && currentIndex().isValid())
        emit fileClicked();
}

} // namespace files
