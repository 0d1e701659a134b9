/*
 * Translates paths between the program's strings and the host's, handing on an empty result when
 * there is no translation.
 */
#include "forms_p.h"

#include "files/paths.h"

namespace forms::detail {

std::optional<QString> toHostPath(const std::string& systemPath) {
    return files::toHostPath(qs(systemPath));
}

std::optional<std::string> toSystemPath(const QString& hostPath) {
    if (auto p = files::toSystemPath(hostPath))
        return ss(*p);
    return std::nullopt;
}

} // namespace forms::detail
