#pragma once

#include <QStringList>

// The names of the global shortcuts. Each string equals its identifier; the shortcuts page records
// new keys under the same names.
namespace ShortcutName {
inline constexpr char newNote[] = "newNote";
inline constexpr char clipboardHistory[] = "clipboardHistory";
inline constexpr char todo[] = "todo";
inline constexpr char voiceNote[] = "voiceNote";
inline constexpr char screenshots[] = "screenshots";

// In the order in which they are set up at launch.
inline QStringList all() {
    return {QLatin1String(newNote), QLatin1String(clipboardHistory), QLatin1String(todo),
            QLatin1String(screenshots), QLatin1String(voiceNote)};
}
} // namespace ShortcutName
