#pragma once

// How the programs' windows belong to the desktop: the desktop entry they come from (so the
// desktop matches them to the menu entry and its icon) and the window icon.

#include <QString>

// The desktop entry's name without ".desktop", which is also the packaged icon's name.
inline const QString kDesktopEntryName = QStringLiteral("marblewing-update-express");

// Names the desktop entry and sets the application's window icon: the installed theme icon
// where the icon theme gives it, else the copy built into the program. Called once the
// application object exists.
void setDesktopIdentity();
