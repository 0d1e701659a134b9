// What the programs share to be at home on the desktop: the name the desktop knows them by and their icon.
#pragma once

#include <QIcon>
#include <QString>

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

} // namespace desktop
