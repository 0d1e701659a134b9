/*
 * Lists the open path from the drive root down, then the sub-folders of its last folder. Each item
 * carries its full path and depth as data, and the delegate turns the depth into an indent. Enter
 * and a double-click lead to open(), which hands the item's path to setPath(). That checks the
 * folder before it stores path_, rebuilds the items through fill() and only then announces the
 * change.
 */
#include "files/dirlistwidget.h"

#include "files/drivetable.h"
#include "files/hosttext.h"
#include "files/paths.h"
#include "listing_p.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

#include <sys/stat.h>

namespace files {

namespace {

// Draws each folder indented by its depth below the drive root, the way a folder list shows
// the open path; selection and focus frame follow the indented text.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem indented = option;
        indented.rect.setLeft(option.rect.left() + indent(option, index));
        QStyledItemDelegate::paint(painter, indented, index);
    }

    // Has to add the same indent as paint(), or the view would reckon deep rows too narrow for
    // their text.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += indent(option, index);
        return size;
    }

private:
    static int indent(const QStyleOptionViewItem& option, const QModelIndex& index) {
        // The step follows the font: an average character width of 7 gives 14 pixels a level, so a
        // folder at level 2 starts 28 pixels in.
        const int step = std::max(8, option.fontMetrics.averageCharWidth() * 2);
        return index.data(DirListWidget::LevelRole).toInt() * step;
    }
};

QString rootText(QChar letter) {
    return QString(letter.toLower()) + QStringLiteral(":\\");
}

} // namespace

DirListWidget::DirListWidget(QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("dirList"));
    setFocusPolicy(Qt::StrongFocus);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    setItemDelegate(new IndentDelegate(this));
    const QString start = currentFolder();
    // A start folder that cannot be opened still becomes the current one, so that path_ is not
    // left empty.
    if (!setPath(start)) {
        path_ = start;
        fill();
    }
}

QString DirListWidget::path() const {
    return path_;
}

bool DirListWidget::setPath(const QString& path, QString* error) {
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };

    QString wanted = path;
    // A drive alone or with its label means its root: "d: [USB]" has a blank at index 2 and is cut
    // to the letter and ":\". "d:\Photos" has a backslash there and passes unchanged.
    if (const std::optional<QChar> letter = driveLetter(path); letter && (path.size() == 2 || path[2] == u' '))
        wanted = QString(*letter) + QStringLiteral(":\\");
    else if (path.startsWith(u'\\'))
        wanted = path_.left(2) + path;

    const std::optional<QString> normal = normalSystemPath(wanted);
    if (!normal)
        return fail(QStringLiteral("Bad path: %1").arg(path));
    // Asked before the folder, so that a drive that has gone gives its own reason instead of "Path
    // not found".
    if (!driveTable().isReady(normal->at(0), error))
        return false;
    const std::optional<QString> host = toHostPath(*normal);
    if (!host || !detail::isHostFolder(*host))
        return fail(QStringLiteral("Path not found: %1").arg(*normal));

    // Compared before path_ is overwritten. Setting the same folder again still rebuilds the list,
    // but sends no signal.
    const bool changed = *normal != path_;
    path_ = *normal;
    fill();
    if (changed)
        emit pathChanged(path_);
    return true;
}

void DirListWidget::refresh() {
    fill();
}

void DirListWidget::fill() {
    clear();
    if (path_.size() < 3)
        return;
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);

    // A name that is not UTF-8 is shown with replacement characters; the item's path keeps it.
    auto add = [this](const QString& text, const QString& path, int level, const QIcon& icon, bool open) {
        auto* item = new QListWidgetItem(icon, Shown(text), this);
        item->setData(PathRole, path);
        item->setData(LevelRole, level);
        item->setData(OpenRole, open);
        return item;
    };

    // For "C:\home\me" the root is level 0, home level 1 and me level 2, and its sub-folders
    // follow at level 3. The variable folder grows with each step, so each item holds its own full
    // path.
    QString folder = path_.left(3);
    QListWidgetItem* current = add(rootText(path_[0]), folder, 0, openIcon, true);
    const QStringList names = path_.mid(3).split(u'\\', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < names.size(); ++i) {
        folder = joinSystemPath(folder, names[i]);
        current = add(names[i], folder, int(i) + 1, openIcon, true);
    }
    if (const std::optional<QString> host = toHostPath(path_)) {
        for (const QString& name : detail::subFolders(*host))
            add(name, joinSystemPath(path_, name), int(names.size()) + 1, closedIcon, false);
    }
    setCurrentItem(current);
    scrollToItem(current);
}

void DirListWidget::open(QListWidgetItem* item) {
    if (!item)
        return;
    QString error;
    // Both setPath() on success and fill() below clear the list, which deletes item, so it must
    // not be used after this call.
    if (!setPath(item->data(PathRole).toString(), &error)) {
        // Gone since it was listed: show what is there now.
        fill();
        emit openFailed(error);
    }
}

void DirListWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        open(currentItem());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void DirListWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base class goes first because open() rebuilds the list. On empty space itemAt() gives
    // null, which open() ignores.
    QListWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        open(itemAt(event->position().toPoint()));
}

} // namespace files
