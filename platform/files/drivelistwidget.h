#pragma once

#include <QComboBox>
#include <QString>

namespace files {

// A drop-down of the drives of the current drive table, showing each as "c: [LABEL]".
// Pick-only: the user chooses an entry, nothing can be typed.
class DriveListWidget : public QComboBox {
    Q_OBJECT
public:
    // Starts on the drive of the process's current folder.
    explicit DriveListWidget(QWidget* parent = nullptr);

    // The shown drive's text, such as "c:" or "d: [USBSTICK]".
    QString drive() const;
    // Shows the drive whose letter the text starts with ("d:", "D: [X]", "d:\Photos"; either case).
    // Returns false, and changes nothing, for text without a known drive letter. Whether the drive
    // can be opened is not checked here.
    bool setDrive(const QString& drive);
    // Reads the drive table again; the shown drive stays, even if it has gone.
    void refresh();

    void showPopup() override;

signals:
    // The shown drive changed, by the user or by setDrive(); not sent when it stays the same.
    void driveChanged(const QString& drive);

private:
    void fill(QChar keep);
    QChar currentLetter() const;

    bool filling_ = false;
};

} // namespace files
