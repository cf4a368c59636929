#pragma once

#include <QString>

// The user folders Brimwell reads and writes. Resolved on every call from the environment
// (HOME, XDG_*), so a test that points HOME at a temporary folder gets temporary folders here.
namespace AppPaths {

// ~/.local/share: the platform's Application Support folder.
QString applicationSupportDirectory();
// ~/.local/share/Brimwell: "instance.lock", "clipboard.json", the default notes folder.
QString brimwellSupportDirectory();
// The user's Documents folder; "Brimwell" inside it holds the notes mirror and "todos.json".
QString documentsDirectory();
QString brimwellDocumentsDirectory();
QString desktopDirectory();
// ~/.config/Brimwell/Brimwell.conf
QString settingsFilePath();

} // namespace AppPaths
