/*
 * Builds a folder tree on disk for tests and installs a drive table that maps the letters C to F
 * onto it. The constructor makes folders, then files, then links, and the destructor uninstalls
 * the table before it deletes the tree.
 */
#include "testtree.h"

#include <QDir>
#include <QFile>

#include <filesystem>

TestTree::TestTree() : table_(std::make_shared<files::TestDriveTable>()) {
    if (!dir_.isValid())
        return;
    bool ok = true;
    for (const char* folder :
         {"c/Photos/Alpha", "c/Photos/beta", "c/Photos/Élan", "c/Photos/zeta", "c/Photos/sub.jpg", "c/Photos/.git",
          "c/Photos/we\\ird", "c/Photos/back", "c/Archive", "c/mnt/f/Inner", "d/Stick", "e"})
        ok = ok && makeFolder(QString::fromUtf8(folder));
    // makeFile creates no parent folders, so the folders above must exist by now. The file
    // back\slash.jpg and the file slash.jpg in back are distinct on the host, though their paths
    // differ only in the separator.
    for (const char* file :
         {"c/Photos/Photo.JPG", "c/Photos/café.jpg", "c/Photos/日本.gif", "c/Photos/b.bmp", "c/Photos/icon.ico",
          "c/Photos/clip.wmf", "c/Photos/photo2.jpg", "c/Photos/photo10.jpg", "c/Photos/notes.txt", "c/Photos/readme",
          "c/Photos/.hidden.jpg", "c/Photos/back\\slash.jpg", "c/Photos/back/slash.jpg", "c/Archive/old.bmp",
          "d/Stick/stick.gif"})
        ok = ok && makeFile(QString::fromUtf8(file));
    ok = ok && makeLink(QStringLiteral("c/Photos/dangling.jpg"), host(QStringLiteral("c/Photos/gone.jpg")));
    ok = ok && makeLink(QStringLiteral("c/Photos/broken"), host(QStringLiteral("c/Photos/gone")));

    table_->addDrive(u'C', host(QStringLiteral("c")));
    table_->addDrive(u'D', host(QStringLiteral("d")), QStringLiteral("USBSTICK"), true, files::DriveKind::Removable);
    table_->addDrive(u'E', host(QStringLiteral("e")), {}, false, files::DriveKind::CdRom);
    // F's root lies inside C's, so c/mnt/f/Inner is below the roots of both drives.
    table_->addDrive(u'F', host(QStringLiteral("c/mnt/f")), QStringLiteral("Nested"));
    files::setDriveTable(table_);
    valid_ = ok;
}

TestTree::~TestTree() {
    files::setDriveTable(nullptr);
    // Qt cannot remove a name that is not UTF-8, which some tests make: the tree goes by its bytes.
    std::error_code ignored;
    // With an error code passed, a failed removal is ignored rather than thrown out of the
    // destructor.
    std::filesystem::remove_all(QFile::encodeName(dir_.path()).toStdString(), ignored);
}

// Appends the bytes unencoded, so a name that is not UTF-8 stays intact.
QByteArray TestTree::hostBytes(const QByteArray& relative) const {
    return QFile::encodeName(dir_.path()) + '/' + relative;
}

QString TestTree::host(const QString& relative) const {
    return dir_.path() + u'/' + relative;
}

bool TestTree::makeFolder(const QString& relative) const {
    return QDir().mkpath(host(relative));
}

bool TestTree::makeFile(const QString& relative) const {
    QFile file(host(relative));
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

bool TestTree::makeLink(const QString& relative, const QString& target) const {
    return QFile::link(target, host(relative));
}
