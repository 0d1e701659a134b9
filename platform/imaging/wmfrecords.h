// The records of a Windows metafile, walked before libwmf sees them: the file is refused where it is damaged
// (records that leave the file, a missing closing record, an impossible size), and a copy is made for libwmf in
// which its own faults are worked around. Needs Qt Core only, not libwmf.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

#include "failure.h"

namespace imaging::detail {

// What the drawing needs to know of the file before it is played.
struct MetafileLayout {
    bool placeable = false;
    qint64 left = 0, top = 0, right = 0, bottom = 0;
    int unitsPerInch = 0;
    bool windowExtent = false; // the file sets its window extent before it draws
    int mapMode = 0;           // the first map mode it sets, 0 if none
};

struct MetafileRecord {
    qint64 offset = 0; // of the record in the file, in bytes
    qint64 words = 0;  // its size in 16-bit words, the 6-byte head included
    int function = 0;
};

struct CheckedMetafile {
    MetafileLayout layout;
    std::vector<MetafileRecord> records; // every record, the closing one included
    // The file as libwmf is given it: the same records at the same places, with libwmf's faults worked around.
    QByteArray playable;
    // One line for each kind of change made in `playable`, for the record ("object table raised to 12").
    QStringList workarounds;
};

// Walks the records of `file`. Returns why the file is refused, or no failure with `out` filled.
Failure CheckMetafile(const QByteArray& file, CheckedMetafile* out);

// The record that holds byte `position` of the file, as a user can look it up: "record 12 (EXTTEXTOUT)"; empty
// when the position lies in no record.
QString RecordAt(const CheckedMetafile& metafile, qint64 position);

// The name of a record's function, such as "EXTTEXTOUT", or its number in hexadecimal.
QString RecordName(int function);

} // namespace imaging::detail
