// What the help viewer shows for a help file: its Markdown, or a sentence saying why it cannot be shown.
#pragma once

#include <QString>

struct HelpContent {
    QString text;
    bool markdown = false;
};

HelpContent LoadHelpContent(const QString& path);

// The program's help file when none is named: beside the viewer (in a build), else in the program's share folder
// (../share/quavrel-thumbnailer, installed); empty when there is none.
QString DefaultHelpFile();
