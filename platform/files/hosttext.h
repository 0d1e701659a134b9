// Names and paths of the host's file system as the program keeps them. The file system's names are bytes, most
// of them UTF-8, some not (a name made under another encoding, a damaged one). The program keeps every name as
// text that gives back the very bytes: UTF-8 decoded as usual, and each byte that is not part of valid UTF-8 kept
// as a lone low surrogate, U+DC80 + (byte - 0x80) ("surrogate escape"). In the UTF-8 strings of the windows and of
// core/ such a byte is the three bytes of that surrogate (ED B2 80 to ED B3 BF), one character to core's rules.
// Only what a user is shown turns each such byte into a replacement character (U+FFFD).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

namespace files {

// The host's bytes of a name or path as the program's text, and back: HostBytes(HostText(b)) == b for any bytes.
QString HostText(QByteArrayView bytes);
QByteArray HostBytes(QStringView text);

// The program's text as a UTF-8 string for the windows and core/, and back, losing nothing: a surrogate escape is
// written as the three bytes of its surrogate. Any other byte that is not UTF-8 becomes its escape in ProgramText,
// as in HostText.
std::string ProgramString(QStringView text);
QString ProgramText(std::string_view text);

// What a user is shown of a text: each escaped byte (any lone surrogate) as a replacement character.
QString Shown(const QString& text);

// The process's current folder as the host's text (empty where it cannot be read), and a host path made absolute
// against it (one that starts with a slash as it is). The folder's bytes are kept as they are: a folder whose name
// is not UTF-8 is still the one the program runs in.
QString HostCurrentFolder();
QString AbsoluteHostPath(const QString& path);

} // namespace files
