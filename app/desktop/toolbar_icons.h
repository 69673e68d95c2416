#pragma once
// The toolbar's icons, drawn by the program itself (nothing is fetched at run
// time), in the palette's text colour so that they read on light and dark
// palettes alike, at the screen's scale.

#include <QIcon>

namespace app::desktop {

enum class ToolbarIconKind { NewIssue, DefaultViews, AlternateColor };

QIcon ToolbarIcon(ToolbarIconKind kind);

}  // namespace app::desktop
