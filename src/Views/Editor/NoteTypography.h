#pragma once

#include <QFont>

// Spacing, size and weight of note text in the editor and the viewer. Sizes are logical pixels.
namespace NoteTypography {

inline constexpr qreal editorLineSpacing = 4;
inline constexpr qreal paragraphSpacing = 0;
inline constexpr qreal titleFontIncrease = 2;
inline constexpr qreal baseFontSize = 16;
inline constexpr QFont::Weight bodyFontWeight = QFont::Normal;
inline constexpr QFont::Weight titleFontWeight = QFont::DemiBold;

} // namespace NoteTypography
