// Start-up before the window: the visual style, the application title and the
// font.
#pragma once

#include <QApplication>
#include <QString>

namespace qarn::gui {

inline constexpr const char* kStyleName = "Sapphire Kamri";
inline constexpr const char* kApplicationTitle = "Quarrin";

/// Applies one of the program's own styles by its name. When there is none of
/// that name, an error box says so ("Style '<name>' not found", Close) and the
/// application keeps its default look; the answer is then false.
bool ApplyVisualStyle(QApplication& app, const QString& name);

/// Tahoma at 8 points where it is installed, else the desktop's sans-serif
/// at the same size.
QFont WindowFont();

/// Steps before the window is made: the style "Sapphire Kamri", the title
/// "Quarrin" (the caption of the standard error box) and the font.
void PrepareApplication(QApplication& app);

}  // namespace qarn::gui
