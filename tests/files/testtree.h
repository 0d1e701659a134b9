#pragma once

#include "files/drivetable.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A small folder tree in a temporary folder, mapped as drives through a TestDriveTable:
//   C: -> <tmp>/c        the tree below
//   D: -> <tmp>/d        label "USBSTICK", holds the folder Stick
//   E: -> <tmp>/e        not ready (a drive without its medium)
//   F: -> <tmp>/c/mnt/f  label "Nested", a volume mounted inside drive C:
//
//   C:\Photos   Photo.JPG café.jpg 日本.gif b.bmp icon.ico clip.wmf photo2.jpg photo10.jpg
//               notes.txt readme .hidden.jpg "back\slash.jpg" dangling.jpg (link to nothing)
//               folders Alpha beta Élan zeta sub.jpg .git "we\ird" back(slash.jpg) and broken (link to nothing)
//   C:\Archive  old.bmp
class TestTree {
public:
    TestTree();
    ~TestTree();

    bool isValid() const { return valid_; }
    // Host path of a path relative to the temporary folder ("c/Photos").
    QString host(const QString& relative) const;
    // The same as the host's bytes, for names that are not UTF-8 ("c/Photos/\xff.jpg").
    QByteArray hostBytes(const QByteArray& relative) const;
    bool makeFolder(const QString& relative) const;
    bool makeFile(const QString& relative) const;
    bool makeLink(const QString& relative, const QString& target) const;

    files::TestDriveTable& table() { return *table_; }

private:
    QTemporaryDir dir_;
    std::shared_ptr<files::TestDriveTable> table_;
    bool valid_ = false;
};
