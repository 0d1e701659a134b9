// What the help viewer shows for a help file: its Markdown, or a sentence saying why it cannot be shown.
#pragma once

#include <QString>

struct HelpContent {
    QString text;
    bool markdown = false;
};

HelpContent LoadHelpContent(const QString& path);
