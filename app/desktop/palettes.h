#pragma once
// The program's palette: the system's as Qt's platform theme gives it
// (light or dark), or a light or a dark one chosen with --palette.

#include <QString>

namespace app::desktop {

// "system" leaves the palette alone; "light" and "dark" set Fusion with that
// palette. False for another name.
bool ApplyPalette(const QString& name);

}  // namespace app::desktop
