// The command line's names of files and folders: the bytes the file system holds, kept as they are from the
// command line (or a folder's listing) to the thumbnail written. Only what a person reads is text.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace cli {

// A name as text for a message: UTF-8 as it is, any byte that is not UTF-8 shown as a replacement character.
QString Shown(std::string_view bytes);
std::string ShownText(std::string_view bytes);

// The name as Qt takes a file's name, when Qt gives these very bytes back for it; otherwise empty (a name that is
// not UTF-8 cannot go through a QString).
QString ForQt(std::string_view bytes);

// folder + "/" + name, with no second slash when the folder ends in one.
std::string JoinPath(std::string_view folder, std::string_view name);

// The last part of a path ("b" for "a/b", "a/b/" and "b"); empty for "/".
std::string BaseName(std::string_view path);

// A path other calls can open while `fd` is open: /proc/self/fd/N, or /proc/self/fd/N/NAME for a file in the folder
// `fd`. For the engine, which takes paths as Qt text: the folder's own path need not be UTF-8 then.
QString DescriptorPath(int fd, const QString& name = QString());
// Whether DescriptorPath works here (the proc file system is mounted).
bool DescriptorPathsWork();

} // namespace cli
