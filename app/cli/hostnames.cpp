#include "hostnames.h"

#include <QFile>

#include <unistd.h>

namespace cli {

QString Shown(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

std::string ShownText(std::string_view bytes) {
    return Shown(bytes).toStdString();
}

QString ForQt(std::string_view bytes) {
    const QByteArray raw(bytes.data(), qsizetype(bytes.size()));
    const QString text = QFile::decodeName(raw);
    return QFile::encodeName(text) == raw ? text : QString();
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

std::string BaseName(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    if (path == "/")
        return {};
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

QString DescriptorPath(int fd, const QString& name) {
    QString path = QStringLiteral("/proc/self/fd/") + QString::number(fd);
    if (!name.isEmpty())
        path += u'/' + name;
    return path;
}

bool DescriptorPathsWork() {
    static const bool works = ::access("/proc/self/fd", X_OK) == 0;
    return works;
}

} // namespace cli
