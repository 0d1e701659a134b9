// What the programs share to be at home on the desktop: the name the desktop knows them by, their icon and the
// user's language.
#pragma once

#include <QIcon>
#include <QLocale>
#include <QString>

#include <string>

namespace desktop {

// The menu entry's id (its file is org.quavrel.Thumbnailer.desktop), which is also the icon's name.
inline const QString kProgramId = QStringLiteral("org.quavrel.Thumbnailer");
// The class of the windows for X11 (the second part of WM_CLASS), which the menu entry names as its StartupWMClass.
inline const QString kWindowClass = QStringLiteral("QuavrelThumbnailer");

// Names the running application for the desktop, so that the shells tie its windows to the menu entry: the desktop
// file name (Wayland's app id) and the window class (X11), and gives every window the program's icon. Called once
// the application object exists.
void Identify();

// The program's icon: the icon theme's, or else the PNG sizes installed with the program (share/icons/hicolor
// below the prefix, found from the program's folder; a build puts them in the same place below the build folder).
QIcon ProgramIcon();

// Shows the programs' texts in the language of `locale` (the user's: LANGUAGE, LC_ALL, LC_MESSAGES, LANG): loads
// Qt's own translations and the program's (translations/quavrel-thumbnailer_<language>.qm, beside the program in a
// build and in its share folder once installed), for QCoreApplication::translate and for core's texts::Translate.
// The user's languages are taken in their order of preference up to the first that the program has; English, or C
// and POSIX, keeps the English texts and so does a list with none of the program's languages. Called again, it
// replaces what it loaded before. Returns the language loaded ("de"), or an empty text for English.
QString UseLanguage(const QLocale& locale = QLocale::system());
// The language loaded by UseLanguage, empty for English.
QString Language();

// The text a program prints for --help, in the user's language, when --help is among its arguments (before any
// "--"): asked before the program has an application object, so the translations are loaded for it in one of its
// own, which is gone again when this returns. The text itself otherwise.
std::string HelpInLanguage(int argc, char** argv, const char* context, const char* help);

// A file of the program in the language loaded: `name_de.hlp` beside `name.hlp` when it is there, else the file
// given.
QString InLanguage(const QString& path);

} // namespace desktop
