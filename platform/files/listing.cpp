#include "listing_p.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <vector>

namespace files::detail {

namespace {

// A name with a backslash cannot be written in the program's form, and one that the file
// system's bytes do not decode to cannot be opened again by that name: neither is listed.
// Dot-names are hidden, as a file manager hides them.
bool isListable(const QString& folder, const QString& name) {
    if (name.startsWith(u'.') || name.contains(u'\\'))
        return false;
    if (name.contains(QChar::ReplacementCharacter) && !QFileInfo::exists(folder + u'/' + name))
        return false;
    return true;
}

QStringList listableEntries(const QString& hostFolder, QDir::Filters filters, const QStringList& nameFilters) {
    QDir dir(hostFolder);
    dir.setNameFilters(nameFilters);
    QStringList names = dir.entryList(filters | QDir::NoDotAndDotDot, QDir::NoSort);
    names.removeIf([&](const QString& name) { return !isListable(hostFolder, name); });
    sortForUser(names);
    return names;
}

} // namespace

void sortForUser(QStringList& names) {
    // The C locale collates by code point (photo10 before photo2, Élan after zeta); a user of it
    // still expects the order of a dictionary.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    // Keys once per name: a folder may hold tens of thousands of files. Names equal to the
    // collator (a.jpg and A.jpg) still get one fixed order.
    struct Keyed {
        QCollatorSortKey key;
        QString name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(names.size());
    for (const QString& name : std::as_const(names))
        keyed.push_back({collator.sortKey(name), name});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        const int order = a.key.compare(b.key);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    for (qsizetype i = 0; i < names.size(); ++i)
        names[i] = std::move(keyed[size_t(i)].name);
}

QStringList subFolders(const QString& hostFolder) {
    return listableEntries(hostFolder, QDir::Dirs, {});
}

QStringList matchingFiles(const QString& hostFolder, const QStringList& patterns) {
    // Without QDir::CaseSensitive the name filters ignore case, so Photo.JPG matches *.jpg.
    return listableEntries(hostFolder, QDir::Files, patterns);
}

QStringList splitPatterns(const QString& patternList) {
    QStringList patterns;
    for (const QString& p : patternList.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = p.trimmed();
        // As on the program's home system, "*.*" means every file, with or without a dot.
        if (!trimmed.isEmpty())
            patterns.append(trimmed == u"*.*" ? QStringLiteral("*") : trimmed);
    }
    return patterns;
}

} // namespace files::detail
