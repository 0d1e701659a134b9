/*
 * Shows the drives of the shared drive table in a drop-down and reports a new choice as
 * driveChanged(). Entries carry their letter as data and are looked up by it, since the label in
 * the text may differ. Both refresh() and opening the popup read the table again and rebuild the
 * entries through fill().
 */
#include "files/drivelistwidget.h"

#include "files/drivetable.h"
#include "files/paths.h"

#include <QStyle>

namespace files {

namespace {

QStyle::StandardPixmap iconOf(DriveKind kind) {
    switch (kind) {
    case DriveKind::Removable:
        return QStyle::SP_DriveFDIcon;
    case DriveKind::CdRom:
        return QStyle::SP_DriveCDIcon;
    case DriveKind::Network:
        return QStyle::SP_DriveNetIcon;
    case DriveKind::Fixed:
        break;
    }
    return QStyle::SP_DriveHDIcon;
}

} // namespace

DriveListWidget::DriveListWidget(QWidget* parent) : QComboBox(parent) {
    setObjectName(QStringLiteral("driveList"));
    setEditable(false);
    setFocusPolicy(Qt::StrongFocus);
    setIconSize(QSize(16, 16));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
    // Rebuilding the entries moves the current index; filling_ keeps those moves from reaching
    // listeners as a change of drive.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            emit driveChanged(drive());
    });
    fill(driveLetter(currentFolder()).value_or(u'C'));
}

QString DriveListWidget::drive() const {
    return currentText();
}

QChar DriveListWidget::currentLetter() const {
    return currentData().toChar();
}

bool DriveListWidget::setDrive(const QString& drive) {
    const std::optional<QChar> letter = driveLetter(drive);
    if (!letter)
        return false;
    int index = findData(*letter);
    if (index < 0) {
        // A volume mounted since the list was filled.
        refresh();
        index = findData(*letter);
    }
    if (index < 0)
        return false;
    // Sends driveChanged() through the constructor's connection, but only if the index really
    // moves.
    setCurrentIndex(index);
    return true;
}

void DriveListWidget::refresh() {
    driveTable().refresh();
    fill(currentLetter());
}

void DriveListWidget::showPopup() {
    refresh();
    QComboBox::showPopup();
}

void DriveListWidget::fill(QChar keep) {
    // Keep the entry of a drive that has gone while it is shown, so that the list goes on
    // naming it until the user picks another.
    const QString keptText = currentText();
    // Text and icon have to be read before clear() drops the entries.
    const QVariant keptIcon = count() > 0 ? itemData(currentIndex(), Qt::DecorationRole) : QVariant();

    filling_ = true;
    clear();
    const QList<Drive> drives = driveTable().drives();
    bool kept = false;
    for (const Drive& d : drives) {
        // Drives come in letter order, so a greater letter shows that the kept one is missing:
        // with E gone from C, D, E, F, its old entry goes in before F. Without a greater letter it
        // is added after the loop.
        if (!kept && !keep.isNull() && keep < d.letter && !keptText.isEmpty()) {
            addItem(qvariant_cast<QIcon>(keptIcon), keptText, keep);
            kept = true;
        }
        addItem(style()->standardIcon(iconOf(d.kind)), d.text(), d.letter);
        if (d.letter == keep)
            kept = true;
    }
    if (!kept && !keep.isNull() && !keptText.isEmpty())
        addItem(qvariant_cast<QIcon>(keptIcon), keptText, keep);
    // The first fill has no old entry to keep, so an unknown letter falls back to the first drive.
    int index = findData(keep);
    setCurrentIndex(index >= 0 ? index : 0);
    filling_ = false;
}

} // namespace files
